#include "padfx/echo.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "padfx/arith.h"

namespace yx::padfx {

namespace {

struct Pattern {
    int16_t taps;
    int16_t multiple[4];
    int16_t weight[4];
};

constexpr Pattern kPatterns[5] = {
    {1, {1, 0, 0, 0}, {240, 0, 0, 0}},
    {2, {1, 2, 0, 0}, {96, 240, 0, 0}},
    {2, {3, 4, 0, 0}, {96, 240, 0, 0}},
    {4, {1, 2, 4, 5}, {240, 64, 128, 32}},
    {4, {2, 3, 4, 5}, {64, 128, 192, 240}},
};

// One 4/4 bar at 140 BPM is 75600 samples; the fader picks a note value of it.
struct FaderRow {
    int32_t from;
    int32_t numerator;
    int32_t denominator;
};
constexpr FaderRow kFaderRows[] = {
    {853, 1, 1}, {707, 3, 4}, {561, 1, 2}, {416, 1, 4}, {333, 3, 8},
    {250, 1, 8}, {166, 3, 16}, {83, 1, 16},
};

}  // namespace

cEcho::cEcho() : ring_(new int32_t[kRingSize]) { reset(); }

void cEcho::setPattern(int32_t pattern) {
    if (pattern < 1 || pattern > 5) return;
    const Pattern& p = kPatterns[pattern - 1];
    taps_ = p.taps;
    for (int i = 0; i < 4; ++i) {
        multiple_[i] = p.multiple[i];
        weight_[i] = p.weight[i];
    }
}

void cEcho::setDelayClamped(double samples) {
    // Clamp in floating point first: an infinite or huge value must not reach the
    // integer conversion. NaN leaves the delay unchanged.
    if (std::isnan(samples)) return;
    if (samples > kMaxDelay) samples = kMaxDelay;
    const int32_t d = samples < 1.0 ? 0 : static_cast<int32_t>(samples);
    delay_ = d <= 0 ? 1 : d;
}

void cEcho::setDelayTime(float bpm, int32_t numerator, int32_t denominator) {
    if (bpm != 0.0f && denominator != 0) return setDelayClamped(2646000.0 / bpm * numerator * 4 / denominator);
    // A zero tempo or denominator makes the quotient infinite, which the clamp takes as the
    // longest delay or, negative, none; with a zero numerator too it is no number and the delay
    // stays. Formed here without the division by zero.
    if (numerator == 0) return;
    const bool negative = (std::signbit(bpm) != (numerator < 0)) != (denominator < 0);
    setDelayClamped(negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
}

void cEcho::setDelayTimeFader(int32_t value) {
    int32_t num = 1, den = 32;
    for (const FaderRow& row : kFaderRows) {
        if (value >= row.from) {
            num = row.numerator;
            den = row.denominator;
            break;
        }
    }
    setDelayClamped(static_cast<double>(num * 75600 / den));
}

void cEcho::setFeedback(int32_t value) { feedback_ = static_cast<int16_t>(clampInt(value, 0, 1000) * 128 / 1000); }

void cEcho::setFxVolume(int32_t value) { wet_ = static_cast<int16_t>(clampInt(value, 0, 1000) * 128 / 1000); }

void cEcho::reset() { std::memset(ring_.get(), 0, kRingSize * sizeof(int32_t)); }

bool cEcho::ringIsClear() const {
    for (uint32_t i = 0; i < kRingSize; ++i)
        if (ring_[i] != 0) return false;
    return true;
}

namespace {

// The echo over `count` samples with the state in locals, so the output stores (which could
// alias the members) do not hold up the next sample. `Taps` is the tap count when it is
// known at compile time (0: read it from `taps`), so its division becomes a shift.
template <int Taps>
uint32_t runEcho(int32_t* ring, uint32_t write, const uint32_t* offset, const int16_t* weight, int taps, int32_t feedback,
                 int32_t wet, const int32_t* in, int32_t* out, int32_t count) {
    if constexpr (Taps != 0) taps = Taps;
    int32_t w[4];
    for (int t = 0; t < taps; ++t) w[t] = weight[t];
    for (int32_t n = 0; n < count; ++n) {
        const int32_t x = in[n];
        int32_t sum = 0;
        for (int t = 0; t < taps; ++t) {
            const int32_t v = wrapMul(ring[(write - offset[t]) & cEcho::kRingMask], w[t]);
            sum = wrapAdd(sum, v / 255);
        }
        ring[write] = wrapAdd(x, wrapDiv(wrapMul(feedback, sum), taps) / 128);
        out[n] = wrapAdd(x, wrapMul(wet, sum) / 128);
        write = (write + 1) & cEcho::kRingMask;
    }
    return write;
}

}  // namespace

void cEcho::process(const int32_t* in, int32_t* out, int32_t count) {
    uint32_t offset[4];
    for (int t = 0; t < taps_; ++t) offset[t] = static_cast<uint32_t>(multiple_[t]) * static_cast<uint32_t>(delay_);
    const auto run = taps_ == 4 ? runEcho<4> : taps_ == 2 ? runEcho<2> : taps_ == 1 ? runEcho<1> : runEcho<0>;
    write_ = run(ring_.get(), write_, offset, weight_, taps_, feedback_, wet_, in, out, count);
}

}  // namespace yx::padfx
