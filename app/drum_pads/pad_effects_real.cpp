/*
 * Forwards each port call straight to the beatfx export of the same name and returns the library's
 * result unchanged; the constants path goes across as a C string.
 */
#include "app/drum_pads/pad_effects_real.h"

#include "padfx/beatfx.h"

namespace yx::drum_pads {

// The C string lives only for the call, so the library must copy the path if it keeps it.
int32_t BeatfxPadEffects::DPFX_init(const std::string& constantsPath) { return ::DPFX_init(constantsPath.c_str()); }
void BeatfxPadEffects::DPFX_EQ_SetBand(int32_t band, int32_t value) { ::DPFX_EQ_SetBand(band, value); }
int32_t BeatfxPadEffects::DPFX_render(int16_t* samples, int32_t count) { return ::DPFX_render(samples, count); }

// Every PadEffect has its own case; a value cast from outside the enum matches none and sets
// nothing.
void BeatfxPadEffects::set(PadEffect setter, int32_t value) {
    using P = PadEffect;
    switch (setter) {
        case P::OverdriveFilter: ::DPFX_Overdrive_SetFilter(value); break;
        case P::OverdriveDrive: ::DPFX_Overdrive_SetDrive(value); break;
        case P::EchoDelayTimeFader: ::DPFX_Echo_SetDelayTimeFader(value); break;
        case P::EchoFeedback: ::DPFX_Echo_SetFeedback(value); break;
        case P::EchoFXVolume: ::DPFX_Echo_SetFXVolume(value); break;
        case P::EchoPattern: ::DPFX_Echo_SetPattern(value); break;
        case P::ReverbTime: ::DPFX_Reverb_SetTime(value); break;
        case P::ReverbPreDelay: ::DPFX_Reverb_SetPreDelay(value); break;
        case P::ReverbFXVolume: ::DPFX_Reverb_SetFXVolume(value); break;
        case P::ReverbColour: ::DPFX_Reverb_SetColour(value); break;
        case P::UseChorus: ::DPFX_UseChorus(value); break;
        case P::ChorusVolume: ::DPFX_Chorus_SetVolume(value); break;
        case P::ChorusSpeed: ::DPFX_Chorus_SetSpeed(value); break;
        case P::UseSweep: ::DPFX_UseSweep(value); break;
        case P::SweepDepth: ::DPFX_Sweep_SetDepth(value); break;
        case P::SweepResonance: ::DPFX_Sweep_SetResonance(value); break;
        case P::SweepSpeed: ::DPFX_Sweep_SetSpeed(value); break;
        case P::UseEqualizer: ::DPFX_UseEqualizer(value); break;
        case P::UseOverdrive: ::DPFX_UseOverdrive(value); break;
        case P::UseReverb: ::DPFX_UseReverb(value); break;
        case P::UseEcho: ::DPFX_UseEcho(value); break;
    }
}

}  // namespace yx::drum_pads
