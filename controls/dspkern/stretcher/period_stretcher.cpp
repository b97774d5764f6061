/*
 * Prepares a mono sample for period stretching and produces stretched output from it. Analyse
 * converts the samples to padded floats, builds the period table and points the stream at the
 * caller's samples without copying them. Generate must come after Analyse. It works in kStep
 * pieces and applies pending rewind and factor requests before each piece. It then resamples the
 * stream by the factor with linear interpolation. A failed Analyse leaves no source, so Generate
 * returns kNoSample.
 */
#include "controls/dspkern/stretcher/period_stretcher.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace yx::effectstudio {
namespace {
constexpr double kEpsilon = 1e-14;
constexpr int32_t kZeroFloats = 4096;
}  // namespace

int32_t PeriodStretcher::Analyse(const int16_t* samples, int32_t n) {
    // The old source is dropped first, so any failure below leaves no sample rather than a stale
    // one.
    sample_ = nullptr;
    count_ = 0;
    table_.clear();
    stream_.setSource(nullptr, 0, nullptr, 0);
    if (!samples || n < 1) return kNoSample;
    try {
        // n floats followed by kZeroFloats of padding.
        std::vector<float> x(static_cast<size_t>(n) + kZeroFloats);
        stretch::fillFloatSamples(samples, n, kEpsilon, kZeroFloats, x.data());
        if (stretch::buildPeriodTable(stretch::FloatSamples{x.data(), x.size()}, n, table_) < 0) return kNoSample;
    } catch (const std::bad_alloc&) {
        table_.clear();
        return kNoSample;
    }
    sample_ = samples;
    count_ = n;
    stream_.setSource(samples, n, table_.data(), static_cast<int32_t>(table_.size()));
    stepFactor_ = factor();
    stream_.setFactor(stepFactor_);
    return 0;
}

void PeriodStretcher::SetFactor(float f) {
    // Factors outside (0, 10] are ignored, and the previous factor stays.
    if (f > 0.0f && f <= 10.0f) factor_.store(f, std::memory_order_release);
}

void PeriodStretcher::applyRequests() {
    // exchange consumes a rewind request exactly once.
    if (rewind_.exchange(false, std::memory_order_acq_rel)) {
        stream_.rewind();
        carry_ = 0.0;  // every restart reads the stream from the same place
    }
    const float f = factor();
    if (f != stepFactor_) {
        stepFactor_ = f;
        stream_.setFactor(f);
    }
}

int32_t PeriodStretcher::Generate(int16_t* out, int32_t n) {
    if (n < 1) return kBadCount;
    if (!sample_ || !out) return kNoSample;
    int32_t written = 0;
    while (written < n) {
        const int32_t piece = std::min(kStep, n - written);
        if (int32_t code = resampleStep(out + written, piece); code < 0) return code;
        written += piece;
    }
    return 0;
}

int32_t PeriodStretcher::resampleStep(int16_t* out, int32_t count) {
    applyRequests();
    const float f = stepFactor_;
    if (f == 1.0f) {
        // A factor of 1 bypasses the resampler and resets its carried state.
        last_ = 0;
        carry_ = 0.0;
        return pull(out, count);
    }
    const double wanted = static_cast<double>(count) * f + carry_;
    const int32_t a = static_cast<int32_t>(wanted);
    // The fractional part carries into the next step. Example: count 100 at factor 0.333 pulls 33
    // samples and carries 0.3.
    carry_ = wanted - a;
    if (!stretch::growTo(resampled_, static_cast<size_t>(a) + 1)) return kNoSample;
    int16_t* b = resampled_.data();
    // The previous step's last sample lets interpolation run across the step boundary.
    b[0] = last_;
    if (int32_t code = pull(b + 1, a); code < 0) return code;
    const double r = static_cast<double>(a) / count;
    for (int32_t i = 0; i < count; ++i) {
        // pos stays below a, so b[j + 1] never goes past b[a].
        const double pos = i * r;
        const int32_t j = static_cast<int32_t>(pos);
        const double u = pos - j;
        // A step that takes no stream sample (a = 0) repeats b[0].
        out[i] = static_cast<int16_t>(u > 0.0 ? b[j] * (1.0 - u) + b[j + 1] * u : b[j]);  // truncated toward zero
    }
    last_ = b[a];
    return 0;
}

int32_t PeriodStretcher::pull(int16_t* out, int32_t a) {
    return stream_.pull(out, a, loop()) < 0 ? kStagingMissing : 0;
}

}  // namespace yx::effectstudio
