#include "engine/stretch/stretch_core.h"

#include "engine/stretch/chord_units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/kit/saturating_cast.h"

namespace yx::stretch {
namespace {

inline int32_t srcAt(const int16_t* src, int32_t n, int64_t i) {
    return (i >= 0 && i < n) ? src[i] : 0;
}

}  // namespace

namespace {

inline float floatOf(int16_t sample, double epsilon) {
    return static_cast<float>(sample / 32768.0 + epsilon);
}

// The table over a float view that viewAt(s, origin) gives for each window start s: a view
// holding the floats from index `origin` on, far enough past s for one search and one chord
// check (or to the view's end).
template <class ViewAt>
int32_t buildTable(int32_t n, std::vector<int16_t>& table, ViewAt&& viewAt) {
    const size_t before = table.size();
    try {
        ChordUnits chords;
        int32_t prev = 400;
        int64_t s = 0;
        while (s < n) {
            int64_t origin = 0;
            const FloatSamples x = viewAt(s, origin);
            const int64_t at = s - origin;
            const int32_t found = PeriodSearch(prev, static_cast<int32_t>(at), x);
            // The next search starts from the period itself, not from a chord's longer unit.
            if (found > 0) prev = found;
            int32_t v = chords.unitAt(x, at, found, origin);
            const int64_t left = n - s;
            if (std::abs(v) >= left) v = v < 0 ? -static_cast<int32_t>(left) : static_cast<int32_t>(left);
            table.push_back(static_cast<int16_t>(v));
            s += std::abs(v);
        }
    } catch (const std::bad_alloc&) {
        table.resize(before);
        return -1;
    }
    return static_cast<int32_t>(table.size() - before);
}

// A search reads at most about 4400 floats past its start and a chord check about 5200; the
// window is refilled from the current start when fewer than kAhead are left in it.
constexpr int64_t kWindowFloats = 65536, kAhead = 16384;

}  // namespace

void fillFloatSamples(const int16_t* samples, int32_t n, double epsilon, int32_t zeroCount, float* out) {
    for (int32_t i = 0; i < n; ++i) out[i] = floatOf(samples[i], epsilon);
    if (zeroCount > 0) std::memset(out + std::max(n, 0), 0, static_cast<size_t>(zeroCount) * sizeof(float));
}

int32_t buildPeriodTable(FloatSamples x, int32_t n, std::vector<int16_t>& table) {
    return buildTable(n, table, [x](int64_t, int64_t& origin) {
        origin = 0;
        return x;
    });
}

int32_t buildPeriodTable(const int16_t* samples, int32_t n, double epsilon, int32_t zeroCount,
                         std::vector<int16_t>& table) {
    n = std::max(n, 0);
    const int64_t total = int64_t(n) + std::max(zeroCount, 0);
    std::vector<float> window;
    try {
        window.resize(size_t(std::min(total, kWindowFloats)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int64_t origin = 0, held = 0;
    bool filled = false;
    return buildTable(n, table, [&](int64_t s, int64_t& from) {
        if (!filled || (s - origin + kAhead > held && origin + held < total)) {
            origin = s;
            held = std::min(total - s, int64_t(window.size()));
            const int64_t real = std::clamp<int64_t>(n - s, 0, held);
            for (int64_t i = 0; i < real; ++i) window[size_t(i)] = floatOf(samples[s + i], epsilon);
            std::fill(window.begin() + real, window.begin() + held, 0.0f);
            filled = true;
        }
        from = origin;
        return FloatSamples{window.data(), size_t(held)};
    });
}

std::vector<int16_t> blockTable(int32_t n) {
    std::vector<int16_t> t;
    if (n <= 0) return t;
    t.assign(static_cast<size_t>(n / 1000), 1000);
    if (n % 1000 != 0) t.push_back(static_cast<int16_t>(n % 1000));
    return t;
}

int32_t largestEntry(const int16_t* table, size_t count) {
    int32_t m = 0;
    for (size_t i = 0; i < count; ++i) m = std::max(m, std::abs(static_cast<int32_t>(table[i])));
    return m;
}

void blendSeam(int16_t* out, int64_t w, const int16_t* src, int32_t n, int32_t s, int32_t e, int32_t c) {
    // Tail of the previous period: from full weight down to one half.
    if (c <= e && c <= s) {
        for (int32_t i = 1; i < c; ++i)
            out[w - i] = static_cast<int16_t>(
                (srcAt(src, n, e - i) * (c + i) + srcAt(src, n, s - i) * (c - i)) / (2 * c));
    } else if (c <= e) {
        for (int32_t i = 1; i < c; ++i)
            out[w - i] = static_cast<int16_t>(srcAt(src, n, e - i) * (c + i) / (2 * c));
    } else {
        for (int32_t i = 1; i < e; ++i)
            out[w - i] = static_cast<int16_t>(srcAt(src, n, e - i) * (e + i) / (2 * e));
    }
    // Head of the next period: from one half up to full weight.
    if (e < n) {
        for (int32_t i = 0; i < c; ++i)
            out[w + i] = static_cast<int16_t>(
                (srcAt(src, n, s + i) * (c + i) + srcAt(src, n, static_cast<int64_t>(e) + i) * (c - i)) /
                (2 * c));
    } else {
        for (int32_t i = 0; i < c; ++i)
            out[w + i] = static_cast<int16_t>(srcAt(src, n, s + i) * (c + i) / (2 * c));
    }
}

void StretchCore::setFactor(float f) {
    if (!(f > 0.0f) || !std::isfinite(f)) return;  // a factor that cannot advance time is ignored
    factor_ = f;
    const double r = 2.0 * static_cast<double>(f) + 0.5;
    repeatLimit_ = kit::saturatingCast<int32_t>(r);
    // A period's copies land around its ideal place only when the walk moves on before the
    // ideal time has passed the whole period: a point in the middle of a period is then early
    // as often as late (1.5 - 1/f of the period), instead of late by up to f periods, which
    // puts a drum hit tens of milliseconds behind the beat. Never before the middle (f below
    // 1 skips periods), never past the end.
    advanceShare_ = std::clamp(1.5 - 1.0 / static_cast<double>(f), 0.5, 1.0);
    attackSlack_ = attackSlackAt(f);
}

void StretchCore::setAttacks(const int32_t* positions, int32_t count) {
    attacks_ = positions;
    attackCount_ = positions ? std::max(count, 0) : 0;
    started_ = false;
}

void StretchCore::setSource(const int16_t* samples, int32_t n) {
    src_ = samples;
    n_ = samples ? std::max(n, 0) : 0;
    started_ = false;
}

void StretchCore::setTable(const int16_t* table, int32_t count) {
    table_ = table;
    tableCount_ = table ? std::max(count, 0) : 0;
    started_ = false;
}

// Length of entry k starting at source position s, cut at the end of the sample.
int32_t StretchCore::entryLength(int32_t k, int64_t s) const {
    if (k >= tableCount_ || s >= n_) return 0;
    const int64_t len = std::abs(static_cast<int32_t>(table_[k]));
    return static_cast<int32_t>(std::min<int64_t>(len, n_ - s));
}

int32_t StretchCore::synthesisStart(int16_t* out, int64_t capacity) {
    k_ = 0;
    s_ = 0;
    w_ = 0;
    total_ = 0;
    repeat_ = 0;
    prevValue_ = prevLength_ = prevHalf_ = 0;
    prevStart_ = 0;
    t_ = 0.0;
    made_ = 0;
    nextAttack_ = 0;
    started_ = true;
    const int32_t len = entryLength(0, 0);
    if (len == 0 || len > capacity) return 0;
    // Attacks in the first entry are played where they are.
    while (nextAttack_ < attackCount_ && attacks_[nextAttack_] < len) ++nextAttack_;
    prevValue_ = table_[0];
    prevLength_ = len;
    prevHalf_ = len / 2;
    std::memcpy(out, src_, static_cast<size_t>(len) * sizeof(int16_t));
    w_ = len;
    total_ = len;
    made_ = len;
    t_ = len / static_cast<double>(factor_);
    return len;
}

void StretchCore::emit(int16_t* out, int64_t start, int32_t len, int32_t value) {
    const int32_t half = len / 2;
    const int64_t prevEnd = prevStart_ + prevLength_;
    const int32_t d = std::abs(srcAt(src_, n_, start) - srcAt(src_, n_, prevEnd - 1));
    int32_t c = 80 * d / 256;
    c = std::clamp(c, 10, 80);
    c = std::min({c, prevHalf_, half});
    blendSeam(out, w_, src_, n_, static_cast<int32_t>(start), static_cast<int32_t>(prevEnd), c);
    std::memcpy(out + w_ + c, src_ + start + c, static_cast<size_t>(len - c) * sizeof(int16_t));
    prevValue_ = value;
    prevLength_ = len;
    prevHalf_ = half;
    prevStart_ = start;
    w_ += len;
    total_ += len;
    made_ += len;
    t_ += len / static_cast<double>(factor_);
}

int32_t StretchCore::synthesisRun(int16_t* out, int32_t wanted, int64_t capacity, bool resetWriteIndex) {
    if (!started_) return 0;
    if (resetWriteIndex) {
        w_ = 0;
        total_ = 0;
    }
    int64_t produced = 0;
    while (k_ < tableCount_ && produced < wanted) {
        // Walk on while the ideal source time has passed the advance share of the entry.
        while (k_ < tableCount_ && static_cast<double>(s_) + advanceShare_ * entryLength(k_, s_) <= t_) {
            if (s_ >= n_) {
                k_ = tableCount_;  // the rest of the table lies past the sample
                break;
            }
            s_ += entryLength(k_, s_);
            ++k_;
            repeat_ = 0;
        }
        // A stretch without a period is never repeated.
        if (s_ == prevStart_ && prevValue_ < 0) {
            s_ += entryLength(k_, s_);
            ++k_;
            repeat_ = 0;
        }
        if (++repeat_ > repeatLimit_) {
            s_ += entryLength(k_, s_);
            ++k_;
            repeat_ = 0;
        }
        if (k_ >= tableCount_) break;
        const int32_t value = table_[k_];
        const int32_t len = entryLength(k_, s_);
        if (len == 0) {
            // An entry of 0 (or one past the sample's end) gives nothing to output.
            if (s_ >= n_)
                k_ = tableCount_;
            else
                ++k_;
            repeat_ = 0;
            continue;
        }
        // The next attack, when this entry holds it, has passed it or would end past its
        // stretched place: played where the walk puts it when that is within the slack of its
        // place (attackSlack_ early, kAttackSlack late), else by a straight copy from just before
        // it that puts it exactly there.
        if (nextAttack_ < attackCount_) {
            const int64_t a = attacks_[nextAttack_];
            const int64_t at = std::llround(static_cast<double>(factor_) * static_cast<double>(a));
            if (s_ + len > a || made_ + len > at + attackSlack_) {
                const int64_t miss = made_ + (a - s_) - at;  // where the walk would put it
                if (a >= s_ && miss <= kAttackSlack && -miss <= attackSlack_) {
                    while (nextAttack_ < attackCount_ && attacks_[nextAttack_] < s_ + len) ++nextAttack_;
                } else {
                    if (a >= s_ && miss < 0 && prevValue_ > 0 && prevLength_ <= -miss + attackSlack_) {
                        // The walk reached the attack ahead of its time: the last period again.
                        if (w_ + prevLength_ > capacity) break;
                        const int32_t again = prevLength_;
                        emit(out, prevStart_, again, prevValue_);
                        produced += again;
                        --repeat_;  // entry k_ itself was not played
                        continue;
                    }
                    // The copy starts early enough to fill the output up to the attack's place,
                    // reaching back at most to the start of the entry before this one.
                    const int64_t early = at - kAttackLead - made_;
                    const int64_t reach = std::max<int64_t>(a - s_, 0) + len;
                    const int64_t start =
                        std::max<int64_t>(a - kAttackLead - std::clamp<int64_t>(early, 0, reach), 0);
                    // On to the first entry boundary at least kBlendHistory past the attack.
                    const int64_t past = std::min<int64_t>(a + kBlendHistory, n_);
                    int64_t end = s_;
                    int32_t k = k_;
                    while (k < tableCount_ && end < past) {
                        const int32_t step = entryLength(k, end);
                        if (step == 0) break;
                        end += step;
                        ++k;
                    }
                    end = std::min<int64_t>(std::max(end, past), n_);
                    const int32_t copy = static_cast<int32_t>(end - start);
                    // A copy longer than the room a caller keeps for one step (longestStepOutput)
                    // leaves the attack where the walk puts it.
                    if (copy <= 0 || w_ + copy > capacity) {
                        ++nextAttack_;
                        continue;
                    }
                    emit(out, start, copy, -copy);
                    produced += copy;
                    k_ = k;
                    s_ = end;
                    repeat_ = 0;
                    while (nextAttack_ < attackCount_ && attacks_[nextAttack_] < end) ++nextAttack_;
                    continue;
                }
            }
        }
        if (w_ + len > capacity) break;
        emit(out, s_, len, value);
        produced += len;
    }
    return static_cast<int32_t>(produced);
}

}  // namespace yx::stretch
