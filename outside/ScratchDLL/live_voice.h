// The live voice's sound: a mono wave read at a moving position. The position (in samples
// of 44.1 kHz) moves towards each new target linearly over the ramp the target came with
// and then rests; the wave is read there with cubic interpolation (silence outside it), a
// DC blocker lets a resting position fall silent, and the level is the attenuation's.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace yx::scratchlive {

inline constexpr int32_t kRate = 44100;
inline constexpr double kBytesPerMs = 88.2;

class LiveVoice {
  public:
    // wave: mono at 44.1 kHz; startBytes at 88.2 bytes per ms; speed as the mouse speed.
    LiveVoice(std::vector<float> wave, int32_t startBytes, int32_t speed, int32_t attenuation);

    // A new target for the accumulated mouse X, reached after rampSamples output samples.
    void setTarget(double x, int32_t rampSamples);
    void render(int16_t* out, int32_t n);
    double position() const { return pos_; }  // in samples
    // Hands the wave back to a caller that reuses its buffer; the voice is silent after it.
    std::vector<float> releaseWave() { return std::exchange(wave_, {}); }

  private:
    float sampleAt(double p) const;

    std::vector<float> wave_;
    double startSamples_;
    double samplesPerX_;
    float gain_;
    double pos_, target_, step_ = 0;
    int32_t remaining_ = 0;
    float lastIn_ = 0, lastOut_ = 0;
};

}  // namespace yx::scratchlive
