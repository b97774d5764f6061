#include "padfx/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include <immintrin.h>

#include "padfx/arith.h"

namespace yx::padfx {

namespace {

constexpr float kFlat = 0.5f;

struct BandTable {
    float freq[cEqualizer::kBandSlots];
    float width[cEqualizer::kBandSlots];
    float gain[cEqualizer::kBandSlots];
    EqBandCoefficients c[cEqualizer::kBandSlots];
    // Histories indexed by 2 * band + channel.
    float x1[2 * cEqualizer::kBandSlots], x2[2 * cEqualizer::kBandSlots];
    float y1[2 * cEqualizer::kBandSlots], y2[2 * cEqualizer::kBandSlots];
};

BandTable makeTable() {
    static constexpr float kFreq[cEqualizer::kBandsInUse] = {60, 80, 160, 320, 640, 1100, 2200, 4500, 9000, 12000};
    BandTable t{};
    for (int i = 0; i < cEqualizer::kBandSlots; ++i) {
        t.freq[i] = i < cEqualizer::kBandsInUse ? kFreq[i] : 0.0f;
        t.width[i] = 0.25f;
        t.gain[i] = kFlat;
        t.c[i] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    return t;
}

BandTable gTable = makeTable();
EqPath gPathLimit = EqPath::Widest;

void clearHistories(int index) {
    gTable.x1[index] = gTable.x2[index] = gTable.y1[index] = gTable.y2[index] = 0.0f;
}

void computeBand(int band) {
    const double k = static_cast<float>(std::tan(std::numbers::pi * gTable.freq[band] / kRate));
    const double k2 = static_cast<float>(k * k);
    const double g = gTable.gain[band];
    const bool lowShelf = band == 0;
    const bool highShelf = band == cEqualizer::kBandsInUse - 1;
    const double gainDb = (lowShelf || highShelf) ? 24.0 * g - 12.0 : 36.0 * g - 18.0;
    const double v = toFloat(std::pow(10.0, std::fabs(gainDb) / 20.0));
    const double w = gTable.width[band];
    const double r2 = std::numbers::sqrt2;
    const double r2v = std::sqrt(2.0 * v);
    double b0, b1, b2, a1, a2;
    if (lowShelf) {
        if (gainDb >= 0) {
            const double d = 1 + r2 * k + k2;
            b0 = (1 + r2v * k + v * k2) / d;
            b1 = 2 * (v * k2 - 1) / d;
            b2 = (1 - r2v * k + v * k2) / d;
            a1 = 2 * (k2 - 1) / d;
            a2 = (1 - r2 * k + k2) / d;
        } else {
            const double d = 1 + r2v * k + v * k2;
            b0 = (1 + r2 * k + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - r2 * k + k2) / d;
            a1 = 2 * (v * k2 - 1) / d;
            a2 = (1 - r2v * k + v * k2) / d;
        }
    } else if (highShelf) {
        if (gainDb >= 0) {
            const double d = 1 + r2 * k + k2;
            b0 = (v + r2v * k + k2) / d;
            b1 = 2 * (k2 - v) / d;
            b2 = (v - r2v * k + k2) / d;
            a1 = 2 * (k2 - 1) / d;
            a2 = (1 - r2 * k + k2) / d;
        } else {
            const double d = v + r2v * k + k2;
            b0 = (1 + r2 * k + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - r2 * k + k2) / d;
            const double r2iv = std::sqrt(2.0 / v);
            const double e = 1 + r2iv * k + k2 / v;
            a1 = 2 * (k2 / v - 1) / e;
            a2 = (1 - r2iv * k + k2 / v) / e;
        }
    } else {
        if (gainDb >= 0) {
            const double d = 1 + k * w + k2;
            b0 = (1 + v * k * w + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - v * k * w + k2) / d;
            a1 = b1;
            a2 = (1 - k * w + k2) / d;
        } else {
            const double d = 1 + v * k * w + k2;
            b0 = (1 + k * w + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - k * w + k2) / d;
            a1 = b1;
            a2 = (1 - v * k * w + k2) / d;
        }
    }
    gTable.c[band] = {toFloat(b0), toFloat(b1), toFloat(b2), toFloat(a1), toFloat(a2)};
}

struct Stage {
    double b0, b1, b2, a1, a2;
    float x1, x2, y1, y2;
};

// One band's step: the sum in double, rounded to a float output.
inline float bandStep(Stage& f, float x) {
    // The feedback of the last output goes in last, so that it waits for one add only.
    const double acc = (f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a2 * f.y2) - f.a1 * f.y1;
    const float y = toFloat(acc);
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
}

// The bands side by side on successive samples, so their recurrences overlap in the
// processor instead of each band waiting for its own previous output. At step t band j
// filters sample t - j, taking what band j - 1 gave one step before (from the highest band
// down, so each takes it before it is replaced). Each band sees its samples in order, so
// every output is the plain cascade's.
void filterSkewed(Stage* st, int n, float* s, int32_t count) {
    float carried[cEqualizer::kBandsInUse + 1];
    const auto skewedStep = [&](int32_t t, int lowest, int highest) {
        for (int j = highest; j >= lowest; --j) {
            const float y = bandStep(st[j], j == 0 ? s[t] : carried[j]);
            if (j == n - 1) {
                s[t - j] = y;
            } else {
                carried[j + 1] = y;
            }
        }
    };
    // Step t runs the bands j with 0 <= t - j < count: the first n - 1 steps fill the
    // cascade, the last n - 1 empty it.
    const int32_t steps = count + n - 1;
    const int32_t filled = std::min<int32_t>(n - 1, steps);
    for (int32_t t = 0; t < filled; ++t) skewedStep(t, int(std::max<int32_t>(0, t - count + 1)), int(t));
    for (int32_t t = n - 1; t < count; ++t) skewedStep(t, 0, n - 1);
    for (int32_t t = std::max<int32_t>(count, n - 1); t < steps; ++t) skewedStep(t, int(t - count + 1), n - 1);
}

// The widest path the processor runs (the enumerators go from widest to narrowest).
EqPath widestPath() {
    static const EqPath path = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0) return EqPath::Widest;
        return __builtin_cpu_supports("avx2") != 0 ? EqPath::Avx2 : EqPath::Scalar;
    }();
    return path;
}

// The same cascade with the bands in the lanes of up to three 4-wide double vectors, band j
// two steps behind band j - 1: at step t band j filters sample t - 2j. A band's input then
// comes from two steps back, so the hand-over between lanes and a band's own feedback are
// both about one multiply and a few adds long per step. Every lane does the scalar band's
// arithmetic in the same order, so the outputs are the same bits.
template <int V>
struct WideCascade {
    static constexpr int kLanes = 4 * V;
    __m256d b0[V], b1[V], b2[V], a1[V], a2[V];
    __m256d x1[V], x2[V], y1[V], y2[V];
    // Outputs of the last two steps; lane j of `older` feeds lane j + 1 now.
    __m256d older[V], newer[V];

    __attribute__((target("avx2"))) void load(const Stage* st, int n) {
        alignas(32) double lane[9][kLanes] = {};
        for (int j = 0; j < n; ++j) {
            const double values[9] = {st[j].b0, st[j].b1, st[j].b2, st[j].a1, st[j].a2, st[j].x1, st[j].x2, st[j].y1, st[j].y2};
            for (int k = 0; k < 9; ++k) lane[k][j] = values[k];
        }
        for (int v = 0; v < V; ++v) {
            b0[v] = _mm256_load_pd(&lane[0][4 * v]), b1[v] = _mm256_load_pd(&lane[1][4 * v]);
            b2[v] = _mm256_load_pd(&lane[2][4 * v]), a1[v] = _mm256_load_pd(&lane[3][4 * v]);
            a2[v] = _mm256_load_pd(&lane[4][4 * v]), x1[v] = _mm256_load_pd(&lane[5][4 * v]);
            x2[v] = _mm256_load_pd(&lane[6][4 * v]), y1[v] = _mm256_load_pd(&lane[7][4 * v]);
            y2[v] = _mm256_load_pd(&lane[8][4 * v]);
            older[v] = newer[v] = _mm256_setzero_pd();
        }
    }

    __attribute__((target("avx2"))) void store(Stage* st, int n) const {
        alignas(32) double lane[4][kLanes];
        for (int v = 0; v < V; ++v) {
            _mm256_store_pd(&lane[0][4 * v], x1[v]), _mm256_store_pd(&lane[1][4 * v], x2[v]);
            _mm256_store_pd(&lane[2][4 * v], y1[v]), _mm256_store_pd(&lane[3][4 * v], y2[v]);
        }
        for (int j = 0; j < n; ++j) {
            st[j].x1 = float(lane[0][j]), st[j].x2 = float(lane[1][j]);
            st[j].y1 = float(lane[2][j]), st[j].y2 = float(lane[3][j]);
        }
    }

    // One step. `input` is band 0's sample; with Edge, only the lanes whose sample lies in
    // the block (0 <= t - 2j < count) change their state. Returns the last band's output.
    template <bool Edge>
    __attribute__((target("avx2"))) float step(double input, int32_t t, int32_t count, int last) {
        const __m256d maxFloat = _mm256_set1_pd(std::numeric_limits<float>::max());
        const __m256d signBit = _mm256_set1_pd(-0.0);
        const __m256d infinity = _mm256_set1_pd(std::numeric_limits<double>::infinity());
        alignas(32) double out[4];
        __m256d y[V];
        for (int v = 0; v < V; ++v) {
            const __m256d from = v == 0 ? _mm256_set1_pd(input) : _mm256_permute4x64_pd(older[v - 1], 0xFF);
            const __m256d x = _mm256_blend_pd(_mm256_permute4x64_pd(older[v], 0x90), from, 0x1);
            __m256d acc = _mm256_add_pd(_mm256_mul_pd(b0[v], x), _mm256_mul_pd(b1[v], x1[v]));
            acc = _mm256_add_pd(acc, _mm256_mul_pd(b2[v], x2[v]));
            acc = _mm256_sub_pd(acc, _mm256_mul_pd(a2[v], y2[v]));
            acc = _mm256_sub_pd(acc, _mm256_mul_pd(a1[v], y1[v]));
            // Rounded to float; beyond the float range it becomes an infinity of its sign.
            const __m256d beyond = _mm256_cmp_pd(_mm256_andnot_pd(signBit, acc), maxFloat, _CMP_GT_OQ);
            const __m256d rounded = _mm256_cvtps_pd(_mm256_cvtpd_ps(acc));
            y[v] = _mm256_blendv_pd(rounded, _mm256_or_pd(_mm256_and_pd(signBit, acc), infinity), beyond);
            if constexpr (Edge) {
                const __m256d twice = _mm256_set_pd(8 * v + 6, 8 * v + 4, 8 * v + 2, 8 * v);
                const __m256d at = _mm256_set1_pd(double(t));
                const __m256d inBlock = _mm256_and_pd(_mm256_cmp_pd(twice, at, _CMP_LE_OQ),
                                                      _mm256_cmp_pd(twice, _mm256_set1_pd(double(t) - count), _CMP_GT_OQ));
                x2[v] = _mm256_blendv_pd(x2[v], x1[v], inBlock);
                x1[v] = _mm256_blendv_pd(x1[v], x, inBlock);
                y2[v] = _mm256_blendv_pd(y2[v], y1[v], inBlock);
                y1[v] = _mm256_blendv_pd(y1[v], y[v], inBlock);
            } else {
                x2[v] = x1[v];
                x1[v] = x;
                y2[v] = y1[v];
                y1[v] = y[v];
            }
        }
        for (int v = 0; v < V; ++v) {
            older[v] = newer[v];
            newer[v] = y[v];
        }
        _mm256_store_pd(out, y[last / 4]);
        return float(out[last % 4]);
    }
};

template <int V>
__attribute__((target("avx2"))) void filterWide(Stage* st, int n, float* s, int32_t count) {
    WideCascade<V> w;
    w.load(st, n);
    const int32_t lag = 2 * (n - 1);
    const int32_t steps = count + lag;
    const int32_t mainFrom = lag, mainTo = std::max(lag, count);
    const auto edge = [&](int32_t t) {
        const float y = w.template step<true>(t < count ? s[t] : 0.0, t, count, n - 1);
        if (t >= lag && t - lag < count) s[t - lag] = y;
    };
    for (int32_t t = 0; t < std::min(mainFrom, steps); ++t) edge(t);
    for (int32_t t = mainFrom; t < mainTo; ++t) s[t - lag] = w.template step<false>(s[t], t, count, n - 1);
    for (int32_t t = std::max(mainTo, std::min(mainFrom, steps)); t < steps; ++t) edge(t);
    w.store(st, n);
}

__attribute__((target("avx2"))) void filterLanes(Stage* st, int n, float* s, int32_t count) {
    if (n <= 4) {
        filterWide<1>(st, n, s, count);
    } else if (n <= 8) {
        filterWide<2>(st, n, s, count);
    } else {
        filterWide<3>(st, n, s, count);
    }
}

// The same code with everything inlined where AVX-512 gives it 32 vector registers instead
// of 16: the three vectors' coefficients and histories then stay in registers.
__attribute__((target("avx2,avx512f,avx512vl"), flatten)) void filterLanes32(Stage* st, int n, float* s, int32_t count) {
    filterLanes(st, n, s, count);
}

// Every band that is not flat, in series, in double precision. Outputs and histories are
// floats.
void filterBands(int channel, float* s, int32_t count) {
    Stage st[cEqualizer::kBandsInUse];
    int bands[cEqualizer::kBandsInUse];
    int n = 0;
    for (int band = 0; band < cEqualizer::kBandsInUse; ++band) {
        if (gTable.gain[band] == kFlat) continue;
        const EqBandCoefficients& c = gTable.c[band];
        const int i = 2 * band + channel;
        st[n] = {c.b0, c.b1, c.b2, c.a1, c.a2, gTable.x1[i], gTable.x2[i], gTable.y1[i], gTable.y2[i]};
        bands[n++] = band;
    }
    if (n == 0 || count <= 0) return;
    switch (std::max(gPathLimit, widestPath())) {
        case EqPath::Widest: filterLanes32(st, n, s, count); break;
        case EqPath::Avx2: filterLanes(st, n, s, count); break;
        case EqPath::Scalar: filterSkewed(st, n, s, count); break;
    }
    for (int j = 0; j < n; ++j) {
        const int i = 2 * bands[j] + channel;
        gTable.x1[i] = st[j].x1;
        gTable.x2[i] = st[j].x2;
        gTable.y1[i] = st[j].y1;
        gTable.y2[i] = st[j].y2;
    }
}

}  // namespace

cEqualizer::cEqualizer() {
    reset();
    for (int band = 0; band < kBandsInUse; ++band) computeBand(band);
}

void cEqualizer::setBand(int32_t band, int32_t value) {
    band = clampInt(band, 0, kBandSlots - 1);
    float g = static_cast<float>(value * 0.001);
    if (g < 0.0f) g = 0.0f;
    if (gTable.gain[band] == kFlat && g != kFlat) {
        clearHistories(2 * band);
        clearHistories(2 * band + 1);
    }
    gTable.gain[band] = g;
    computeBand(band);
}

float cEqualizer::gain(int band) { return gTable.gain[clampInt(band, 0, kBandSlots - 1)]; }

EqBandCoefficients cEqualizer::coefficients(int band) { return gTable.c[clampInt(band, 0, kBandSlots - 1)]; }

void cEqualizer::restoreLoadState() { gTable = makeTable(); }

void cEqualizer::reset() {
    std::memset(gTable.x1, 0, sizeof gTable.x1);
    std::memset(gTable.x2, 0, sizeof gTable.x2);
    std::memset(gTable.y1, 0, sizeof gTable.y1);
    std::memset(gTable.y2, 0, sizeof gTable.y2);
}

void cEqualizer::limitPath(EqPath path) { gPathLimit = path; }

void cEqualizer::process(float* first, float* second, int32_t count) {
    filterBands(0, first, count);
    if (second) filterBands(1, second, count);
}

}  // namespace yx::padfx
