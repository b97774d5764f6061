// The period search: squared-difference function over the lags from half the previous period
// up to 1799, over a window of 0.4 periods. This is the hot loop of the analysis; the fast
// form evaluates 32 consecutive lags per pass over the window, so that one window sample is
// compared against eight lags in one vector operation.
#include "engine/stretch/stretch_core.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace yx::stretch {
namespace {

struct SearchShape {
    int32_t lo = 0;
    int32_t shortCount = 0;  // terms for lags lo and lo + 1
    int32_t longCount = 0;   // terms for every larger lag
    float start = 0.0f;      // the best value starts here
};

SearchShape shapeFor(int32_t prevPeriod) {
    SearchShape sh;
    const int32_t len = (4 * prevPeriod + 5) / 10;
    const int32_t half = (prevPeriod + 1) / 2;
    sh.lo = std::max(half, kMinLag);
    sh.shortCount = std::max(len - 1, 0);
    sh.longCount = std::max(2 * ((len + 1) / 2), 0);
    sh.start = 5.0f * static_cast<float>(len);
    return sh;
}

inline float at(FloatSamples x, int64_t i) {
    return (i >= 0 && static_cast<uint64_t>(i) < x.count) ? x.x[i] : 0.0f;
}

float diffSum(FloatSamples x, int64_t s, int32_t lag, int32_t count) {
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float d = at(x, s + i) - at(x, s + lag + i);
        sum += d * d;
    }
    return sum;
}

// Picks the deepest clear minimum among the lags lo + 1 .. 1798.
int32_t choose(const SearchShape& sh, const float* d /* indexed by lag */) {
    int32_t best = -1;
    float bestValue = sh.start;
    for (int32_t c = sh.lo + 1; c <= kMaxLag - 1; ++c) {
        if (d[c - 1] >= d[c] && d[c] <= d[c + 1] && d[c] < bestValue) {
            best = c;
            bestValue = d[c];
        }
    }
    return best > 0 ? best : -sh.lo;
}

typedef float V8 __attribute__((vector_size(32)));

}  // namespace

int32_t PeriodSearchReference(int32_t prevPeriod, int32_t start, FloatSamples x) {
    const SearchShape sh = shapeFor(prevPeriod);
    if (sh.lo + 2 >= kMaxLag + 1) return -sh.lo;
    std::array<float, kMaxLag + 1> d{};
    d[sh.lo] = diffSum(x, start, sh.lo, sh.shortCount);
    d[sh.lo + 1] = diffSum(x, start, sh.lo + 1, sh.shortCount);
    for (int32_t j = sh.lo + 2; j <= kMaxLag; ++j) d[j] = diffSum(x, start, j, sh.longCount);
    return choose(sh, d.data());
}

int32_t PeriodSearch(int32_t prevPeriod, int32_t start, FloatSamples x) {
    const SearchShape sh = shapeFor(prevPeriod);
    if (sh.lo + 2 >= kMaxLag + 1) return -sh.lo;
    constexpr int32_t kBlock = 32;
    // Lags lo + 2 .. 1799, rounded up to whole blocks (the extra lags are computed and ignored).
    const int32_t first = sh.lo + 2;
    const int32_t blocks = (kMaxLag - first + kBlock) / kBlock;
    const int64_t reach = static_cast<int64_t>(start) + first + blocks * kBlock + sh.longCount + 8;
    if (start < 0 || reach > static_cast<int64_t>(x.count)) return PeriodSearchReference(prevPeriod, start, x);

    alignas(32) std::array<float, kMaxLag + 1 + kBlock> d{};
    d[sh.lo] = diffSum(x, start, sh.lo, sh.shortCount);
    d[sh.lo + 1] = diffSum(x, start, sh.lo + 1, sh.shortCount);
    const float* win = x.x + start;
    for (int32_t b = 0; b < blocks; ++b) {
        const int32_t lag = first + b * kBlock;
        const float* other = win + lag;
        V8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int32_t i = 0; i < sh.longCount; ++i) {
            const float w = win[i];
            const V8 wv = {w, w, w, w, w, w, w, w};
            const float* o = other + i;
            V8 v0, v1, v2, v3;
            std::memcpy(&v0, o, sizeof v0);
            std::memcpy(&v1, o + 8, sizeof v1);
            std::memcpy(&v2, o + 16, sizeof v2);
            std::memcpy(&v3, o + 24, sizeof v3);
            const V8 d0 = wv - v0;
            const V8 d1 = wv - v1;
            const V8 d2 = wv - v2;
            const V8 d3 = wv - v3;
            a0 += d0 * d0;
            a1 += d1 * d1;
            a2 += d2 * d2;
            a3 += d3 * d3;
        }
        std::memcpy(&d[lag], &a0, sizeof a0);
        std::memcpy(&d[lag + 8], &a1, sizeof a1);
        std::memcpy(&d[lag + 16], &a2, sizeof a2);
        std::memcpy(&d[lag + 24], &a3, sizeof a3);
    }
    return choose(sh, d.data());
}

}  // namespace yx::stretch
