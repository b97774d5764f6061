/*
 * Builds a per-pixel motion field for one of eleven motions around a centre and zoom, then turns
 * it into the resampling used by each frame's feedback. buildMotionMap fills xMotion and yMotion
 * from the motion number, its defaults and any pending click request. buildIndexMap scales that
 * field by the pace into a source offset and four packed bilinear weights per pixel. feedbackStep
 * reads those to mix four neighbours of buffer A into each pixel of buffer B, faded, on the widest
 * vector path the CPU offers. So the index map must be rebuilt after the motion field or the pace
 * changes, and before the next feedback step. Left clicks add a swirl in place; right clicks
 * rebuild around the click.
 */
#include "visualiser/core/motion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <immintrin.h>

namespace yx::vis {

namespace {

// Motion values stay within +-2^20 (1/256 pixel), far beyond any frame, so the pace
// product m x value (|m| <= 1536) fits in 32 bits.
constexpr int32_t kMotionLimit = 1 << 20;
// The value is clamped in 64 bits before narrowing. For example, 1,500,000 becomes 1,048,576.
int32_t bounded(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMotionLimit, kMotionLimit)); }

// Truncates toward zero; a value that is not finite counts 0.
int32_t toInt(double v) {
    if (!std::isfinite(v)) return 0;
    // Clamping before the cast keeps huge doubles defined. The cast truncates, so -3.7 becomes -3.
    return static_cast<int32_t>(std::clamp(v, -double(kMotionLimit), double(kMotionLimit)));
}
// a / b, or 0 where b is 0 (the term counts 0, as at the centre).
double over(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

struct Centre {
    int32_t x, y;
};

// Default centre and zoom of each motion; -1 keeps the current value.
struct MotionDefaults {
    // Centres are fractions of the frame in 1/4096ths, so 2048 is the middle. Zooms are in 1/16ths
    // of the factor 256, so 4096 means no zoom.
    int32_t centreX, centreY, zoomX, zoomY;
};
// Entries are indexed by motion number. Motion 10 keeps every current value, and motions 3 and 6
// keep the current zoom.
constexpr MotionDefaults kDefaults[kMotionCount] = {
    {2048, 2048, 3900, 3900}, {2048, 2048, 3900, 3900}, {2048, 2048, 3800, 3950}, {2048, 2048, -1, -1},
    {2048, 2048, 3300, 3900}, {2048, 4095, 2000, 2000}, {2048, 2048, -1, -1},     {3072, 0, 4200, 4200},
    {1024, 2048, 2000, 2000}, {-1, 2048, 4000, 4000},   {-1, -1, -1, -1},
};

// Writes both motion maps for every pixel of the frame. Each vector is computed from the pixel's
// offset (X, Y) to the centre and its distance r.
void fill(MotionMaps& maps, const MotionState& s) {
    const int w = maps.width, h = maps.height;
    // Converts the centre from 1/4096ths to pixels. For example, a width of 640 with centreX 3072
    // gives (640 × 3072) >> 12 = 480.
    const int32_t cx = (w * s.centreX) >> 12, cy = (h * s.centreY) >> 12;
    const int32_t zx = s.zoomX, zy = s.zoomY;
    const double k0 = 43.982297150257104 / double(w + h);
    // Sine and cosine of a small turn in 1/256 fixed point, used by motions 2 and 8. cos(-0.05) ×
    // 256 = 255.68 truncates to 255, and sin gives -12.
    const int32_t s2 = toInt(256.0 * std::sin(-0.05)), c2 = toInt(256.0 * std::cos(-0.05));
    const int32_t s8 = toInt(256.0 * std::sin(-0.01)), c8 = toInt(256.0 * std::cos(-0.01));
    const double halfWidth = double(w / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t X = x - cx, Y = y - cy;
            const double r = std::sqrt(double(X) * X + double(Y) * Y);
            // Zoom as a vector: (zoom × X) >> 4 minus 256 × X. Zoom 4096 gives 0. Zoom 3900 at X =
            // 100 gives 24375 − 25600 = −1225, pointing back toward the centre.
            const int32_t zoomVx = ((zx * X) >> 4) - 256 * X, zoomVy = ((zy * Y) >> 4) - 256 * Y;
            int32_t vx = 0, vy = 0;
            switch (s.motion) {
            case 0:
                // Half the zoom plus a ripple of up to ±256 that follows the diagonals x + y and x
                // − y.
                vx = (zoomVx >> 1) + toInt(256.0 * std::sin(k0 * (x + y)));
                vy = (zoomVy >> 1) + toInt(256.0 * std::cos(k0 * (x - y)));
                break;
            case 1:
            case 4:
            case 7:
                // Motions 1, 4 and 7 are pure zoom; they differ only by their defaults.
                vx = zoomVx;
                vy = zoomVy;
                break;
            case 2:
                // Rotates (X, Y) by the fixed turn and scales by zoom over 4096, then subtracts
                // the pixel's own position. The product can pass 32 bits, hence the int64.
                vx = static_cast<int32_t>(((int64_t(c2 * X - s2 * Y) * zx) >> 12) - 256 * X);
                vy = static_cast<int32_t>(((int64_t(s2 * X + c2 * Y) * zy) >> 12) - 256 * Y);
                break;
            case 3:
                // A swirl of length 512 at right angles to the radius, (−Y, X)/r. over makes it 0
                // at the centre itself.
                vx = toInt(over(512.0 * (cy - y), r));
                vy = toInt(over(512.0 * X, r));
                break;
            case 5: {
                // A radial pull whose strength t = cos(r/4) − 3 stays between −4 and −2, so rings
                // alternate strong and weak. It is scaled by the zoom in 1/8ths, halved.
                const double t = std::cos(r / 4.0) - 3.0;
                vx = toInt(over(t * X, r) * (zx >> 3) / 2.0);
                vy = toInt(over(t * Y, r) * (zy >> 3) / 2.0);
                break;
            }
            case 6: {
                // A radial term with t between −3 and −1 varying across five half-periods of the
                // half width, plus a turning term of length 128.
                const double t = std::cos(over(r * 5.0 * M_PI, halfWidth)) - 2.0;
                vx = toInt(over(128.0 * t * X, r) - over(128.0 * Y, r));
                vy = toInt(over(128.0 * t * Y, r) + over(128.0 * X, r));
                break;
            }
            case 8: {
                const double t = std::cos(r / 6.0) - 3.0;
                const double u = x - h / 8, v = x + w / 8 - w;
                const double a = std::sqrt(u * u + v * v);
                // Sums a ringed radial term scaled by zoom, the small turn minus the identity, and
                // a 512-length term along (u, −v) over their length a. over keeps every term 0
                // where its divisor is 0.
                vx = toInt(over(t * (zx >> 3) * X, r) + (c8 * X - s8 * Y) - 256.0 * X + over(512.0 * u, a));
                vy = toInt(over(t * (zy >> 3) * Y, r) + (s8 * X + c8 * Y) - 256.0 * Y - over(512.0 * v, a));
                break;
            }
            case 9:
                // A horizontal push of 4000 × sin(πx/w): 0 at the left edge and peaking at 4000 in
                // the middle column, with vertical zoom.
                vx = toInt(4000.0 * std::sin(M_PI * x / w));
                vy = zoomVy;
                break;
            default:  // 10: the picture stands still
                break;
            }
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            // Every stored value is clamped to ±2^20 so the pace product in indexRow fits 32 bits.
            maps.xMotion[i] = bounded(vx);
            maps.yMotion[i] = bounded(vy);
        }
    }
}

}  // namespace

// Maps have one entry per visible pixel, width × height, while bufferWidth is the row stride of
// the pixel buffers that indexes point into. Index −1 with weight 0 marks a pixel with no source
// until buildIndexMap runs.
void MotionMaps::allocate(int frameWidth, int frameHeight, int rowPixels) {
    width = frameWidth;
    height = frameHeight;
    bufferWidth = rowPixels;
    const size_t n = size_t(frameWidth) * size_t(frameHeight);
    xMotion.assign(n, 0);
    yMotion.assign(n, 0);
    index.assign(n, -1);
    weights.assign(n, 0);
}

// Replaces every field with a default-constructed MotionMaps, emptying the four vectors.
void MotionMaps::release() { *this = MotionMaps{}; }

// Adds a swirl of length 512 around the state's centre onto the existing field without refilling
// it. The sign of direction picks the turning sense, and the centre pixel gets nothing.
void addClickSwirl(MotionMaps& maps, const MotionState& state, int direction) {
    const int w = maps.width, h = maps.height;
    const int32_t cx = (w * state.centreX) >> 12, cy = (h * state.centreY) >> 12;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t X = x - cx, Y = y - cy;
            const double r = std::sqrt(double(X) * X + double(Y) * Y);
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            maps.xMotion[i] = bounded(int64_t(maps.xMotion[i]) + toInt(over(double(direction) * 512.0 * Y, r)));
            maps.yMotion[i] = bounded(int64_t(maps.yMotion[i]) + toInt(over(-double(direction) * 512.0 * X, r)));
        }
    }
}

// Does nothing unless the maps are ready. A pending request decides whether the centre comes from
// the last click or the motion's defaults, and every path clears the request.
void buildMotionMap(MotionMaps& maps, MotionState& state, std::mt19937& random) {
    if (!maps.ready()) return;
    // Clamping keeps the kDefaults index in range for any stored motion number.
    state.motion = std::clamp(state.motion, 0, kMotionCount - 1);
    // A replayed left click only re-centres and adds a swirl onto the current field. It returns
    // before the defaults or a refill, as leftClick does.
    if (state.request == MotionRequest::ReplayedLeft) {
        state.centreX = state.clickX;
        state.centreY = state.clickY;
        addClickSwirl(maps, state, (random() & 1) ? 1 : -1);
        state.request = MotionRequest::None;
        return;
    }
    // A replayed right click becomes a mouse-centred rebuild: the click's centre stays, but the
    // motion's zoom defaults still apply.
    if (state.request == MotionRequest::ReplayedRight) {
        state.centreX = state.clickX;
        state.centreY = state.clickY;
        state.request = MotionRequest::MouseCentre;
    }
    const MotionDefaults& d = kDefaults[state.motion];
    // Without a mouse-centred request, each default centre coordinate other than −1 overrides the
    // current one.
    if (state.request != MotionRequest::MouseCentre) {
        if (d.centreX >= 0) state.centreX = d.centreX;
        if (d.centreY >= 0) state.centreY = d.centreY;
    }
    if (d.zoomX >= 0) state.zoomX = d.zoomX;
    if (d.zoomY >= 0) state.zoomY = d.zoomY;
    fill(maps, state);
    state.request = MotionRequest::None;
}

namespace {

bool hasAvx2() {
    // The CPU check runs once; the static holds the answer for later calls.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

bool hasAvx512() {
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return avx512;
}

// One row of the index and weight maps; branch-free, so it vectorises.
__attribute__((always_inline)) inline void indexRow(MotionMaps& maps, int32_t m, int32_t y) {
    const int32_t w = maps.width, h = maps.height, bw = maps.bufferWidth;
    const size_t row = size_t(y) * size_t(w);
    const int32_t* xs = maps.xMotion.data() + row;
    const int32_t* ys = maps.yMotion.data() + row;
    int32_t* index = maps.index.data() + row;
    uint32_t* weights = maps.weights.data() + row;
    for (int32_t x = 0; x < w; ++x) {
        const int32_t vx = m * xs[x], vy = m * ys[x];
        const int32_t sx = x + (vx >> 16), sy = y + (vy >> 16);
        const uint32_t fx = uint32_t(vx >> 8) & 255u, fy = uint32_t(vy >> 8) & 255u;
        const uint32_t w0 = (((256 - fy) * (256 - fx) + 127) >> 8) & 255u;
        const uint32_t w1 = ((fx * (256 - fy) + 127) >> 8) & 255u;
        const uint32_t w2 = ((fy * (256 - fx) + 127) >> 8) & 255u;
        const uint32_t w3 = ((fx * fy + 127) >> 8) & 255u;
        const uint32_t packed = w0 | (w1 << 8) | (w2 << 16) | (w3 << 24);
        // The source's right and lower neighbours must exist, so sx and sy stop at w − 2 and h −
        // 2. Pixels outside get index −1 and weight 0.
        const bool inside = (sx >= 0) & (sx <= w - 2) & (sy >= 0) & (sy <= h - 2);
        index[x] = inside ? sx + sy * bw : -1;
        // With no fraction, w0 = (65536 + 127) >> 8 = 256, which masks to 0, so the packed word
        // would be 0. It becomes 255 so the pixel still copies its source. Halves (fx = fy = 128)
        // give 64 each.
        weights[x] = inside ? (packed == 0 ? 255u : packed) : 0u;
    }
}
void indexRowPlain(MotionMaps& maps, int32_t m, int32_t y) { indexRow(maps, m, y); }
// The same inlined body compiled twice, so the AVX2 copy can vectorise the branch-free loop.
__attribute__((target("avx2"))) void indexRowAvx2(MotionMaps& maps, int32_t m, int32_t y) { indexRow(maps, m, y); }

}  // namespace

void buildIndexMap(MotionMaps& maps, double pace) {
    if (!maps.ready()) return;
    // The host's range is -8..8; beyond it the pace product could leave 32 bits.
    const int32_t m = std::isfinite(pace) ? static_cast<int32_t>(std::clamp(pace, -kMaxPace, kMaxPace) * 192.0) : 0;
    const bool avx2 = hasAvx2();
    for (int32_t y = 0; y < maps.height; ++y) {
        if (avx2) {
            indexRowAvx2(maps, m, y);
        } else {
            indexRowPlain(maps, m, y);
        }
    }
}

namespace {

// One row of the feedback step from column x0 on, one pixel at a time.
void feedbackRow(const MotionMaps& maps, const uint32_t* a, uint32_t* b, uint32_t f, int y, int x0) {
    const int w = maps.width, bw = maps.bufferWidth;
    {
        const int32_t* index = maps.index.data() + size_t(y) * size_t(w);
        const uint32_t* weights = maps.weights.data() + size_t(y) * size_t(w);
        const uint32_t* srcRow = a + size_t(y) * size_t(bw);
        uint32_t* dst = b + size_t(y) * size_t(bw);
        for (int x = x0; x < w; ++x) {
            const int32_t at = index[x];
            if (at < 0) {
                const uint32_t p = srcRow[x];
                const uint32_t rb = (((p & 0xFF00FFu) * 235u) >> 8) & 0xFF00FFu;
                const uint32_t g = (((p & 0x00FF00u) * 235u) >> 8) & 0x00FF00u;
                dst[x] = rb | g;
                continue;
            }
            const uint32_t wt = weights[x];
            const uint32_t w0 = wt & 255u, w1 = (wt >> 8) & 255u, w2 = (wt >> 16) & 255u, w3 = wt >> 24;
            const uint32_t* s = a + at;
            const uint32_t p0 = s[0], p1 = s[1], p2 = s[bw], p3 = s[bw + 1];
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sum = ((p0 >> shift) & 255u) * w0 + ((p1 >> shift) & 255u) * w1 +
                                     ((p2 >> shift) & 255u) * w2 + ((p3 >> shift) & 255u) * w3;
                // The cap matters because f may exceed the level that keeps brightness, up to the
                // bound set by boundedFade.
                out |= std::min<uint32_t>(255u, (sum * f) >> 20) << shift;
            }
            dst[x] = out;
        }
    }
}

// Byte shuffles that put channel c of each 32-bit lane into the low (first) or high
// (second) 16 bits of that lane, zero-extended.
constexpr std::array<int8_t, 32> pairShuffle(int c, bool second) {
    std::array<int8_t, 32> t{};
    for (int i = 0; i < 32; ++i) {
        const int lane = (i % 16) / 4, byte = i % 4;
        t[size_t(i)] = byte == (second ? 2 : 0) ? int8_t(4 * lane + c) : int8_t(-1);
    }
    return t;
}
// Byte shuffles that put weight bytes 0 and 1 (or 2 and 3) of each 32-bit lane into its two
// 16-bit halves.
constexpr std::array<int8_t, 32> weightShuffle(bool upper) {
    std::array<int8_t, 32> t{};
    for (int i = 0; i < 32; ++i) {
        const int lane = (i % 16) / 4, byte = i % 4;
        t[size_t(i)] = byte % 2 == 0 ? int8_t(4 * lane + byte / 2 + (upper ? 2 : 0)) : int8_t(-1);
    }
    return t;
}
constexpr std::array<int8_t, 32> kWeightShuffles[2] = {weightShuffle(false), weightShuffle(true)};
constexpr std::array<int8_t, 32> kPairShuffles[3][2] = {{pairShuffle(0, false), pairShuffle(0, true)},
                                                        {pairShuffle(1, false), pairShuffle(1, true)},
                                                        {pairShuffle(2, false), pairShuffle(2, true)}};

// The first (evens) or second (odds) pixels of the 64-bit pairs of two registers, in order.
__attribute__((target("avx2"))) inline __m256i evens(__m256i lo, __m256i hi) {
    const __m256 e = _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(e), 0xD8);
}
__attribute__((target("avx2"))) inline __m256i odds(__m256i lo, __m256i hi) {
    const __m256 o = _mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(o), 0xD8);
}

// Eight pixels at a time: masked gathers of the four sources (lanes without a source load
// nothing), 16-bit pair products per channel, the same arithmetic as feedbackRow.
__attribute__((target("avx2"))) void feedbackRowAvx2(const MotionMaps& maps, const uint32_t* a, uint32_t* b, uint32_t f,
                                                    int y) {
    const int w = maps.width, bw = maps.bufferWidth;
    const int32_t* index = maps.index.data() + size_t(y) * size_t(w);
    const uint32_t* weights = maps.weights.data() + size_t(y) * size_t(w);
    const uint32_t* srcRow = a + size_t(y) * size_t(bw);
    uint32_t* dst = b + size_t(y) * size_t(bw);
    __m256i firstOfPair[3], secondOfPair[3];
    for (int c = 0; c < 3; ++c) {
        firstOfPair[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPairShuffles[c][0].data()));
        secondOfPair[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPairShuffles[c][1].data()));
    }
    const __m256i pairLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWeightShuffles[0].data()));
    const __m256i pairHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWeightShuffles[1].data()));
    const __m256i fade = _mm256_set1_epi32(int32_t(f)), max = _mm256_set1_epi32(255);
    const __m256i rbMask = _mm256_set1_epi32(0xFF00FF), gMask = _mm256_set1_epi32(0x00FF00), k235 = _mm256_set1_epi32(235);
    const int* base = reinterpret_cast<const int*>(a);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + x));
        // Valid lanes are those with index above −1. Invalid lanes gather nothing and keep zeros,
        // so their sums are 0 until the blend below.
        const __m256i valid = _mm256_cmpgt_epi32(idx, _mm256_set1_epi32(-1));
        const __m256i zero = _mm256_setzero_si256();
        // Each source pair lies side by side: one 64-bit gather fetches both pixels.
        const __m128i idxLow = _mm256_castsi256_si128(idx), idxHigh = _mm256_extracti128_si256(idx, 1);
        const __m256i validLow = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(valid));
        const __m256i validHigh = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(valid, 1));
        const auto* pairs = reinterpret_cast<const long long*>(base);
        const auto* lowerPairs = reinterpret_cast<const long long*>(base + bw);
        // The scale is 4 bytes, so one 64-bit gather at a pixel index fetches that pixel and its
        // right neighbour. lowerPairs, one stride on, fetches the two below.
        const __m256i top0 = _mm256_mask_i32gather_epi64(zero, pairs, idxLow, validLow, 4);
        const __m256i top1 = _mm256_mask_i32gather_epi64(zero, pairs, idxHigh, validHigh, 4);
        const __m256i bottom0 = _mm256_mask_i32gather_epi64(zero, lowerPairs, idxLow, validLow, 4);
        const __m256i bottom1 = _mm256_mask_i32gather_epi64(zero, lowerPairs, idxHigh, validHigh, 4);
        const __m256i p0 = evens(top0, top1), p1 = odds(top0, top1);
        const __m256i p2 = evens(bottom0, bottom1), p3 = odds(bottom0, bottom1);
        const __m256i wt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x));
        const __m256i w01 = _mm256_shuffle_epi8(wt, pairLow), w23 = _mm256_shuffle_epi8(wt, pairHigh);
        __m256i out = zero;
        for (int c = 0; c < 3; ++c) {
            // Per lane the 16-bit pair (channel of the first source, channel of the second).
            const __m256i c01 = _mm256_or_si256(_mm256_shuffle_epi8(p0, firstOfPair[c]), _mm256_shuffle_epi8(p1, secondOfPair[c]));
            const __m256i c23 = _mm256_or_si256(_mm256_shuffle_epi8(p2, firstOfPair[c]), _mm256_shuffle_epi8(p3, secondOfPair[c]));
            // Each 16-bit product is at most 255 × 255 and each lane adds two, so the multiply-add
            // cannot overflow. Adding both rows gives the scalar path's sum.
            const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(c01, w01), _mm256_madd_epi16(c23, w23));
            const __m256i v = _mm256_min_epu32(_mm256_srli_epi32(_mm256_mullo_epi32(sum, fade), 20), max);
            out = _mm256_or_si256(out, _mm256_sll_epi32(v, _mm_cvtsi32_si128(8 * c)));
        }
        // When every lane had a source, the mixed pixels are stored directly. Otherwise invalid
        // lanes take their own pixel faded by 235/256, as in feedbackRow.
        if (_mm256_testc_si256(valid, _mm256_set1_epi32(-1))) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), out);
            continue;
        }
        const __m256i self = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srcRow + x));
        const __m256i rb = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(self, rbMask), k235), 8), rbMask);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(self, gMask), k235), 8), gMask);
        const __m256i faded = _mm256_or_si256(rb, g);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_blendv_epi8(faded, out, valid));
    }
    // The remaining columns (fewer than eight) go one pixel at a time from x.
    feedbackRow(maps, a, b, f, y, x);
}

// Sixteen pixels at a time, the same steps as feedbackRowAvx2 on 512-bit registers. (GCC 12
// reports the undefined upper halves its own 512-bit intrinsics start from as uninitialised.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Processes sixteen pixels per block. When the sources lie close together it uses plain loads and
// permutes, otherwise gathers; the tail goes to feedbackRow.
__attribute__((target("avx512f,avx512bw"))) void feedbackRowAvx512(const MotionMaps& maps, const uint32_t* a, uint32_t* b,
                                                                  uint32_t f, int y) {
    const int w = maps.width, bw = maps.bufferWidth;
    const int32_t* index = maps.index.data() + size_t(y) * size_t(w);
    const uint32_t* weights = maps.weights.data() + size_t(y) * size_t(w);
    const uint32_t* srcRow = a + size_t(y) * size_t(bw);
    uint32_t* dst = b + size_t(y) * size_t(bw);
    auto pattern = [](const std::array<int8_t, 32>& t) { return t.data(); };
    __m512i firstOfPair[3], secondOfPair[3];
    for (int c = 0; c < 3; ++c) {
        firstOfPair[c] = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern(kPairShuffles[c][0]))));
        secondOfPair[c] = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern(kPairShuffles[c][1]))));
    }
    const __m512i pairLow = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern(kWeightShuffles[0]))));
    const __m512i pairHigh = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern(kWeightShuffles[1]))));
    const __m512i evenWords = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i oddWords = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const __m512i fade = _mm512_set1_epi32(int32_t(f)), max = _mm512_set1_epi32(255), zero = _mm512_setzero_si512();
    const __m512i rbMask = _mm512_set1_epi32(0xFF00FF), gMask = _mm512_set1_epi32(0x00FF00), k235 = _mm512_set1_epi32(235);
    const auto* pairs = reinterpret_cast<const long long*>(a);
    const auto* lowerPairs = reinterpret_cast<const long long*>(a + bw);
    // Where the sixteen sources of a block lie within 32 pixels of each other (most motions
    // move neighbours together) two plain loads per source row and a permute replace the
    // gathers; the loads stay inside buffer A's rows.
    const int64_t windowEnd = int64_t(bw) * int64_t(maps.height) - int64_t(bw) - 32;
    const __m512i one = _mm512_set1_epi32(1), widest = _mm512_set1_epi32(30);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m512i idx = _mm512_loadu_si512(index + x);
        const __mmask16 valid = _mm512_cmpgt_epi32_mask(idx, _mm512_set1_epi32(-1));
        __m512i p0, p1, p2, p3;
        // The window starts a few pixels before the first lane's source when every source
        // fits from there (no reduction to find the least); otherwise at the least source.
        int32_t first = _mm_cvtsi128_si32(_mm512_castsi512_si128(idx)) - 4;
        __m512i offset = _mm512_sub_epi32(idx, _mm512_set1_epi32(first));
        if (valid != 0xFFFF || first < 0 || _mm512_cmpgt_epu32_mask(offset, widest) != 0) {
            // The fallback starts the window at the least valid source; invalid lanes are ignored.
            first = _mm512_mask_reduce_min_epi32(valid, idx);
            offset = _mm512_sub_epi32(idx, _mm512_set1_epi32(first));
        }
        // Needs at least one valid lane, a start no later than windowEnd, and every valid offset
        // within 30. Invalid lanes may hold any offset, since their results are replaced by the
        // blend below.
        if (valid != 0 && first <= windowEnd && _mm512_mask_cmpgt_epu32_mask(valid, offset, widest) == 0) {
            const uint32_t* top = a + first;
            const uint32_t* bottom = top + bw;
            const __m512i t0 = _mm512_loadu_si512(top), t1 = _mm512_loadu_si512(top + 16);
            const __m512i b0 = _mm512_loadu_si512(bottom), b1 = _mm512_loadu_si512(bottom + 16);
            const __m512i next = _mm512_add_epi32(offset, one);
            // Each permute picks, by offset, from the 32 words of the two loads. The right
            // neighbour uses offset + 1.
            p0 = _mm512_permutex2var_epi32(t0, offset, t1), p1 = _mm512_permutex2var_epi32(t0, next, t1);
            p2 = _mm512_permutex2var_epi32(b0, offset, b1), p3 = _mm512_permutex2var_epi32(b0, next, b1);
        } else {
            const __m256i idxLow = _mm512_castsi512_si256(idx), idxHigh = _mm512_extracti64x4_epi64(idx, 1);
            const auto validLow = __mmask8(valid & 0xFF), validHigh = __mmask8(valid >> 8);
            // Each gather fetches a pixel and its right neighbour for eight lanes. The even and
            // odd word permutes then split them into first and second sources in lane order.
            const __m512i top0 = _mm512_mask_i32gather_epi64(zero, validLow, idxLow, pairs, 4);
            const __m512i top1 = _mm512_mask_i32gather_epi64(zero, validHigh, idxHigh, pairs, 4);
            const __m512i bottom0 = _mm512_mask_i32gather_epi64(zero, validLow, idxLow, lowerPairs, 4);
            const __m512i bottom1 = _mm512_mask_i32gather_epi64(zero, validHigh, idxHigh, lowerPairs, 4);
            p0 = _mm512_permutex2var_epi32(top0, evenWords, top1), p1 = _mm512_permutex2var_epi32(top0, oddWords, top1);
            p2 = _mm512_permutex2var_epi32(bottom0, evenWords, bottom1);
            p3 = _mm512_permutex2var_epi32(bottom0, oddWords, bottom1);
        }
        const __m512i wt = _mm512_loadu_si512(weights + x);
        const __m512i w01 = _mm512_shuffle_epi8(wt, pairLow), w23 = _mm512_shuffle_epi8(wt, pairHigh);
        __m512i out = zero;
        for (int c = 0; c < 3; ++c) {
            const __m512i c01 = _mm512_or_si512(_mm512_shuffle_epi8(p0, firstOfPair[c]), _mm512_shuffle_epi8(p1, secondOfPair[c]));
            const __m512i c23 = _mm512_or_si512(_mm512_shuffle_epi8(p2, firstOfPair[c]), _mm512_shuffle_epi8(p3, secondOfPair[c]));
            const __m512i sum = _mm512_add_epi32(_mm512_madd_epi16(c01, w01), _mm512_madd_epi16(c23, w23));
            const __m512i v = _mm512_min_epu32(_mm512_srli_epi32(_mm512_mullo_epi32(sum, fade), 20), max);
            out = _mm512_or_si512(out, _mm512_sll_epi32(v, _mm_cvtsi32_si128(8 * c)));
        }
        // Lanes without a source take their own pixel faded by 235/256; the store then writes all
        // sixteen lanes.
        if (valid != 0xFFFF) {
            const __m512i self = _mm512_loadu_si512(srcRow + x);
            const __m512i rb = _mm512_and_si512(_mm512_srli_epi32(_mm512_mullo_epi32(_mm512_and_si512(self, rbMask), k235), 8), rbMask);
            const __m512i g = _mm512_and_si512(_mm512_srli_epi32(_mm512_mullo_epi32(_mm512_and_si512(self, gMask), k235), 8), gMask);
            out = _mm512_mask_blend_epi32(valid, _mm512_or_si512(rb, g), out);
        }
        _mm512_storeu_si512(dst + x, out);
    }
    feedbackRow(maps, a, b, f, y, x);
}
#pragma GCC diagnostic pop

// Four times the brightness per frame at most keeps the weighted sums inside 32 bits.
uint32_t boundedFade(int32_t fade) { return uint32_t(std::clamp(fade, 0, 4 * kFadeUnity - 1)); }

}  // namespace

// Reports whether the running CPU can take the given path; the scalar path is always available.
bool feedbackPathAvailable(FeedbackPath path) {
    switch (path) {
    case FeedbackPath::Pixel: return true;
    case FeedbackPath::Avx2: return hasAvx2();
    case FeedbackPath::Avx512: return hasAvx512();
    }
    return false;
}

void feedbackStepOn(FeedbackPath path, const MotionMaps& maps, const uint32_t* a, uint32_t* b, int32_t fade) {
    // Any path the CPU lacks falls back to the scalar path, which writes the same values.
    if (!feedbackPathAvailable(path)) path = FeedbackPath::Pixel;
    const uint32_t f = boundedFade(fade);
    for (int y = 0; y < maps.height; ++y) {
        switch (path) {
        case FeedbackPath::Avx512: feedbackRowAvx512(maps, a, b, f, y); break;
        case FeedbackPath::Avx2: feedbackRowAvx2(maps, a, b, f, y); break;
        case FeedbackPath::Pixel: feedbackRow(maps, a, b, f, y, 0); break;
        }
    }
}

void feedbackStep(const MotionMaps& maps, const uint32_t* a, uint32_t* b, int32_t fade) {
    // The widest available path is chosen once and kept for every later call.
    static const FeedbackPath best = hasAvx512() ? FeedbackPath::Avx512 : hasAvx2() ? FeedbackPath::Avx2 : FeedbackPath::Pixel;
    feedbackStepOn(best, maps, a, b, fade);
}

// Ignores clicks outside the frame. The click becomes the centre in 1/4096ths (x = 320 of 640
// gives 2048) and is stored for replay. A swirl is added onto the current field; the index map is
// not rebuilt here.
void leftClick(MotionMaps& maps, MotionState& state, int x, int y, std::mt19937& random) {
    if (!maps.ready() || x < 0 || y < 0 || x >= maps.width || y >= maps.height) return;
    state.centreX = x * 4096 / maps.width;
    state.centreY = y * 4096 / maps.height;
    addClickSwirl(maps, state, (random() & 1) ? 1 : -1);
    state.clickX = state.centreX;
    state.clickY = state.centreY;
}

// Centres on the click and rebuilds the whole field for the current motion. The mouse-centre
// request keeps the clicked centre, while the motion's default zoom still applies.
void rightClick(MotionMaps& maps, MotionState& state, int x, int y, std::mt19937& random) {
    if (!maps.ready() || x < 0 || y < 0 || x >= maps.width || y >= maps.height) return;
    state.request = MotionRequest::MouseCentre;
    state.centreX = x * 4096 / maps.width;
    state.centreY = y * 4096 / maps.height;
    buildMotionMap(maps, state, random);
    state.clickX = state.centreX;
    state.clickY = state.centreY;
}

}  // namespace yx::vis
