/*
 * Tests for the effect kernels: the sample shaper, the effect chain's stages one at a time, the
 * grain pitch shifter and the pad mixer. EffectCoefficients switches the chain's stages on and
 * sets them, and EffectChainState carries every stage's history from one EffectChain call to the
 * next. That shared state is why a run split into blocks, with the line position moved on by each
 * block's start, must match one pass. A GrainShifter gets its parameters from computeGrainParams,
 * is primed, has its outputRate set, and then runs; its output pointer and count can be moved
 * between runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/effects/effect_kernels.h"

namespace yx::engine {
namespace {

// Runs the chain over `in` one call, returns the output.
std::vector<int16_t> runChain(const EffectCoefficients& c, EffectChainState& s, const std::vector<int16_t>& in,
                              int64_t linePos = 0, bool stretch = false) {
    // The output is sized like the input; EffectChain fills [begin, end) and reads one input per
    // output, so `s` moves on and a second call continues the stream.
    std::vector<int16_t> out(in.size());
    EffectChain(c, s, out.data(), out.data() + out.size(), linePos, in.data(), stretch);
    return out;
}

TEST(XorShaper, EntriesAreTheXorAsSigned16) {
    struct Case { int32_t x, want; };
    // The cases cover zero, the two ends of the 16-bit range, and the value zero maps to, which
    // maps back to zero.
    for (auto t : {Case{0, 14384}, Case{-1, -14385}, Case{32767, 18383}, Case{-32768, -18384}, Case{14384, 0}})
        EXPECT_EQ(XorShaper(t.x), t.want) << t.x;
}

TEST(EffectChain, SilenceThroughTheFullShaperSettlesAtTheXorOfZero) {
    EffectCoefficients c;
    c.DistortionOn = 1;  // also switches the slew limiter on
    c.ShaperMix = 4096;
    EffectChainState s(100);
    auto out = runChain(c, s, std::vector<int16_t>(64, 0));
    // The first step from silence is capped at 512, and the cap doubles each sample: 512, 1536,
    // 3584, 7680, then the target is reached; index 8 on leaves a margin.
    EXPECT_EQ(out[0], 512);  // the slew limiter ramps up first
    for (size_t i = 8; i < out.size(); ++i) ASSERT_EQ(out[i], 14384) << i;
}

TEST(EffectChain, UnitBoxPassesTheFilterInputUnchanged) {
    EffectCoefficients c;
    c.FilterOn = 1;
    c.BoxLength = 1;
    c.BoxGain = 16384;
    c.FilterDry = 8192;  // work = w
    EffectChainState s(100);
    std::vector<int16_t> in(300);
    for (size_t i = 0; i < in.size(); ++i) in[i] = int16_t((i * 7919) % 60000 - 30000);
    // A length-1 box with gain 16384 and a dry mix of 8192 reproduce all 300 inputs, including
    // both ends of the range.
    EXPECT_EQ(runChain(c, s, in), in);
    // With only the wet band-pass and no feedback, y = w - w[n-2].
    c.FilterDry = 0;
    c.FilterWet = 8192;  // >= 135: the slew limiter runs, so keep the steps small
    EffectChainState s2(100);
    // A huge limit makes the limiter a no-op, so the output shows the filter alone.
    s2.slewLimit = 1 << 20;
    std::vector<int16_t> small = {100, 200, 300, 250, -50, 0};
    auto out = runChain(c, s2, small);
    // Traced with y = w - w[n-2] from zero history: 100, 200, 300-100, 250-200, -50-300, 0-250.
    const std::vector<int16_t> want = {100, 200, 200, 50, -350, -250};
    EXPECT_EQ(out, want);
}

TEST(EffectChain, BandPassHistoryIsClampedTo230000) {
    EffectCoefficients c;
    c.FilterOn = 1;
    c.BoxLength = 1;
    c.BoxGain = 16384;
    c.ResCoefA = 8150;  // unstable on purpose
    c.ResCoefB = -3000;
    c.FilterWet = 8192;
    EffectChainState s(100);
    int32_t peak = 0;
    std::vector<int16_t> in(1, 30000);
    for (int i = 0; i < 400; ++i) {
        runChain(c, s, in);
        // The peak is taken over both history taps after every one-sample call, while the input
        // alternates sign to keep the unstable filter growing.
        peak = std::max({peak, std::abs(s.y1), std::abs(s.y2)});
        in[0] = int16_t(i % 2 ? 30000 : -30000);
    }
    EXPECT_EQ(peak, 230000);
}

TEST(EffectChain, SlewLimiterRampsDoublesAndDecaysOncePerSample) {
    EffectCoefficients c;
    c.DistortionOn = 1;  // limiter on; no shaper mix, no drive
    EffectChainState s(100);
    std::vector<int32_t> outs, limits;
    for (int i = 0; i < 20; ++i) {
        outs.push_back(runChain(c, s, {30000})[0]);
        limits.push_back(s.slewLimit);
    }
    // Each output adds the current limit to the last output (0+512, +1024, +2048, +4096, +8192);
    // the sixth step of 14128 fits under 16384, so 30000 is reached.
    const std::vector<int32_t> wantOut = {512, 1536, 3584, 7680, 15872, 30000, 30000};
    EXPECT_EQ(std::vector<int32_t>(outs.begin(), outs.begin() + 7), wantOut);
    // While the step is capped the limit doubles; once the target is reached it loses a quarter,
    // as limit - (limit >> 2), so 2187 gives 1641, and it holds at 390.
    const std::vector<int32_t> wantLimit = {1024, 2048, 4096, 8192, 16384, 12288, 9216, 6912, 5184, 3888,
                                            2916, 2187, 1641, 1231, 924, 693, 520, 390, 390, 390};
    EXPECT_EQ(limits, wantLimit);
    // Doubling stops once the limit is 20000 or more.
    EffectChainState big(100);
    big.slewLimit = 20000;
    // The step from 0 to 32767 is capped at 20000, and at 20000 the limit is not doubled.
    EXPECT_EQ(runChain(c, big, {32767})[0], 20000);
    EXPECT_EQ(big.slewLimit, 20000);
    // Going down, the step of 20000 from 20000 lands on 0, and a capped step leaves the limit
    // unchanged.
    EXPECT_EQ(runChain(c, big, {-32767})[0], 0);
    EXPECT_EQ(big.slewLimit, 20000);
}

TEST(EffectChain, VolumeClipsBeforeTheGainAndTheOutputClipsAt32767) {
    // An echo with a level of 20 lifts the second sample to 20 x the first, past the clip.
    EffectCoefficients c;
    c.EchoOn = 1;
    c.EchoDelay = 1;
    c.EchoLevel = 20 * 1024;
    c.VolumeOn = 1;
    c.OutputGain = 64;
    struct Case { int16_t in; int32_t gain; int16_t want; };
    // In the 1000 case the gain scales by gain/1024: 20 x 1000 x 64 >> 10 = 1250. In the ±30000
    // cases the value is clipped before the gain, so it lands below 32767. The last two cases
    // reach the output clip at ±32767.
    for (auto t : {Case{30000, 64, 32499}, Case{-30000, 64, -32499}, Case{1000, 64, 1250}, Case{-30000, 4096, -32767},
                   Case{20000, 1024, 32767}}) {
        c.OutputGain = t.gain;
        EffectChainState s(100);
        s.slewLimit = 1 << 20;  // keep the limiter out of the way
        // The second input is 0, so sample 1 holds only the echo of the first.
        EXPECT_EQ(runChain(c, s, {t.in, 0})[1], t.want) << t.in;
    }
}

TEST(EffectChain, OverdriveStepIsCappedAboveOnly) {
    EffectCoefficients c;
    c.DistortionOn = 1;
    c.DriveAmount = 860;
    c.DriveGain = 8192;  // unity: output = previous input + e
    struct Case { int16_t step; int16_t want; };
    // e = ((((d * 860) >> 4) + 256) * d) >> 8, at most 9999, no lower bound.
    for (auto t : {Case{1000, 9999}, Case{-1000, 9999}, Case{-2, -2}, Case{10, 30}, Case{-5, 0}, Case{-100, 1999}}) {
        EffectChainState s(100);
        s.slewLimit = 100000;  // keep the limiter out of the way
        // The first call stores 0 as the previous input, so the second call's output is 0 + e.
        runChain(c, s, {0});
        EXPECT_EQ(runChain(c, s, {t.step})[0], t.want) << t.step;
    }
}

TEST(EffectChain, StretchModeCopiesTheInput) {
    EffectCoefficients c;
    c.FilterOn = c.EchoOn = c.DistortionOn = c.VolumeOn = c.RobotOn = 1;
    c.ShaperMix = 4096;
    EffectChainState s(100);
    std::vector<int16_t> in = {1, -2, 3, 32767, -32768};
    // With stretch set, every stage is bypassed, even with all of them switched on.
    EXPECT_EQ(runChain(c, s, in, 0, true), in);
    std::vector<int16_t> none;
    // An empty range writes nothing and returns an empty vector.
    EXPECT_TRUE(runChain(c, s, none).empty());
}

TEST(EffectChain, EchoRepeatsAfterItsDelayOnTheLinePosition) {
    EffectCoefficients c;
    c.EchoOn = 1;
    c.EchoDelay = 10;
    c.EchoLevel = 1024;
    c.EchoFeedback = 512;
    EffectChainState s(50);
    s.slewLimit = 1 << 20;
    std::vector<int16_t> in(40, 0);
    in[0] = 1000;
    // The line holds 50 positions, so starting at 45 the echo writes wrap after five samples.
    auto out = runChain(c, s, in, 45);  // wraps the line end
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[10], 1000);
    EXPECT_EQ(out[20], 500);
    EXPECT_EQ(out[30], 250);
    // Level 1024 repeats at full level and feedback 512 halves each repeat, so the sum is
    // 1000+1000+500+250; a fourth repeat would fall at 40, past the end.
    EXPECT_EQ(std::accumulate(out.begin(), out.end(), 0), 2750);
}

TEST(EffectChain, BlockwiseEqualsOnePassWithEveryStageOn) {
    EffectCoefficients c;
    c.FilterOn = c.EchoOn = c.DistortionOn = c.VolumeOn = c.RobotOn = 1;
    c.ShaperMix = 471; c.BoxLength = 7; c.BoxGain = 16384 / 7 + 3; c.ResCoefA = 7600; c.ResCoefB = -3900;
    c.FilterDry = 2000; c.FilterWet = 400; c.RobotDelay = 300; c.RobotFeedback = 700; c.RobotLevel = 400;
    c.DriveAmount = 200; c.DriveGain = 4000; c.EchoDelay = 900; c.EchoFeedback = 600; c.EchoLevel = 500;
    c.OutputGain = 2000;
    std::vector<int16_t> in(6000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = int16_t(12000 * std::sin(double(i) * 0.05) + (i % 13) * 300);
    EffectChainState whole(2000), parts(2000);
    const auto want = runChain(c, whole, in, 1500);
    std::vector<int16_t> got(in.size());
    // 6000 is not a multiple of 777, so the last block is 561 samples, which also tests a short
    // block.
    for (size_t at = 0; at < in.size(); at += 777) {
        const size_t n = std::min<size_t>(777, in.size() - at);
        EffectChain(c, parts, got.data() + at, got.data() + at + n, 1500 + int64_t(at), in.data() + at, false);
    }
    EXPECT_EQ(got, want);
    // reset() must put the limiter back at its start value and zero the echo line.
    whole.reset();
    EXPECT_EQ(whole.slewLimit, kSlewStart);
    EXPECT_EQ(std::accumulate(whole.echoLine.begin(), whole.echoLine.end(), 0LL), 0);
}

TEST(EffectChainState, BoxSumIsTheLastCellsBeforeTheWritePosition) {
    EffectChainState s(10);
    for (int i = 0; i < kBoxRingCells - 1; ++i) s.box[size_t(i)] = i;
    s.boxWrite = 3;  // cells 2, 1, 0, 1513, 1512 ...
    // The sum walks back from boxWrite - 1 and wraps round the ring.
    s.recomputeBoxSum(5);
    EXPECT_EQ(s.boxSum, 2 + 1 + 0 + 1513 + 1512);
}

TEST(GrainWindow, GaussianWithMirroredHalves) {
    const auto& w = GrainWindow();
    struct Case { size_t i; int32_t want; };
    for (auto t : {Case{0, 15}, Case{23624, 8191}, Case{23625, 8191}, Case{47249, 15}}) EXPECT_EQ(w[t.i], t.want) << t.i;
    // The window is symmetric: entry i equals entry 47249 - i for all 47250 entries.
    for (size_t i = 0; i < w.size(); ++i) ASSERT_EQ(w[i], w[47249 - i]);
}

TEST(GrainParams, FromThePitchFactor) {
    struct Case { int32_t f; bool stretch; GrainParams want; };
    // interval = startStep x f >> 14 (883 x 32768 >> 14 = 1766, and 1953 x 8192 >> 14 = 976).
    // Stretch keeps the steps but sets the output rate to 16384.
    for (auto t : {Case{16384, false, {1395, 1395, 2200, 16384}}, Case{32768, false, {883, 1766, 1600, 32768}},
                   Case{8192, false, {1953, 976, 2800, 8192}}, Case{32768, true, {883, 1766, 1600, 16384}}}) {
        const auto p = computeGrainParams(t.f, t.stretch);
        EXPECT_EQ(p.startStep, t.want.startStep) << t.f;
        EXPECT_EQ(p.interval, t.want.interval) << t.f;
        EXPECT_EQ(p.phaseIncrement, t.want.phaseIncrement) << t.f;
        EXPECT_EQ(p.outputRate, t.want.outputRate) << t.f;
    }
    // A factor that would divide by zero counts as 1.
    EXPECT_GT(computeGrainParams(-16384, false).phaseIncrement, 0);
}

// Mean absolute level over [from, to).
double level(const std::vector<int16_t>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::abs(v[i]);
    // The caller must pass to > from, or this divides by zero.
    return sum / double(to - from);
}

TEST(GrainShifter, PrimingStartsInSteadyState) {
    const std::vector<int16_t> src(20000, 8000);
    for (int32_t pitch : {16384, 32768, 8192}) {
        std::vector<int16_t> primed(8000), cold(8000);
        GrainShifter g;
        g.setParams(computeGrainParams(pitch, false));
        ASSERT_TRUE(PrimeGrainShifter(g, src.data(), primed.data(), int32_t(src.size()), int32_t(primed.size())));
        // The output rate is set after priming, as PrimeGrainShifter is not shown to set it.
        g.outputRate = pitch;
        RunGrainShifter(g);
        const double later = level(primed, 4000, 8000);
        ASSERT_GT(later, 1000);
        // Each of the first 1000 primed samples must be within 5% of the level measured over
        // samples 4000 to 8000.
        for (size_t i = 0; i < 1000; ++i) ASSERT_NEAR(std::abs(primed[i]), later, later * 0.05) << pitch << " @" << i;

        // This shifter is wired by hand without priming, so its opening level must fall short of
        // the steady one.
        GrainShifter c;  // not primed: the first grain fades in
        c.setParams(computeGrainParams(pitch, false));
        c.source = src.data();
        c.sourceLength = int32_t(src.size());
        c.window = GrainWindow().data();
        c.output = cold.data();
        c.count = int32_t(cold.size());
        RunGrainShifter(c);
        EXPECT_LT(level(cold, 0, 1000), later * 0.95) << pitch;
    }
}

TEST(GrainShifter, EmptySourceGivesSilence) {
    std::vector<int16_t> out(500, 123);
    GrainShifter g;
    PrimeGrainShifter(g, nullptr, out.data(), 0, int32_t(out.size()));
    RunGrainShifter(g);
    // Every prefilled 123 is overwritten, so an empty source still writes its whole count.
    EXPECT_EQ(out, std::vector<int16_t>(500, 0));
    const std::vector<int16_t> one = {5000};  // a one-sample source wraps in place
    PrimeGrainShifter(g, one.data(), out.data(), 1, int32_t(out.size()));
    RunGrainShifter(g);
    EXPECT_NE(out.back(), 0);
}

TEST(GrainShifter, BlockwiseEqualsOneRun) {
    std::vector<int16_t> src(30000);
    for (size_t i = 0; i < src.size(); ++i) src[i] = int16_t(10000 * std::sin(double(i) * 2 * M_PI / 100));
    for (int32_t pitch : {16384, 32768, 8192, 20000}) {
        std::vector<int16_t> a(9000), b(9000);
        GrainShifter g1, g2;
        g1.setParams(computeGrainParams(pitch, false));
        g2.setParams(computeGrainParams(pitch, false));
        PrimeGrainShifter(g1, src.data(), a.data(), int32_t(src.size()), 9000);
        g1.outputRate = pitch;
        RunGrainShifter(g1);
        // Priming with a count of 0 writes nothing; each run then gets the next 1000-sample block.
        PrimeGrainShifter(g2, src.data(), b.data(), int32_t(src.size()), 0);
        g2.outputRate = pitch;
        for (int at = 0; at < 9000; at += 1000) {
            g2.output = b.data() + at;
            g2.count = 1000;
            RunGrainShifter(g2);
        }
        EXPECT_EQ(a, b) << pitch;
    }
}

TEST(MixPad, PlacementAndFade) {
    const int32_t n = 200;
    const std::vector<int16_t> pad(n, 6400);
    struct Case { int32_t placement; bool fade; bool left, right; int tail; int shift; };
    // Placements 121 to 135 feed both channels, with a 64-frame fade and >> 6; higher placements
    // feed only the right and lower ones only the left, with a 32-frame fade and >> 5.
    for (auto t : {Case{128, true, true, true, 64, 6}, Case{121, false, true, true, 0, 6}, Case{135, true, true, true, 64, 6},
                   Case{136, true, false, true, 32, 5}, Case{255, false, false, true, 0, 5},
                   Case{120, true, true, false, 32, 5}, Case{0, false, true, false, 0, 5}}) {
        std::vector<int16_t> out(size_t(2 * n), 0);
        MixPad(pad.data(), out.data(), n, t.fade, t.placement);
        for (int32_t i = 0; i < n; ++i) {
            int32_t want = 6400;
            // In the fade tail the level falls linearly: for placement 128, frame 136 is 6400 x 63
            // >> 6 = 6300 and frame 199 is 0.
            if (i >= n - t.tail) want = (6400 * (t.tail - 1 - (i - (n - t.tail)))) >> t.shift;
            ASSERT_EQ(out[size_t(2 * i)], t.left ? want : 0) << t.placement << " frame " << i;
            ASSERT_EQ(out[size_t(2 * i + 1)], t.right ? want : 0) << t.placement << " frame " << i;
        }
    }
    // Placement 128 with fade: frames 0..135 at full level.
    std::vector<int16_t> out(size_t(2 * n), 0);
    MixPad(pad.data(), out.data(), n, true, 128);
    EXPECT_EQ(out[2 * 135], 6400);
    EXPECT_EQ(out[2 * 136], 6300);
    EXPECT_EQ(out[2 * 199], 0);
}

TEST(MixPad, ShortPadsAddNothingAndSumsClamp) {
    std::vector<int16_t> pad(127, 1000), out(254, 7);
    // A 127-frame pad is too short, so the buffer keeps its 7s.
    MixPad(pad.data(), out.data(), 127, false, 128);
    EXPECT_EQ(out, std::vector<int16_t>(254, 7));
    std::vector<int16_t> low(128, -30000), buf(256, -30000);
    MixPad(low.data(), buf.data(), 128, false, 128);
    // -30000 + -30000 clamps to -32767, not -32768.
    EXPECT_EQ(buf, std::vector<int16_t>(256, -32767));
    std::vector<int16_t> high(128, 30000), buf2(256, 30000);
    MixPad(high.data(), buf2.data(), 128, false, 140);
    EXPECT_EQ(buf2[1], 32767);
    // Placement 140 feeds only the right channel, so sample 0 keeps its 30000.
    EXPECT_EQ(buf2[0], 30000);
}

}  // namespace
}  // namespace yx::engine
