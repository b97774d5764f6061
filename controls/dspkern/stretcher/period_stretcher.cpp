#include "controls/dspkern/stretcher/period_stretcher.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace yx::effectstudio {
namespace {
constexpr int32_t kHold = stretch::kBlendHistory;  // samples always kept back for the next blend
constexpr double kEpsilon = 1e-14;
constexpr int32_t kZeroFloats = 4096;
constexpr int32_t kStagingSpare = 2080;

// Grows v to at least n elements; false when it cannot.
bool growTo(std::vector<int16_t>& v, size_t n) {
    if (v.size() >= n) return true;
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}
}  // namespace

int32_t PeriodStretcher::Analyse(const int16_t* samples, int32_t n) {
    sample_ = nullptr;
    count_ = 0;
    table_.clear();
    longestPeriod_ = 0;
    started_ = false;
    if (!samples || n < 1) return kNoSample;
    try {
        std::vector<float> x(static_cast<size_t>(n) + kZeroFloats);
        stretch::fillFloatSamples(samples, n, kEpsilon, kZeroFloats, x.data());
        if (stretch::buildPeriodTable(stretch::FloatSamples{x.data(), x.size()}, n, table_) < 0) return kNoSample;
    } catch (const std::bad_alloc&) {
        table_.clear();
        return kNoSample;
    }
    sample_ = samples;
    count_ = n;
    longestPeriod_ = stretch::largestEntry(table_.data(), table_.size());
    core_.setSource(samples, n);
    core_.setTable(table_.data(), static_cast<int32_t>(table_.size()));
    stepFactor_ = factor();
    core_.setFactor(stepFactor_);
    return 0;
}

void PeriodStretcher::SetFactor(float f) {
    if (f > 0.0f && f <= 10.0f) factor_.store(f, std::memory_order_release);
}

void PeriodStretcher::applyRequests() {
    if (rewind_.exchange(false, std::memory_order_acq_rel)) {
        fill_ = 0;
        read_ = 0;
        started_ = false;
    }
    const float f = factor();
    if (f != stepFactor_) {
        stepFactor_ = f;
        core_.setFactor(f);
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
        last_ = 0;
        return pull(out, count);
    }
    const int32_t a = std::max(1, static_cast<int32_t>(static_cast<double>(count) * f));
    if (!growTo(resampled_, static_cast<size_t>(a) + 1)) return kNoSample;
    int16_t* b = resampled_.data();
    b[0] = last_;
    if (int32_t code = pull(b + 1, a); code < 0) return code;
    const double r = static_cast<double>(a) / count;
    for (int32_t i = 0; i < count; ++i) {
        const double pos = i * r;
        const int32_t j = static_cast<int32_t>(pos);
        const double u = pos - j;
        out[i] = static_cast<int16_t>(b[j] * (1.0 - u) + b[j + 1] * u);  // truncated toward zero
    }
    last_ = b[a];
    return 0;
}

int32_t PeriodStretcher::pull(int16_t* out, int32_t a) {
    // Deliver from what is staged, always keeping the last samples back for the next blend.
    if (fill_ - read_ > kHold) {
        const int32_t d = std::min(a, fill_ - read_ - kHold);
        std::memcpy(out, staging_.data() + kHold + read_, static_cast<size_t>(d) * sizeof(int16_t));
        out += d;
        a -= d;
        read_ += d;
    }
    if (a == 0) return 0;

    // Room for a + 80 new samples plus one whole period past them; unread samples move to
    // the start (behind the blend pad).
    const size_t need = static_cast<size_t>(kHold) + a + std::max(kStagingSpare, 2 * kHold + longestPeriod_ + 1);
    if (!growTo(staging_, need)) return kStagingMissing;
    int16_t* base = staging_.data() + kHold;
    if (read_ > 0) {
        std::memmove(base, base + read_, static_cast<size_t>(fill_ - read_) * sizeof(int16_t));
        fill_ -= read_;
        read_ = 0;
    }
    const int64_t room = static_cast<int64_t>(staging_.size()) - kHold;
    const int32_t target = a + kHold;
    bool freshStart = false;  // a start that produced nothing: there is nothing to play
    while (fill_ < target) {
        int32_t produced = 0;
        if (!started_) {
            produced = core_.synthesisStart(base + fill_, room - fill_);
            started_ = true;
            freshStart = produced == 0;
        } else {
            produced = core_.synthesisRun(base + fill_, target - fill_, room - fill_, true);
        }
        if (produced > 0) {
            fill_ += produced;
            continue;
        }
        if (loop() && !freshStart) {
            started_ = false;  // the table is used up: start again from the sample start
            continue;
        }
        std::fill(base + fill_, base + target, int16_t{0});
        fill_ = target;
    }
    std::memcpy(out, base, static_cast<size_t>(a) * sizeof(int16_t));
    read_ = a;
    return 0;
}

}  // namespace yx::effectstudio
