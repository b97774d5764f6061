// The sound side of a frame: the slice from the ring, levels, shaping and the spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "visualiser/core/analysis.h"
#include "visualiser/tests/ring_fixture.h"

namespace yx::vis {
namespace {

using testing::FakeRing;
using testing::kRingBytes;

// Curve 0 is linear, 16 per step above the middle 2048: k = 100 gives 1600. Curve 7 switches
// formula at k = 576: k = 575 gives 368 * 575 / 9 = 23511 and k = 576 gives 2 * (270848 / 23) =
// 23552. Entry 2047 - k is the negated entry 2048 + k, so the table is odd around its middle.
TEST(ShapingTable, CurvesFollowTheirTwoFormulasAndTheNegativeHalfMirrors) {
    ShapingTable t;
    t.build();
    for (int k : {0, 1, 100, 575, 576, 577, 1023, 2047}) {
        EXPECT_EQ(t.at(2048 + k, 0), 16 * k) << k;
        const int32_t curve7 = k < 576 ? 368 * k / 9 : 2 * ((229376 + 72 * k) / 23);
        EXPECT_EQ(t.at(2048 + k, 7), curve7) << k;
        for (int curve = 0; curve < kShapingCurves; ++curve) EXPECT_EQ(t.at(2047 - k, curve), -t.at(2048 + k, curve)) << k;
    }
    // Each curve rises to about 32760 and both formulas meet at the knee.
    for (int curve = 1; curve < kShapingCurves; ++curve) {
        // The knee moves down 64 per curve: curve 7 has it at 1024 - 448 = 576, the same k where
        // curve 7's formula changes above.
        const int knee = 1024 - 64 * curve;
        // At the top entry every curve lies within 40 of 32760, and the entries on both sides of
        // the knee within 64 of each other.
        EXPECT_NEAR(t.at(2048 + 2047, curve), 32760, 40) << curve;
        EXPECT_NEAR(t.at(2048 + knee - 1, curve), t.at(2048 + knee, curve), 64) << curve;
    }
}

TEST(FftTables, GaussianWindowLiesInBitReversedOrder) {
    FftTables t;
    t.build();
    // The window is stored at bit-reversed positions: its ends (samples 0 and 1023) are 15 and its
    // middle (511 and 512) 8191.
    EXPECT_EQ(t.window[size_t(bitReversed(0))], 15);
    EXPECT_EQ(t.window[size_t(bitReversed(511))], 8191);
    EXPECT_EQ(t.window[size_t(bitReversed(1023))], 15);
    EXPECT_EQ(t.window[size_t(bitReversed(512))], 8191);
}

TEST(Transform, MatchesAPlainDftAndABinAlignedSinePeaksAtItsBin) {
    SoundAnalysis a;
    a.setUp(64, 48);
    const int bin = 37;
    std::vector<double> x(kFftLength);
    for (int n = 0; n < kFftLength; ++n) x[size_t(n)] = 3000.0 * std::sin(2.0 * M_PI * bin * n / kFftLength) + 50.0 * std::cos(0.7 * n);
    for (int k = 0; k < kFftLength; ++k) a.fftBuffer[size_t(k)] = {x[size_t(bitReversed(k))], 0.0};
    std::vector<std::complex<double>> in(a.fftBuffer.begin(), a.fftBuffer.end());
    transform(in.data(), a.fft);
    for (int f : {0, 1, bin, 500, 1023}) {
        std::complex<double> want;
        for (int n = 0; n < kFftLength; ++n) want += x[size_t(n)] * std::polar(1.0, -2.0 * M_PI * f * n / kFftLength);
        // The tolerance scales with the amplitude times the length, the size the sums can reach.
        EXPECT_NEAR(in[size_t(f)].real(), want.real(), 1e-6 * 3000 * kFftLength) << f;
        EXPECT_NEAR(in[size_t(f)].imag(), want.imag(), 1e-6 * 3000 * kFftLength) << f;
    }
    a.computeSpectrum();
    // The peak is searched only in the lower half of the spectrum.
    const auto peak = std::max_element(a.spectrum.begin(), a.spectrum.begin() + kFftLength / 2) - a.spectrum.begin();
    // Bin i is paired with bin 1023 - i, the mirror of bin i + 1: the peak shows at the
    // sine's bin and the one below it.
    EXPECT_TRUE(peak == bin || peak == bin - 1) << peak;
    EXPECT_EQ(a.spectrum[size_t(bin)], a.spectrum[size_t(peak)]);
    // Ten bins away the spectrum must lie more than 1024 below the peak.
    EXPECT_GT(a.spectrum[size_t(bin)], a.spectrum[size_t(bin + 10)] + 1024);
}

TEST(Levels, MeanOfAThousandAndSilence) {
    std::vector<int16_t> wave(320, 1000);
    for (size_t i = 0; i < wave.size(); i += 2) wave[i] = -1000;
    // Alternating -1000 and 1000 have a mean magnitude of 1000, which gives level 4197; all zeros
    // give kSilenceLevel, and a single 1 among 320 values (mean below 1) gives the same.
    EXPECT_EQ(SoundAnalysis::levelOf(wave.data(), 320), 4197);
    std::vector<int16_t> silence(320, 0);
    EXPECT_EQ(SoundAnalysis::levelOf(silence.data(), 320), kSilenceLevel);
    silence[0] = 1;  // a mean below 1 counts as 1
    EXPECT_EQ(SoundAnalysis::levelOf(silence.data(), 320), kSilenceLevel);
}

// The history holds about two seconds of frames within 1..1000: 25 fps gives 50, 600 fps would
// give 1200 and is cut to 1000, 0.2 fps gives 0.4 and is raised to 1.
TEST(Levels, HistoryFollowsTheFrameRateWithinItsBoundsAndBeatsAgainstTheAverage) {
    struct Case {
        double frameRate;
        int history;
    } cases[] = {{600.0, 1000}, {0.2, 1}, {25.0, 50}, {1000.0, 1000}};
    for (const Case& c : cases) {
        SoundAnalysis a;
        a.setUp(32, 16);
        a.frameRate = c.frameRate;
        a.measureLevels();
        EXPECT_EQ(a.historyLength, c.history) << c.frameRate;
    }
    SoundAnalysis a;
    a.setUp(32, 16);
    // The history starts at 0, so with silence the average climbs a quarter of kSilenceLevel per
    // frame and reaches it after four frames.
    a.frameRate = 2.0;  // history of 4, cleared to 0 at set-up
    a.measureLevels();
    EXPECT_EQ(a.averageLevel, kSilenceLevel / 4);
    a.measureLevels();
    a.measureLevels();
    a.measureLevels();
    EXPECT_EQ(a.averageLevel, kSilenceLevel);
    // A loud frame after a quiet history lifts the level above the average, which counts as a
    // beat.
    std::fill(a.leftWave.begin(), a.leftWave.end(), int16_t(8000));
    a.measureLevels();
    EXPECT_TRUE(a.beat);
    EXPECT_GT(a.averageLevel, kSilenceLevel);
}

// The first call has no earlier time and keeps the starting 25; 40 ms then gives 25 fps, a zero
// step counts as 1 ms (1000 fps) and 20 ms gives 50.
TEST(Levels, FrameRateIsMeasuredBetweenFramesAndAZeroStepStaysFinite) {
    SoundAnalysis a;
    a.setUp(8, 8);
    a.measureFrameRate(1000);
    EXPECT_EQ(a.frameRate, 25.0);
    a.measureFrameRate(1040);
    EXPECT_EQ(a.frameRate, 25.0);
    a.measureFrameRate(1040);
    EXPECT_EQ(a.frameRate, 1000.0);
    a.measureFrameRate(1060);
    EXPECT_EQ(a.frameRate, 50.0);
}

TEST(Shaping, TheAverageLevelChoosesTheCurveAndTheHeightScalesIt) {
    SoundAnalysis a;
    a.setUp(4, 100);
    // Each sample divided by 16 picks its table entry: 4096 gives 2048 + 256 and -4096 the
    // mirrored 2047 - 255.
    a.leftWave = {4096, -4096, 0, 32767};  // groups 2048 + 256, 2047 - 255, 2048, 4095
    a.rightWave = {0, 0, 0, 0};
    struct Case {
        int32_t average;
        bool shapingOn;
        int curve;
    } cases[] = {{3000, true, 0}, {2048, true, 0}, {0, true, 7}, {2047, true, 0}, {-11000, true, 2}, {0, false, 0}};
    for (const Case& c : cases) {
        a.averageLevel = c.average;
        a.shapingOn = c.shapingOn;
        a.shapeWaves();
        // The shaped value is the table entry scaled by the height (100) and shifted down 16 bits.
        EXPECT_EQ(a.leftShaped[0], (ShapingTable::positive(256, c.curve) * 100) >> 16) << c.average;
        EXPECT_EQ(a.leftShaped[1], (-ShapingTable::positive(255, c.curve) * 100) >> 16) << c.average;
        EXPECT_EQ(a.leftShaped[2], 0) << c.average;
        EXPECT_EQ(a.leftShaped[3], (ShapingTable::positive(2047, c.curve) * 100) >> 16) << c.average;
    }
}

// Index of the rising zero crossing of a slice nearest to its middle, or -1.
int risingCrossing(const std::vector<int16_t>& w) {
    // A rising crossing is a negative value followed by a non-negative one; of two equally near
    // the middle the earlier one is kept, as the test is strict.
    int best = -1;
    const int middle = int(w.size() / 2);
    for (size_t j = 1; j < w.size(); ++j)
        if (w[j - 1] < 0 && w[j] >= 0 && (best < 0 || std::abs(int(j) - middle) < std::abs(best - middle))) best = int(j);
    return best;
}

TEST(SoundInput, ASteadySineSlicesAtOnePhaseWhereverThePlayPositionIs) {
    FakeRing ring;
    ring.fillSine(120.0, 9000.0);  // 294 whole periods in the ring
    SoundAnalysis a;
    a.setUp(320, 200);
    std::vector<int> crossings;
    // Positions include 0, ones near the ring's end and negative ones, which readSlice must wrap
    // into the ring.
    for (int32_t pos : {0, 4, 400, 4444, 70000, 141116, -1800, -4, 99996}) {
        ring.setPosition(pos);
        a.readSlice(ring.data(), ring.bytes());
        const int c = risingCrossing(a.leftWave);
        ASSERT_GE(c, 0) << pos;
        crossings.push_back(c);
        // The slice is centred on the crossing (c = width values = width / 2 frames).
        EXPECT_NEAR(c, 160, 1) << pos;
    }
    const auto [lo, hi] = std::minmax_element(crossings.begin(), crossings.end());
    // All crossings lie within one value of each other, so the slice's phase does not depend on
    // the play position.
    EXPECT_LE(*hi - *lo, 1);
}

TEST(SoundInput, AConstantPositiveSignalGivesUpTheSearch) {
    FakeRing ring;
    // The left channel never goes negative, so no rising crossing exists and readSlice must give
    // up the search.
    for (int32_t f = 0; f < ring.frames(); ++f) ring.setFrame(f, int16_t(1 + f % 30000), 5);
    SoundAnalysis a;
    a.setUp(320, 200);
    // The slice starts c values before (p + c): at the play position itself.
    for (int32_t frame : {0, 1000, 35000}) {
        // Positions are in bytes, four per stereo frame of two 16-bit values.
        ring.setPosition(frame * 4);
        a.readSlice(ring.data(), ring.bytes());
        EXPECT_EQ(a.leftWave[0], int16_t(1 + frame % 30000)) << frame;
        // The slice wraps past the ring's end: frame + 319 is taken modulo the ring's frame count.
        EXPECT_EQ(a.leftWave[319], int16_t(1 + (frame + 319) % ring.frames() % 30000)) << frame;
    }
}

TEST(SoundInput, PositionsAtTheEdgesStayInsideTheRing) {
    FakeRing ring;
    for (int32_t f = 0; f < ring.frames(); ++f) ring.setFrame(f, int16_t(1 + f % 30000), int16_t(f % 7));
    SoundAnalysis a;
    a.setUp(320, 200);
    // Every left value written is at least 1, so a 0 in the slice would be a value that did not
    // come from the ring; the extremes of int32 are included.
    for (int32_t pos : {0, 141119, -1800, 141118, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        ring.setPosition(pos);
        a.readSlice(ring.data(), ring.bytes());
        for (int16_t v : a.leftWave) ASSERT_GT(v, 0) << pos;  // every value came from the ring
    }
}

TEST(SoundInput, NoRingOrAnUnusableOneClearsWavesAndTransformInput) {
    FakeRing good;
    good.fillSine(100.0, 5000.0);
    struct Case {
        const char* name;
        int32_t bytes;
        int offset;
    } cases[] = {{"null", 0, -1}, {"size 0", 0, 0}, {"size 100", 100, 0}, {"odd size", kRingBytes - 1, 0},
                 {"half frames", kRingBytes - 2, 0}, {"under 1024 + width frames", (1024 + 319) * 4, 0},
                 {"misaligned", kRingBytes - 8, 2}, {"negative", -4, 0}};
    for (const Case& c : cases) {
        SoundAnalysis a;
        a.setUp(320, 200);
        // A real slice is read first, so the case below must clear values that were there.
        a.readSlice(good.data(), good.bytes());
        ASSERT_NE(std::count(a.leftWave.begin(), a.leftWave.end(), int16_t(0)), 320);
        // Eight spare bytes let the misaligned case start two bytes in and still stay inside the
        // buffer.
        FakeRing small(std::max(c.bytes, 0) + 8);
        small.fillSine(10.0, 5000.0);
        a.readSlice(c.offset < 0 ? nullptr : small.data() + c.offset, c.bytes);
        EXPECT_EQ(std::count(a.leftWave.begin(), a.leftWave.end(), int16_t(0)), 320) << c.name;
        EXPECT_EQ(std::count(a.rightWave.begin(), a.rightWave.end(), int16_t(0)), 320) << c.name;
        for (const auto& z : a.fftBuffer) ASSERT_EQ(z, std::complex<double>{}) << c.name;
    }
    // A ring of exactly 1024 + width frames is used.
    FakeRing exact((1024 + 320) * 4);
    exact.fillSine(64.0, 5000.0);
    SoundAnalysis a;
    a.setUp(320, 200);
    a.readSlice(exact.data(), exact.bytes());
    EXPECT_LT(std::count(a.leftWave.begin(), a.leftWave.end(), int16_t(0)), 320);
}

TEST(SoundInput, TransformInputIsTheWindowedMonoOfTheSlice) {
    FakeRing ring;
    // Each transform input value is the mono mean of the frame times the window entry, divided by
    // 8192 in integer arithmetic.
    for (int32_t f = 0; f < ring.frames(); ++f) ring.setFrame(f, 3001, 1000);  // mono (3001 + 1000) / 2 = 2000
    ring.setPosition(800);
    SoundAnalysis a;
    a.setUp(64, 32);
    a.readSlice(ring.data(), ring.bytes());
    for (int k = 0; k < kFftLength; ++k)
        ASSERT_EQ(a.fftBuffer[size_t(k)].real(), double(2000 * a.fft.window[size_t(k)] / 8192)) << k;
}

}  // namespace
}  // namespace yx::vis
