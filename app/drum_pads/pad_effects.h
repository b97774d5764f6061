// The pad effect chain as the pad rendering calls it: the exports of the library beatfx,
// reached through a port of their own (the real library in pad_effects_real.cpp, a
// recording fake in testing/recording_pad_effects.h). The drum pads make the real chain
// with the drums that use it. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace yx::drum_pads {

// The chain's setters after the ten equaliser bands, in the order the rendering calls them.
enum class PadEffect : int32_t {
    OverdriveFilter,
    OverdriveDrive,
    EchoDelayTimeFader,
    EchoFeedback,
    EchoFXVolume,
    EchoPattern,
    ReverbTime,
    ReverbPreDelay,
    ReverbFXVolume,
    ReverbColour,
    UseChorus,
    ChorusVolume,
    ChorusSpeed,
    UseSweep,
    SweepDepth,
    SweepResonance,
    SweepSpeed,
    UseEqualizer,
    UseOverdrive,
    UseReverb,
    UseEcho,
};
inline constexpr int kPadEffectSetters = 21;

// The export a setter is ("DPFX_Overdrive_SetFilter", ...).
const char* padEffectExport(PadEffect e);

class PadEffectsPort {
  public:
    virtual ~PadEffectsPort() = default;
    // 0 done, -1 when the constants file cannot be used.
    virtual int32_t DPFX_init(const std::string& constantsPath) = 0;
    virtual void DPFX_EQ_SetBand(int32_t band, int32_t value) = 0;
    virtual void set(PadEffect setter, int32_t value) = 0;
    // Processes count 16-bit samples in place; -1 when the chain is not initialised.
    virtual int32_t DPFX_render(int16_t* samples, int32_t count) = 0;
};

}  // namespace yx::drum_pads
