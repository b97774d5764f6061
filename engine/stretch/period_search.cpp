// The period search: squared-difference function over the lags from half the previous period
// up to 1799, over a window of 0.4 periods. This is the hot loop of the analysis; the fast
// form evaluates 32 consecutive lags per pass over the window, so that one window sample is
// compared against eight lags in one vector operation.
#include "engine/stretch/stretch_core.h"

#include <algorithm>
#include <array>
#include <atomic>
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
typedef float V4 __attribute__((vector_size(16)));
constexpr int32_t kBlock = 32;

// d[lag .. lag + 31] for `blocks` blocks of 32 lags from `first`, window of `count` samples.
// V is the processor's vector of W floats; each lane sums its own lag in window order.
template <typename V, int W>
__attribute__((always_inline)) inline void lagBlocksBody(const float* win, int32_t first, int32_t blocks,
                                                         int32_t count, float* d) {
    constexpr int kVectors = kBlock / W;
    for (int32_t b = 0; b < blocks; ++b) {
        const int32_t lag = first + b * kBlock;
        const float* other = win + lag;
        V acc[kVectors] = {};
        for (int32_t i = 0; i < count; ++i) {
            V wv{};
            const float w = win[i];
#pragma GCC unroll 8
            for (int k = 0; k < W; ++k) wv[k] = w;
            const float* o = other + i;
#pragma GCC unroll 8
            for (int v = 0; v < kVectors; ++v) {
                V x;
                std::memcpy(&x, o + v * W, sizeof x);
                const V diff = wv - x;
                acc[v] += diff * diff;
            }
        }
        std::memcpy(d + lag, acc, sizeof acc);
    }
}

// The same operations in the same order per lane, so both forms give identical sums; the
// AVX2 form is chosen at start-up where the processor has it.
__attribute__((target("avx2"))) void lagBlocksAvx2(const float* win, int32_t first, int32_t blocks,
                                                   int32_t count, float* d) {
    lagBlocksBody<V8, 8>(win, first, blocks, count, d);
}
void lagBlocksBase(const float* win, int32_t first, int32_t blocks, int32_t count, float* d) {
    lagBlocksBody<V4, 4>(win, first, blocks, count, d);
}

using LagBlocks = void (*)(const float*, int32_t, int32_t, int32_t, float*);
bool haveAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
std::atomic<LagBlocks> lagBlocks{haveAvx2() ? lagBlocksAvx2 : lagBlocksBase};

}  // namespace

bool useWideVectors(bool wide) {
    const bool can = haveAvx2();
    lagBlocks.store(wide && can ? lagBlocksAvx2 : lagBlocksBase, std::memory_order_relaxed);
    return wide && can;
}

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
    // Lags lo + 2 .. 1799, rounded up to whole blocks (the extra lags are computed and ignored).
    const int32_t first = sh.lo + 2;
    const int32_t blocks = (kMaxLag - first + kBlock) / kBlock;
    const int64_t reach = static_cast<int64_t>(start) + first + blocks * kBlock + sh.longCount + 8;
    if (start < 0 || reach > static_cast<int64_t>(x.count))
        return PeriodSearchReference(prevPeriod, start, x);

    alignas(32) std::array<float, kMaxLag + 1 + kBlock> d{};
    d[sh.lo] = diffSum(x, start, sh.lo, sh.shortCount);
    d[sh.lo + 1] = diffSum(x, start, sh.lo + 1, sh.shortCount);
    lagBlocks.load(std::memory_order_relaxed)(x.x + start, first, blocks, sh.longCount, d.data());
    return choose(sh, d.data());
}

}  // namespace yx::stretch
