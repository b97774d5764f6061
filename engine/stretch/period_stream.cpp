#include "engine/stretch/period_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace yx::stretch {
namespace {
constexpr int32_t kHold = kBlendHistory;  // samples always kept back for the next blend
constexpr int32_t kStagingSpare = 2080;
}  // namespace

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

void PeriodStream::setSource(const int16_t* samples, int32_t n, const int16_t* table, int32_t count) {
    core_.setSource(samples, n);
    core_.setTable(table, count);
    longestPeriod_ = table ? largestEntry(table, static_cast<size_t>(std::max(count, 0))) : 0;
    started_ = false;
}

void PeriodStream::rewind() {
    fill_ = 0;
    read_ = 0;
    started_ = false;
}

int32_t PeriodStream::pull(int16_t* out, int32_t a, bool loop) {
    if (a <= 0) return 0;
    // Deliver from what is staged, always keeping the last samples back for the next blend.
    if (fill_ - read_ > kHold) {
        const int32_t d = std::min(a, fill_ - read_ - kHold);
        std::memcpy(out, staging_.data() + kHold + read_, static_cast<size_t>(d) * sizeof(int16_t));
        out += d;
        a -= d;
        read_ += d;
    }
    if (a == 0) return 0;

    // Room for a + 80 new samples plus the longest step of the synthesis past them; unread
    // samples move to the start (behind the blend pad).
    const size_t need =
        static_cast<size_t>(kHold) + a + std::max(kStagingSpare, kHold + longestStepOutput(longestPeriod_) + 1);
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
        if (loop && !freshStart) {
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

}  // namespace yx::stretch
