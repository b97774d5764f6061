// The sinc renderer's vector paths against its plain one: the same bits for the column
// sums, the same runs of rows for the spans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "editorctrl/view/sinc_sums.h"

namespace yx::editor {
namespace {

// Lists the vector paths to check against the plain one: SSE2 in every case, AVX only when
// widestPath reports it, so the AVX comparison runs only where widestPath offers it.
std::vector<SincPath> vectorPaths() {
    std::vector<SincPath> paths{SincPath::Sse2};
    if (SincTaps::widestPath() == SincPath::Avx) paths.push_back(SincPath::Avx);
    return paths;
}

// Labels a path for failure messages; any value other than Avx or Sse2 prints as "plain".
const char* nameOf(SincPath p) {
    return p == SincPath::Avx ? "avx" : p == SincPath::Sse2 ? "sse2" : "plain";
}

// Columns are compared with memcmp rather than ==, so a -0.0 where the plain path gives 0.0, or a
// differing NaN, fails the test.
TEST(SincSums, VectorPathsGiveThePlainSumsBitForBit) {
    // Whole and part groups, runs of four groups and their rest, one to nearly one frame a column.
    const struct {
        int64_t length;
        int32_t width;
    } cases[] = {{1, 2},     {2, 3},     {3, 5},     {20, 64},     {100, 397},
                 {100, 400}, {660, 800}, {799, 800}, {1000, 1921}, {1919, 1920}};
    // A fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 rng(54);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " frames on " << c.width << " columns");
        SincTaps taps;
        // prepare must run before sums, which reads the taps it lays out for this length and
        // width.
        taps.prepare(c.length, c.width);
        // Exactly the frames the sums may read, so a read past them is an address error.
        std::vector<double> samples(size_t(c.length) + kSincTaps + SincTaps::kReadPast);
        for (double gain : {1.0, 0.37, -3.5}) {
            // Truncating to int16_t keeps values in the 16-bit sample range; the gains add
            // fractions and a sign flip.
            for (double& s : samples) s = double(int16_t(rng())) * gain;
            // A negative zero in the middle lets each path's handling of the zero sign show in the
            // columns that read it.
            samples[samples.size() / 2] = -0.0;
            std::vector<double> plain(size_t(c.width));
            taps.sums(samples.data(), SincPath::Plain, plain.data());
            for (SincPath path : vectorPaths()) {
                // Prefilled with 7.0 so a column the vector path never writes differs from the
                // plain result, unless that result happens to be 7.0.
                std::vector<double> got(size_t(c.width), 7.0);
                taps.sums(samples.data(), path, got.data());
                for (int32_t i = 0; i < c.width; ++i)
                    ASSERT_EQ(std::memcmp(&got[size_t(i)], &plain[size_t(i)], sizeof(double)), 0)
                        << nameOf(path) << " column " << i << ": " << got[size_t(i)] << " vs "
                        << plain[size_t(i)];
            }
        }
    }
}

TEST(SincSums, EachColumnSumsItsOwnTwentyFrames) {
    // One sample at a time: the columns whose taps hold it see it, no other column does (a
    // column standing exactly on a frame weighs its other taps 0).
    constexpr int64_t length = 50;
    constexpr int32_t width = 203;
    SincTaps taps;
    taps.prepare(length, width);
    std::vector<double> samples(size_t(length) + kSincTaps + SincTaps::kReadPast);
    std::vector<double> sums(static_cast<size_t>(width));
    // The frame runs kSincTaps/2 past each end of the document; adding kSincTaps/2 below maps the
    // first of these frames to index 0.
    for (int64_t frame = -kSincTaps / 2; frame < length + kSincTaps / 2; ++frame) {
        std::fill(samples.begin(), samples.end(), 0.0);
        samples[size_t(frame + kSincTaps / 2)] = 1000;
        for (SincPath path : {SincPath::Plain, SincTaps::widestPath()}) {
            taps.sums(samples.data(), path, sums.data());
            for (int32_t i = 0; i < width; ++i) {
                const int64_t first = taps.firstFrame(i);
                const bool inside = frame >= first && frame < first + kSincTaps;
                // This is the column's position in frames. For example, column 4 gives -0.5 + 4 *
                // 50 / 203 ≈ 0.485, which is not on a frame.
                const double t = -0.5 + double(i) * double(length) / width;
                const bool onFrame = t == std::floor(t);
                // A column outside the impulse's reach must sum to exactly 0. A column inside it
                // must be nonzero, unless it stands on a frame, where the other taps weigh 0.
                if (!inside || !onFrame) {
                    ASSERT_EQ(inside, sums[size_t(i)] != 0.0)
                        << nameOf(path) << " frame " << frame << " column " << i;
                }
            }
        }
    }
}

TEST(SincSpans, TheAvxRunsMatchThePlainRuns) {
    // The plain path has nothing to be compared with when AVX is not available.
    if (SincTaps::widestPath() != SincPath::Avx) GTEST_SKIP() << "no AVX here";
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Values at the edges of the rounding, the 24-bit range and the rows' steps of 256.
    const std::vector<double> edges = {0.0,
                                       -0.0,
                                       0.5,
                                       -0.5,
                                       1.5,
                                       -1.5,
                                       0.49999999999999994,
                                       -0.49999999999999994,
                                       255.5,
                                       256.0,
                                       -256.0,
                                       -256.5,
                                       -255.5,
                                       8388606.5,
                                       8388607.4,
                                       8388607.5,
                                       1e300,
                                       -8388607.5,
                                       -8388608.4,
                                       -8388608.5,
                                       -1e300,
                                       inf,
                                       -inf,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       32767.0,
                                       -32768.0};
    std::mt19937 rng(7);
    // The row counts run from one row up to two million, to reach both the small lanes and the
    // 24-bit edges listed above.
    for (int32_t n : {1, 2, 45, 90, 1001, 2000000}) {
        // The amplitude is the lane's 0.45 share, as the view uses. For n = 1 or 2 it truncates to
        // 0; for 2000000 it is 900000.
        const int64_t amplitude = int64_t(0.45 * n);
        for (int32_t width : {1, 2, 3, 4, 5, 7, 8, 9, 64, 803}) {
            SCOPED_TRACE(::testing::Message() << "lane of " << n << " rows, " << width << " columns");
            std::vector<double> sums(static_cast<size_t>(width));
            for (double& s : sums) {
                const uint32_t r = rng();
                // A third of the sums come from the edge list, indexed by r / 3. A third are whole
                // or half values within ±40000. The rest are random 32-bit integers scaled by
                // 2^-8.
                s = r % 3 == 0   ? edges[r / 3 % edges.size()]
                    : r % 3 == 1 ? double(int32_t(rng() % 80000) - 40000) + 0.5 * (rng() % 3)
                                 : std::ldexp(double(int32_t(rng())), -8);
            }
            std::vector<int32_t> plainTops(static_cast<size_t>(width)),
                plainBottoms(static_cast<size_t>(width));
            // Prefilled with 5 so an output the AVX path leaves unwritten shows as a mismatch,
            // unless the plain row is also 5.
            std::vector<int32_t> tops(size_t(width), 5), bottoms(size_t(width), 5);
            sincSpans(sums.data(), width, n, amplitude, SincPath::Plain, plainTops.data(),
                      plainBottoms.data());
            sincSpans(sums.data(), width, n, amplitude, SincPath::Avx, tops.data(), bottoms.data());
            for (int32_t i = 0; i < width; ++i) {
                ASSERT_EQ(tops[size_t(i)], plainTops[size_t(i)])
                    << "column " << i << " sum " << sums[size_t(i)];
                ASSERT_EQ(bottoms[size_t(i)], plainBottoms[size_t(i)])
                    << "column " << i << " sum " << sums[size_t(i)];
            }
        }
    }
}

}  // namespace
}  // namespace yx::editor
