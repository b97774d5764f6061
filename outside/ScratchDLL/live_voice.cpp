#include "outside/ScratchDLL/live_voice.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/saturating_cast.h"

namespace yx::scratchlive {

LiveVoice::LiveVoice(std::vector<float> wave, int32_t startBytes, int32_t speed, int32_t attenuation)
    : wave_(std::move(wave)),
      startSamples_(double(std::max(startBytes, 0)) / kBytesPerMs * kRate / 1000.0),
      samplesPerX_(double(speed) / 1000.0 * kRate / 1000.0),
      gain_(float(32767 - std::clamp(attenuation, 0, 32767)) / 32767.0f),
      pos_(startSamples_),
      target_(startSamples_) {
    // The DC blocker starts from the first sample, so the voice does not start with a click.
    lastIn_ = sampleAt(pos_);
}

void LiveVoice::setTarget(double x, int32_t rampSamples) {
    target_ = startSamples_ + x * samplesPerX_;
    remaining_ = std::max(rampSamples, 1);
    step_ = (target_ - pos_) / double(remaining_);
}

float LiveVoice::sampleAt(double p) const {
    // Far outside the wave (or not a number): silence, before any integer conversion.
    if (!(p > -4.0 && p < double(wave_.size()) + 4.0)) return 0.0f;
    const double f = std::floor(p);
    const int64_t i = int64_t(f);
    const float t = float(p - f);
    auto at = [&](int64_t k) { return k >= 0 && k < int64_t(wave_.size()) ? wave_[size_t(k)] : 0.0f; };
    const float y0 = at(i - 1), y1 = at(i), y2 = at(i + 1), y3 = at(i + 2);
    // Catmull-Rom.
    return y1 + 0.5f * t * (y2 - y0 + t * (2 * y0 - 5 * y1 + 4 * y2 - y3 + t * (3 * (y1 - y2) + y3 - y0)));
}

void LiveVoice::render(int16_t* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (remaining_ > 0) {
            pos_ += step_;
            if (--remaining_ == 0) pos_ = target_;
        }
        const float in = sampleAt(pos_);
        // One-pole DC blocker: a held position decays to silence.
        const float y = in - lastIn_ + 0.995f * lastOut_;
        lastIn_ = in;
        lastOut_ = y;
        out[i] = kit::saturatingCast<int16_t>(std::rint(y * gain_ * 32767.0f));
    }
}

}  // namespace yx::scratchlive
