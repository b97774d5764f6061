// The period search: squared-difference function over the lags from half the previous period
// up to 1799, over a window of 0.4 periods. This is the hot loop of the analysis; the fast
// form evaluates 32 consecutive lags per pass over the window, so that one window sample is
// compared against eight lags in one vector operation.
#include "engine/stretch/stretch_core.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include <emmintrin.h>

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

// The reference's sums for eight lags from each of N starts (W = 8) in one pass over the
// window: the same operations in the same order per lane as lagBlocksBody, the starts' vectors
// side by side so that their additions do not wait for each other. Overlapping starts write
// the same sums twice.
template <int N>
__attribute__((target("avx2"))) void exactStartsAvx2(const float* win, const int32_t* starts, int32_t count,
                                                     float* d) {
    V8 acc[N] = {};
    for (int32_t i = 0; i < count; ++i) {
        V8 wv{};
        const float w = win[i];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) wv[k] = w;
#pragma GCC unroll 16
        for (int k = 0; k < N; ++k) {
            V8 x;
            std::memcpy(&x, win + starts[k] + i, sizeof x);
            const V8 diff = wv - x;
            acc[k] += diff * diff;
        }
    }
    for (int k = 0; k < N; ++k) std::memcpy(d + starts[k], &acc[k], sizeof(V8));
}

using LagBlocks = void (*)(const float*, int32_t, int32_t, int32_t, float*);
bool haveAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool haveFma() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
std::atomic<LagBlocks> lagBlocks{haveAvx2() ? lagBlocksAvx2 : lagBlocksBase};

// The cross terms sum(w[i] x x[lag + i]) for `blocks` blocks of 8 W lags from `first`: one
// multiply-add per window sample and lag, eight vectors of lags side by side so that the
// additions of one vector never wait for the one before.
template <typename V, int W>
__attribute__((always_inline)) inline void crossBlocksBody(const float* win, int32_t first, int32_t blocks,
                                                           int32_t count, float* c) {
    constexpr int kVectors = 8;
    for (int32_t b = 0; b < blocks; ++b) {
        const int32_t lag = first + b * kVectors * W;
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
                acc[v] += wv * x;
            }
        }
        std::memcpy(c + lag, acc, sizeof acc);
    }
}
constexpr int32_t kCrossBlockWidest = 128, kCrossBlockWide = 64, kCrossBlockBase = 32;
__attribute__((target("avx2,fma"))) void crossBlocksFma(const float* win, int32_t first, int32_t blocks, int32_t count,
                                                        float* c) {
    crossBlocksBody<V8, 8>(win, first, blocks, count, c);
}
void crossBlocksBase(const float* win, int32_t first, int32_t blocks, int32_t count, float* c) {
    crossBlocksBody<V4, 4>(win, first, blocks, count, c);
}
typedef float V16 __attribute__((vector_size(64)));
__attribute__((target("avx512f,fma"))) void crossBlocksWidest(const float* win, int32_t first, int32_t blocks,
                                                              int32_t count, float* c) {
    crossBlocksBody<V16, 16>(win, first, blocks, count, c);
}
bool haveAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && haveFma();
}
std::atomic<bool> wideCross{haveFma()};

// Candidates a search looks at exactly at most; past this (a quiet stretch where every lag
// looks alike) it computes every lag exactly.
constexpr size_t kMostCandidates = 48;

}  // namespace

bool useWideVectors(bool wide) {
    const bool can = haveAvx2();
    lagBlocks.store(wide && can ? lagBlocksAvx2 : lagBlocksBase, std::memory_order_relaxed);
    wideCross.store(wide && haveFma(), std::memory_order_relaxed);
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

namespace {

// Every lag's sum of squared differences, as the reference adds them (vectors of lags, each
// lane in window order): the choice of the plain search, exactly.
int32_t exactSearch(const SearchShape& sh, int32_t start, FloatSamples x) {
    const int32_t first = sh.lo + 2;
    const int32_t blocks = (kMaxLag - first + kBlock) / kBlock;
    alignas(32) std::array<float, kMaxLag + 1 + kBlock> d{};
    d[sh.lo] = diffSum(x, start, sh.lo, sh.shortCount);
    d[sh.lo + 1] = diffSum(x, start, sh.lo + 1, sh.shortCount);
    lagBlocks.load(std::memory_order_relaxed)(x.x + start, first, blocks, sh.longCount, d.data());
    return choose(sh, d.data());
}

// The lowest of n floats (none of them NaN), four lanes at a time.
float lowestOf(const float* v, int32_t n) {
    int32_t i = 0;
    __m128 a = _mm_set1_ps(v[0]), b = a;
    for (; i + 8 <= n; i += 8) {
        a = _mm_min_ps(a, _mm_loadu_ps(v + i));
        b = _mm_min_ps(b, _mm_loadu_ps(v + i + 4));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_min_ps(a, b));
    float m = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
    for (; i < n; ++i) m = std::min(m, v[i]);
    return m;
}

// The indices from..to whose value is at most `limit`, into out; their count, or more than
// out holds when there are more.
template <size_t N>
size_t atOrBelow(const float* v, int32_t from, int32_t to, float limit, std::array<int32_t, N>& out) {
    size_t count = 0;
    const __m128 top = _mm_set1_ps(limit);
    int32_t c = from;
    for (; c + 4 <= to + 1; c += 4) {
        unsigned mask = unsigned(_mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(v + c), top)));
        while (mask) {
            if (count == N) return N + 1;
            out[count++] = c + __builtin_ctz(mask);
            mask &= mask - 1;
        }
    }
    for (; c <= to; ++c) {
        if (v[c] > limit) continue;
        if (count == N) return N + 1;
        out[count++] = c;
    }
    return count;
}

}  // namespace

// The sum of squared differences D(j) is E(w) + E(x_j) - 2 C(j): the window's energy, the
// lag's energy (a running sum) and the cross term, which takes one multiply-add per sample
// and lag instead of a subtraction, a multiplication and an addition. That value is near
// the reference's, not equal to it, so it only narrows the choice: every lag whose
// approximate D could be within the error bound of the best clear minimum is computed again
// exactly (as the reference adds), and the reference's rule picks among those. The result is
// the reference's choice.
int32_t PeriodSearch(int32_t prevPeriod, int32_t start, FloatSamples x) {
    const SearchShape sh = shapeFor(prevPeriod);
    if (sh.lo + 2 >= kMaxLag + 1) return -sh.lo;
    const int32_t first = sh.lo + 2;
    const bool wide = wideCross.load(std::memory_order_relaxed);
    static const bool widest = haveAvx512();
    const int32_t crossBlock = !wide ? kCrossBlockBase : widest ? kCrossBlockWidest : kCrossBlockWide;
    const int32_t blocks = (kMaxLag - first + crossBlock) / crossBlock;
    const int32_t exactBlocks = (kMaxLag - first + kBlock) / kBlock;
    // The exact blocks may start at any lag up to 1799.
    const int64_t reach = static_cast<int64_t>(start) + kMaxLag + 1 +
                          std::max<int64_t>(std::max(crossBlock, kBlock), exactBlocks * kBlock) + sh.longCount + 16;
    if (start < 0 || reach > static_cast<int64_t>(x.count))
        return PeriodSearchReference(prevPeriod, start, x);

    const float* win = x.x + start;
    const int32_t n = sh.longCount;
    alignas(64) std::array<float, kMaxLag + 1 + kCrossBlockWidest> cross;
    (!wide ? crossBlocksBase : widest ? crossBlocksWidest : crossBlocksFma)(win, first, blocks, n, cross.data());
    // Energies in double: the window's, and every lag's from a running sum, eight of them
    // side by side (each from its own start) so that the additions do not wait in one line.
    double windowEnergy = 0.0;
    {
        double part[4] = {};
        int32_t i = 0;
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k) part[k] += double(win[i + k]) * double(win[i + k]);
        for (; i < n; ++i) part[0] += double(win[i]) * double(win[i]);
        windowEnergy = (part[0] + part[1]) + (part[2] + part[3]);
    }
    // Lags lo and lo + 1 (fewer terms) exactly, as the reference adds them.
    alignas(32) std::array<float, kMaxLag + 2 + kBlock> d;
    std::array<bool, kMaxLag + 2 + kBlock> known{};
    const LagBlocks exactBlock = lagBlocks.load(std::memory_order_relaxed);
    exactBlock(win, sh.lo, 1, sh.shortCount, d.data());
    known[size_t(sh.lo)] = known[size_t(sh.lo + 1)] = true;
    // Per lag: the approximate D, and the lowest the exact D could be. The cross term's float
    // rounding is at most n u sum|w x| <= n u (E(w) + E(x_j)) / 2, doubled; the reference's own
    // float sum is within (n + 2) u of the true value; three times that, to spare the proof
    // its constants. The lag's energy is a difference of running sums of the squares, summed a
    // block of eight at a time (the blocks' own sums first, so that one addition a block
    // waits for the one before); those sums are off by at most a few thousand double
    // roundings of their largest, the region's whole energy.
    constexpr double kUnit = 1.0 / 16777216.0;
    const double scale = 3.0 * double(n + 4) * kUnit;
    const int32_t squares = kMaxLag + 1 - first + n;
    std::array<double, 2 * kMaxLag + 16> sums;
    {
        double running = 0.0;
        sums[0] = 0.0;
        int32_t i = 0;
        for (; i + 8 <= squares; i += 8) {
            double q[8];
            for (int k = 0; k < 8; ++k) q[k] = double(win[first + i + k]) * double(win[first + i + k]);
            for (int k = 1; k < 8; ++k) q[k] += q[k - 1];
            for (int k = 0; k < 8; ++k) sums[size_t(i + k + 1)] = running + q[k];
            running += q[7];
        }
        for (; i < squares; ++i) {
            running += double(win[first + i]) * double(win[first + i]);
            sums[size_t(i + 1)] = running;
        }
    }
    const double drift = 4e-12 * (sums[size_t(squares)] + windowEnergy) + 1e-30;
    std::array<float, kMaxLag + 2> approx, lowestPossible;
    approx[size_t(sh.lo)] = lowestPossible[size_t(sh.lo)] = d[size_t(sh.lo)];
    approx[size_t(sh.lo + 1)] = lowestPossible[size_t(sh.lo + 1)] = d[size_t(sh.lo + 1)];
    for (int32_t j = first; j <= kMaxLag; ++j) {
        const double e = windowEnergy + (sums[size_t(j - first + n)] - sums[size_t(j - first)]);
        const double a = e - 2.0 * double(cross[size_t(j)]);
        approx[size_t(j)] = float(a);
        // Stored in single precision: one more rounding, within the bound's spare.
        lowestPossible[size_t(j)] = float(a - (scale * (e + std::abs(a)) + drift));
    }
    // The exact sums of the lags a choice needs: eight lags from each start, in one pass.
    std::array<int32_t, 16> starts;
    size_t pending = 0;
    std::function<void()> compute;
    auto need = [&](int32_t j) {
        if (known[size_t(j)]) return;
        for (size_t k = 0; k < pending; ++k)
            if (j >= starts[k] && j < starts[k] + 8) return;
        if (pending == starts.size()) compute();
        starts[pending++] = j;
    };
    compute = [&] {
        if (pending == 0) return;
        if (wide) {
            const size_t groups = pending <= 4 ? 4 : pending <= 8 ? 8 : 16;
            for (size_t k = pending; k < groups; ++k) starts[k] = starts[0];
            if (groups == 4) exactStartsAvx2<4>(win, starts.data(), n, d.data());
            else if (groups == 8) exactStartsAvx2<8>(win, starts.data(), n, d.data());
            else exactStartsAvx2<16>(win, starts.data(), n, d.data());
            for (size_t k = 0; k < pending; ++k)
                for (int32_t j = starts[k]; j < starts[k] + 8; ++j) known[size_t(j)] = true;
        } else {
            for (size_t k = 0; k < pending; ++k) {
                exactBlock(win, starts[k], 1, n, d.data());
                for (int32_t j = starts[k]; j < starts[k] + kBlock; ++j) known[size_t(j)] = true;
            }
        }
        pending = 0;
    };
    // The lowest clear minimum of the approximate D, confirmed exactly: its exact value
    // bounds the reference's best from above.
    const float lowest = lowestOf(approx.data() + sh.lo + 1, kMaxLag - 1 - sh.lo);
    int32_t probe = sh.lo + 1;
    while (approx[size_t(probe)] != lowest) ++probe;
    const bool clear = approx[size_t(probe - 1)] >= lowest && lowest <= approx[size_t(probe + 1)] && lowest < sh.start;
    if (!clear) return exactSearch(sh, start, x);
    need(probe - 1);
    need(probe);
    need(probe + 1);
    compute();
    const float top = d[size_t(probe)];
    if (!(d[size_t(probe - 1)] >= top && top <= d[size_t(probe + 1)] && top < sh.start))
        return exactSearch(sh, start, x);
    // Every lag that could be as low as that.
    std::array<int32_t, kMostCandidates> candidates;
    const size_t count = atOrBelow(lowestPossible.data(), sh.lo + 1, kMaxLag - 1, top, candidates);
    if (count > candidates.size()) return exactSearch(sh, start, x);
    for (size_t i = 0; i < count; ++i)
        for (int32_t j = candidates[i] - 1; j <= candidates[i] + 1; ++j) need(j);
    compute();
    int32_t best = -1;
    float bestValue = sh.start;
    for (size_t i = 0; i < count; ++i) {
        const int32_t c = candidates[i];
        const float v = d[size_t(c)];
        if (d[size_t(c - 1)] >= v && v <= d[size_t(c + 1)] && v < bestValue) {
            best = c;
            bestValue = v;
        }
    }
    return best > 0 ? best : -sh.lo;
}

}  // namespace yx::stretch
