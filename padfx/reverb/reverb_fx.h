// The reverb stage of the chain: reads the constants file, owns the engine and the room
// settings, applies the host's parameters and presets, and runs each block: early
// reflections plus send-fed late reverberation, output damping, pre-delay, wet/dry mix and
// the fold of both ears to mono.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "padfx/reverb/reverb.h"

namespace yx::padfx {

struct ReverbPreset {
    int32_t send, lateBrightness, earlyBrightness, outputBrightness, room;  // thousandths, room index
};
inline constexpr ReverbPreset kReverbPresets[5] = {
    {400, 250, 0, 1000, 0},
    {400, 650, 1000, 1000, 3},
    {500, 600, 500, 600, 0},
    {600, 350, 350, 550, 3},
    {250, 700, 1000, 1000, 3},
};

class cReverbFx {
public:
    // nullptr when the constants file cannot be opened or is refused.
    static std::unique_ptr<cReverbFx> create(const std::string& nativePath);
    // The same from constants already read (tests and benchmarks).
    static std::unique_ptr<cReverbFx> create(pattern::Constants constants);

    void setColour(int32_t preset);  // 16-bit value; outside 0..4 ignored
    void setTime(int32_t value);     // value already taken x 8 / 10
    void setPreDelay(int32_t samples);
    void setFxVolume(int32_t value);
    void reset();
    // Reads `in` and writes `out` (two different buffers).
    void process(const float* in, float* out, int32_t count);

    float wet() const { return wet_; }
    float decayValue() const { return decay_; }
    const RoomSettings& settings() const { return settings_; }
    cReverb& engine() { return *reverb_; }

private:
    explicit cReverbFx(pattern::Constants constants);

    float wet_ = 0.5f;
    float decay_ = 0.9f;
    RoomSettings settings_;
    std::unique_ptr<cReverb> reverb_;
    float right_[4096];
    float late_[4096];
    float lateRight_[4096];
};

}  // namespace yx::padfx
