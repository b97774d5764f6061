// The effect studio's sample source: one mono sample cut into pitch periods, played as an
// endless stream whose pitch is multiplied by a factor f while the tempo stays. The period
// stream makes the sample last f times as long; a linear resampler compresses the result by
// f again. At the sample's end the stream starts again (loop) or continues with silence.
//
// One thread pulls (Generate); the factor, the loop flag and a rewind are requests that any
// thread may make between pulls and that the next resampling step applies. Analyse runs only
// while nobody pulls. The sample belongs to the caller and must outlive its use.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/stretch/period_stream.h"

namespace yx::effectstudio {

class PeriodStretcher {
  public:
    // Failure codes of Generate.
    static constexpr int32_t kNoSample = -1;       // no sample, or the resampling buffer cannot grow
    static constexpr int32_t kBadCount = -2;       // count below 1
    static constexpr int32_t kStagingMissing = -3; // the staging buffer cannot grow
    // Longest piece one resampling step produces.
    static constexpr int32_t kStep = 4096;

    PeriodStretcher() = default;
    PeriodStretcher(const PeriodStretcher&) = delete;
    PeriodStretcher& operator=(const PeriodStretcher&) = delete;

    // Builds the period table of samples[0 .. n-1] and resets the synthesis (staged samples
    // are kept). 0, or kNoSample when the table cannot be built.
    int32_t Analyse(const int16_t* samples, int32_t n);
    // Writes n samples of the stream. 0, or a negative code; on a code, out keeps what was
    // written before it.
    int32_t Generate(int16_t* out, int32_t n);
    // The stream starts again at the sample start; staged samples are dropped.
    void Rewind() { rewind_.store(true, std::memory_order_release); }
    // Taken only when 0 < f <= 10.
    void SetFactor(float f);
    void ResetFactor() { factor_.store(1.0f, std::memory_order_release); }
    void SetLoop(bool loop) { loop_.store(loop, std::memory_order_release); }

    float factor() const { return factor_.load(std::memory_order_acquire); }
    bool loop() const { return loop_.load(std::memory_order_acquire); }

  private:
    int32_t resampleStep(int16_t* out, int32_t count);
    // Delivers a samples of the period stream.
    int32_t pull(int16_t* out, int32_t a);
    void applyRequests();

    stretch::PeriodStream stream_;
    const int16_t* sample_ = nullptr;
    int32_t count_ = 0;
    std::vector<int16_t> table_;

    std::vector<int16_t> resampled_;
    int16_t last_ = 0;
    // The part of a stream sample the steps so far fell short of: each step takes the whole
    // samples of count x f plus this, so the pitch is f times the sample's on average, not
    // only to the nearest sample of each step.
    double carry_ = 0.0;
    float stepFactor_ = 1.0f;  // the factor the current step uses

    std::atomic<float> factor_{1.0f};
    std::atomic<bool> loop_{false};
    std::atomic<bool> rewind_{false};
};

}  // namespace yx::effectstudio
