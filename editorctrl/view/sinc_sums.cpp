/*
 * Builds the sinc renderer's tap weights, applies them to a view's samples, and turns the sums
 * into clipped runs of lane rows. prepare() lays the weights out per group of four columns and
 * caches them for one length and width. sums() and firstFrame() read that state, so prepare() must
 * have run for the current view first. sums() picks a plain, SSE2 or AVX loop and sincSpans() a
 * plain or AVX loop, and each vector loop mirrors its plain loop's steps. The processor check
 * behind widestPath() runs once and is cached.
 */
#include "editorctrl/view/sinc_sums.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <immintrin.h>

namespace yx::editor {

namespace {

// Ten frames of taps lie before a column's position, so frame j sits at samples[j + kHalf].
constexpr int64_t kHalf = kSincTaps / 2;
// Doubles per group in weights_: 23 frame rows of 4 column weights, that is 92.
constexpr size_t kGroupWeights = size_t(SincTaps::kGroupFrames) * SincTaps::kGroup;

// One group's sums, two columns to a vector: every column adds its products in frame order.
void groupSumsSse2(const double* s, const double* w, double* out) {
    // lo accumulates columns 0 and 1 of the group, hi columns 2 and 3.
    __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
    for (int32_t m = 0; m < SincTaps::kGroupFrames; ++m, w += SincTaps::kGroup) {
        // One frame's sample goes into all four columns at once; a column whose taps miss frame m
        // has weight zero there.
        const __m128d x = _mm_set1_pd(s[m]);
        lo = _mm_add_pd(lo, _mm_mul_pd(x, _mm_loadu_pd(w)));
        hi = _mm_add_pd(hi, _mm_mul_pd(x, _mm_loadu_pd(w + 2)));
    }
    _mm_storeu_pd(out, lo);
    _mm_storeu_pd(out + 2, hi);
}

// Four groups side by side (four independent chains of adds), a group to a vector.
__attribute__((target("avx"))) void sumsAvx(const int64_t* first, const double* weights, size_t groups,
                                            const double* samples, double* sums) {
    size_t q = 0;
    // The four accumulators are independent, so their adds can overlap instead of waiting on one
    // chain.
    for (; q + 4 <= groups; q += 4) {
        const double* s0 = samples + (first[q] + kHalf);
        const double* s1 = samples + (first[q + 1] + kHalf);
        const double* s2 = samples + (first[q + 2] + kHalf);
        const double* s3 = samples + (first[q + 3] + kHalf);
        // The four groups' weight blocks follow each other, kGroupWeights apart, hence the offsets
        // on the loads below.
        const double* w = weights + q * kGroupWeights;
        __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd(),
                a3 = _mm256_setzero_pd();
        for (int32_t m = 0; m < SincTaps::kGroupFrames; ++m, w += SincTaps::kGroup) {
            a0 = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_broadcast_sd(s0 + m), _mm256_loadu_pd(w)));
            a1 = _mm256_add_pd(
                a1, _mm256_mul_pd(_mm256_broadcast_sd(s1 + m), _mm256_loadu_pd(w + kGroupWeights)));
            a2 = _mm256_add_pd(
                a2, _mm256_mul_pd(_mm256_broadcast_sd(s2 + m), _mm256_loadu_pd(w + 2 * kGroupWeights)));
            a3 = _mm256_add_pd(
                a3, _mm256_mul_pd(_mm256_broadcast_sd(s3 + m), _mm256_loadu_pd(w + 3 * kGroupWeights)));
        }
        // Each group's four sums land at its four columns, so four groups fill 16 consecutive
        // entries.
        double* out = sums + q * SincTaps::kGroup;
        _mm256_storeu_pd(out, a0);
        _mm256_storeu_pd(out + 4, a1);
        _mm256_storeu_pd(out + 8, a2);
        _mm256_storeu_pd(out + 12, a3);
    }
    // Leftover whole groups (groups not a multiple of four) one vector each; part groups are never
    // passed here.
    for (; q < groups; ++q) {
        const double* s = samples + (first[q] + kHalf);
        const double* w = weights + q * kGroupWeights;
        __m256d a = _mm256_setzero_pd();
        for (int32_t m = 0; m < SincTaps::kGroupFrames; ++m, w += SincTaps::kGroup)
            a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_broadcast_sd(s + m), _mm256_loadu_pd(w)));
        _mm256_storeu_pd(sums + q * SincTaps::kGroup, a);
    }
}

// The value rounded half away from zero into the 24-bit range, NaN as 0 (v minus its
// truncation is exact, so the halves are seen exactly).
int64_t roundedSample(double v) {
    if (std::isnan(v)) return 0;
    // Clamping first keeps the int64 conversion in range even for infinities.
    const double x = std::clamp(v, -8388608.0, 8388607.0);
    const int64_t t = int64_t(x);
    const double rest = x - double(t);
    // Example: 2.5 truncates to 2 with rest 0.5, giving 3; -2.5 gives -2 with rest -0.5, giving
    // -3.
    return rest >= 0.5 ? t + 1 : rest <= -0.5 ? t - 1 : t;
}

void spansPlain(const double* sums, int32_t width, int32_t n, int64_t amplitude, int32_t* tops,
                int32_t* bottoms) {
    // The right shift of a negative value floors and the division truncates toward zero. Example:
    // n = 60, amplitude 64, v = 1000.4 rounds to 1000, 1000 >> 8 = 3, 3 x 64 / 128 = 1, row 29.
    // For v = -1000 it is -4, then -2, row 32.
    const auto rowOf = [&](double v) { return n / 2 - (roundedSample(v) >> 8) * amplitude / 128; };
    // Seeding prev with the first column's own row gives column 0 a run of just its row.
    int64_t prev = rowOf(sums[0]);
    for (int32_t i = 0; i < width; ++i) {
        const int64_t row = rowOf(sums[i]);
        // The run spans both rows whatever their order, then is clipped to 0..n-1.
        const int64_t r0 = std::max<int64_t>(std::min(prev, row), 0),
                      r1 = std::min<int64_t>(std::max(prev, row), n - 1);
        prev = row;
        // After clipping, r0 > r1 only when the whole run lies above or below the lane.
        const bool shown = r0 <= r1;
        tops[i] = shown ? int32_t(r0) : 0;
        bottoms[i] = shown ? int32_t(r1) : -1;
    }
}

// Four columns at a time in doubles: the rounding, the shift (a floor of v / 256), the
// product (below 2^47) and the division (a truncation of x / 128) are all exact there.
struct SpansAvx {
    static constexpr int kRound = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    __m256d amp, centre, lastRow;

    __attribute__((target("avx"), always_inline)) inline __m256d rows(__m256d v) const {
        // An unordered compare mask is all zero bits for NaN, so the AND turns NaN into 0.0, as
        // roundedSample does.
        v = _mm256_and_pd(v, _mm256_cmp_pd(v, v, _CMP_ORD_Q));
        v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-8388608.0)), _mm256_set1_pd(8388607.0));
        const __m256d t = _mm256_round_pd(v, kRound);
        const __m256d rest = _mm256_sub_pd(v, t);
        const __m256d one = _mm256_set1_pd(1.0);
        __m256d r =
            _mm256_add_pd(t, _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(0.5), _CMP_GE_OQ), one));
        r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one));
        // Dividing by 256 is exact in doubles, so floor gives the same value as the integer shift.
        const __m256d high = _mm256_floor_pd(_mm256_mul_pd(r, _mm256_set1_pd(1.0 / 256)));
        // The product is below 2^47 and 1/128 is a power of two, so truncating the step equals the
        // integer division.
        const __m256d step = _mm256_mul_pd(_mm256_mul_pd(high, amp), _mm256_set1_pd(1.0 / 128));
        return _mm256_sub_pd(centre, _mm256_round_pd(step, kRound));
    }
    // The rows one column back: the last block's last row, then this block's first three.
    __attribute__((target("avx"), always_inline)) static inline __m256d previous(__m256d last, __m256d row) {
        // The permute yields (last2, last3, row0, row1); the shuffle then picks (last3, row0,
        // row1, row2).
        return _mm256_shuffle_pd(_mm256_permute2f128_pd(last, row, 0x21), row, 0x5);
    }
    __attribute__((target("avx"), always_inline)) inline void store(__m256d prev, __m256d row, int32_t* top,
                                                                    int32_t* bottom) const {
        // The same clipping as spansPlain, four columns at a time, with lastRow = n - 1.
        const __m256d r0 = _mm256_max_pd(_mm256_min_pd(prev, row), _mm256_setzero_pd());
        const __m256d r1 = _mm256_min_pd(_mm256_max_pd(prev, row), lastRow);
        const __m256d shown = _mm256_cmp_pd(r0, r1, _CMP_LE_OQ);
        // ANDing with the mask gives 0.0 for hidden columns, so tops are 0 there and bottoms -1
        // via the blend.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top), _mm256_cvttpd_epi32(_mm256_and_pd(shown, r0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom),
                         _mm256_cvttpd_epi32(_mm256_blendv_pd(_mm256_set1_pd(-1.0), r1, shown)));
    }
};

__attribute__((target("avx"))) void spansAvx(const double* sums, int32_t width, int32_t n, int64_t amplitude,
                                             int32_t* tops, int32_t* bottoms) {
    const SpansAvx k{_mm256_set1_pd(double(amplitude)), _mm256_set1_pd(double(n / 2)),
                     _mm256_set1_pd(double(n - 1))};
    // A broadcast row puts the first column's own row in lane 3, matching spansPlain's seed.
    __m256d last = k.rows(_mm256_set1_pd(sums[0]));  // its last lane is the first column's row
    int32_t i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m256d row = k.rows(_mm256_loadu_pd(sums + i));
        k.store(SpansAvx::previous(last, row), row, tops + i, bottoms + i);
        last = row;
    }
    if (i < width) {
        double rest[4];
        int32_t restTops[4], restBottoms[4];
        // The last one to three columns are padded by repeating the last sum, so no read passes
        // the end of sums.
        for (int32_t c = 0; c < 4; ++c) rest[c] = sums[std::min(i + c, width - 1)];
        const __m256d row = k.rows(_mm256_loadu_pd(rest));
        k.store(SpansAvx::previous(last, row), row, restTops, restBottoms);
        // Only the real columns are copied out; the padded lanes are dropped.
        for (int32_t c = 0; i + c < width; ++c) {
            tops[i + c] = restTops[c];
            bottoms[i + c] = restBottoms[c];
        }
    }
}

}  // namespace

void sincSpans(const double* sums, int32_t width, int32_t n, int64_t amplitude, SincPath path, int32_t* tops,
               int32_t* bottoms) {
    // An empty width writes nothing, which also keeps sums[0] from being read.
    if (width <= 0) return;
    if (path == SincPath::Avx) {
        spansAvx(sums, width, n, amplitude, tops, bottoms);
    } else {
        spansPlain(sums, width, n, amplitude, tops, bottoms);
    }
}

SincPath SincTaps::widestPath() {
    static const SincPath path = [] {
        // The static's initialiser runs once, so later calls only return the cached path.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0 ? SincPath::Avx : SincPath::Sse2;
    }();
    return path;
}

void SincTaps::prepare(int64_t length, int32_t width) {
    // Unchanged arguments keep the cached taps; width_ may already be 0 from an earlier
    // out-of-range call.
    if (length == length_ && width == width_) return;
    length_ = length;
    width_ = width;
    // Outside 0 < length < width a group's columns could start kGroup or more frames apart:
    // no columns then.
    if (length <= 0 || length >= width) width_ = 0;
    // Part groups are rounded up; their unused columns keep the zero weights assign() gives them.
    const size_t groups = (size_t(width_) + kGroup - 1) / kGroup;
    groupFirst_.assign(groups, 0);
    offset_.assign(groups * kGroup, 0);
    weights_.assign(groups * kGroupWeights, 0.0);
    for (int32_t i = 0; i < width_; ++i) {
        // Example: length 20 on 512 columns puts column 0 at t = -0.5 and column 1 at t = -0.5 +
        // 20 / 512, about -0.461. Both have j0 = ceil(t - 10) = -10, so offset 0.
        const double t = -0.5 + double(i) * double(length) / width;
        const int64_t j0 = int64_t(std::ceil(t - kHalf));
        const size_t q = size_t(i) / kGroup, c = size_t(i) % kGroup;
        if (c == 0) groupFirst_[q] = j0;
        // Columns step less than a frame (length < width), so a group's offsets stay below kGroup.
        const int64_t offset = j0 - groupFirst_[q];
        // With a step under one frame per column, the offset is at most 3, within uint8_t and
        // within the group's 23 frame rows.
        offset_[size_t(i)] = uint8_t(offset);
        // sin(pi (t - j)) = (-1)^(j - j0) sin(pi (t - j0)): one sine per column.
        const double base = std::sin(std::numbers::pi * (t - double(j0)));
        double sign = 1;
        double* w = &weights_[q * kGroupWeights + c];
        for (int64_t j = j0; j < j0 + kSincTaps; ++j, sign = -sign) {
            const double d = t - double(j);
            // Tap k of column c goes to frame row offset + k of its group. d == 0 takes sinc(0) =
            // 1 rather than dividing zero by zero.
            w[size_t(offset + j - j0) * kGroup] = d == 0 ? 1.0 : sign * base / (std::numbers::pi * d);
        }
    }
}

int64_t SincTaps::firstFrame(int32_t i) const {
    // Adding the offset to the group's first frame recovers the column's own j0.
    return groupFirst_[size_t(i) / kGroup] + offset_[size_t(i)];
}

void SincTaps::plainSums(const double* samples, double* sums) const {
    for (int32_t i = 0; i < width_; ++i) {
        const size_t q = size_t(i) / kGroup, c = size_t(i) % kGroup, offset = offset_[size_t(i)];
        // The plain path reads only the column's own 20 frames, starting offset frames into the
        // group's run.
        const double* s = samples + (groupFirst_[q] + kHalf) + offset;
        // Weights of one column sit kGroup doubles apart, one per frame row, hence the stride in
        // the loop.
        const double* w = &weights_[q * kGroupWeights + offset * kGroup + c];
        double sum = 0;
        for (int32_t k = 0; k < kSincTaps; ++k) sum += s[k] * w[size_t(k) * kGroup];
        sums[i] = sum;
    }
}

void SincTaps::sums(const double* samples, SincPath path, double* sums) const {
    if (path == SincPath::Plain) {
        plainSums(samples, sums);
        return;
    }
    // The vector loops take only whole groups; a final part group is summed below.
    const size_t groups = groupFirst_.size(), whole = size_t(width_) / kGroup;
    if (path == SincPath::Avx) {
        sumsAvx(groupFirst_.data(), weights_.data(), whole, samples, sums);
    } else {
        for (size_t q = 0; q < whole; ++q)
            groupSumsSse2(samples + (groupFirst_[q] + kHalf), &weights_[q * kGroupWeights],
                          sums + q * kGroup);
    }
    // The last part group, into a whole group's room.
    if (groups > whole) {
        double rest[kGroup];
        // The part group is summed with SSE2 on every vector path into a four-column buffer, and
        // only width % kGroup entries are copied.
        groupSumsSse2(samples + (groupFirst_[whole] + kHalf), &weights_[whole * kGroupWeights], rest);
        for (size_t c = 0; c < size_t(width_) % kGroup; ++c) sums[whole * kGroup + c] = rest[c];
    }
}

}  // namespace yx::editor
