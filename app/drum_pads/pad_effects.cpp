/*
 * Maps each pad effect setter to the name of its beatfx export.
 */
#include "app/drum_pads/pad_effects.h"

#include <array>

namespace yx::drum_pads {

const char* padEffectExport(PadEffect e) {
    static constexpr std::array<const char*, kPadEffectSetters> names{
        "DPFX_Overdrive_SetFilter", "DPFX_Overdrive_SetDrive", "DPFX_Echo_SetDelayTimeFader",
        "DPFX_Echo_SetFeedback",    "DPFX_Echo_SetFXVolume",   "DPFX_Echo_SetPattern",
        "DPFX_Reverb_SetTime",      "DPFX_Reverb_SetPreDelay", "DPFX_Reverb_SetFXVolume",
        "DPFX_Reverb_SetColour",    "DPFX_UseChorus",          "DPFX_Chorus_SetVolume",
        "DPFX_Chorus_SetSpeed",     "DPFX_UseSweep",           "DPFX_Sweep_SetDepth",
        "DPFX_Sweep_SetResonance",  "DPFX_Sweep_SetSpeed",     "DPFX_UseEqualizer",
        "DPFX_UseOverdrive",        "DPFX_UseReverb",          "DPFX_UseEcho"};
    const auto i = static_cast<size_t>(e);
    // The table follows PadEffect's order, the enum value being the index; a value past the 21
    // names gives an empty string.
    return i < names.size() ? names[i] : "";
}

}  // namespace yx::drum_pads
