// The block renderer: tail fade, block representations, write-back and work buffers.
#include <cmath>
#include <limits>

#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/chorus.h"
#include "padfx/echo.h"
#include "padfx/equalizer.h"
#include "padfx/overdrive.h"
#include "padfx/random.h"
#include "padfx/sweep.h"
#include "padfx/tests/beatfx_support.h"

namespace yx::padfx::test {
namespace {

using ChainTest = BeatfxTest;

// The first thread's four draws continue one sequence, and a new thread's first draw repeats 41,
// so the state does not carry between threads.
TEST(RandomGenerator, StartsAtSeedOneInEveryThreadAndContinues) {
    std::vector<int32_t> first, second;
    inFreshThread([&] {
        for (int i = 0; i < 3; ++i) first.push_back(nextRandom());
        second.push_back(nextRandom());
    });
    EXPECT_EQ(first, (std::vector<int32_t>{41, 18467, 6334}));
    EXPECT_EQ(second[0], 26500);
    inFreshThread([&] { EXPECT_EQ(nextRandom(), 41); });
}

// With no stage switched on, 100 samples keep indices 0..67 and only 68..99 are faded.
TEST_F(ChainTest, AllOffOnlyFadesTheLast32Samples) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        const auto in = noise(100);
        auto s = in;
        EXPECT_EQ(DPFX_render(s.data(), 100), 0);
        for (int i = 0; i < 68; ++i) EXPECT_EQ(s[i], in[i]);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(s[68 + i], (31 - i) * in[68 + i] / 32) << i;
        EXPECT_EQ(s[99], 0);
    });
}

// Runs without DPFX_init; all 20 samples lie inside the fade window, e.g. p = 0 gets 19*3200/32 =
// 1900.
TEST_F(ChainTest, ShortBufferIsFadedByDistanceFromTheEnd) {
    auto s = constant(20, 3200);
    EXPECT_EQ(DPFX_render(s.data(), 20), 0);  // works even without initialisation
    for (int p = 0; p < 20; ++p) {
        const int distance = 19 - p;  // 0 for the last sample
        EXPECT_EQ(s[p], distance * 3200 / 32) << p;
    }
}

// Zero and negative counts leave data alone; a null buffer is accepted with count 0 but returns -1
// with a positive count.
TEST_F(ChainTest, NonPositiveCountTouchesNothing) {
    for (int32_t count : {0, -1, -4096}) {
        auto s = noise(64);
        const auto before = s;
        EXPECT_EQ(DPFX_render(s.data(), count), 0);
        EXPECT_EQ(s, before);
    }
    EXPECT_EQ(DPFX_render(nullptr, 0), 0);
    EXPECT_EQ(DPFX_render(nullptr, 10), -1);
}

// Write-back truncates toward zero and clamps to the 16-bit range; NaN ends at -32768.
TEST(WriteBack, FloatValuesSaturateAndTruncate) {
    struct Case {
        float in;
        int16_t out;
    };
    const Case cases[] = {
        {40000.0f, 32767}, {-40000.0f, -32768}, {1.9f, 1}, {-1.9f, -1},
        {std::numeric_limits<float>::quiet_NaN(), -32768}, {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32768}, {32767.9f, 32767}, {-32768.5f, -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToSample(c.in), c.out) << c.in;
}

// The same truncation and clamping, but to the 32-bit range that the integer stages work in.
TEST(WriteBack, FloatToIntegerStageSaturates) {
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<int32_t>::min()},
        {3e9f, std::numeric_limits<int32_t>::max()}, {-3e9f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {-7.9f, -7}, {7.9f, 7}, {65535.5f, 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(truncSaturate(c.in), c.out) << c.in;
}

TEST_F(ChainTest, IntegerStagesAreNotClippedBetweenEachOther) {
    // Overdrive at drive 128 lifts full scale beyond 16 bits; the echo must see that value.
    std::vector<int32_t> driven(101, 0);
    inFreshThread([&] {
        cOverdrive od;
        std::vector<int32_t> x(101, 0);
        x[0] = 32767;
        x[100] = -32768;
        od.process(x.data(), nullptr, driven.data(), nullptr, 101);
    });
    ASSERT_GT(driven[0], 32767);
    ASSERT_LT(driven[100], -32768);
    std::vector<int16_t> s(200, 0);
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        DPFX_Overdrive_SetDrive(0);
        DPFX_Overdrive_SetFilter(1000);
        DPFX_Echo_SetPattern(1);
        DPFX_Echo_SetDelayTime(105840.0f, 1, 1);  // 100 samples
        DPFX_Echo_SetFeedback(0);
        DPFX_Echo_SetFXVolume(1000);
        DPFX_UseOverdrive(1);
        DPFX_UseEcho(1);
        s[0] = 32767;
        s[100] = -32768;
        EXPECT_EQ(DPFX_render(s.data(), 200), 0);
    });
    // The test expects the echo to add driven[0] scaled by 240/255 at sample 100, e.g. 40000 would
    // add 37647.
    const int32_t sum = driven[0] * 240 / 255;
    EXPECT_EQ(s[0], 32767);  // clamped only at write-back
    EXPECT_EQ(s[100], driven[100] + sum);
    // Passes only if the overdrive output reached the echo unclamped, since clamping driven[100]
    // first would pin the sum at -32768.
    EXPECT_GT(s[100], -32768);
}

// 0x10000 has zero low 16 bits, so it counts as off; switching echo off keeps the ring, while
// switching it on again clears it.
TEST_F(ChainTest, SwitchesReadOnlyTheLow16BitsAndEchoSwitchClearsTheRing) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        DPFX_UseEcho(0x10000);
        EXPECT_EQ(enableMask() & kStageEcho, 0);
        DPFX_UseEcho(1);
        EXPECT_EQ(enableMask(), kStageEcho);
        auto s = noise(3000);
        DPFX_render(s.data(), 3000);
        EXPECT_FALSE(echo()->ringIsClear());
        DPFX_UseEcho(0);
        EXPECT_FALSE(echo()->ringIsClear());  // switching off keeps the state
        DPFX_UseEcho(1);
        EXPECT_TRUE(echo()->ringIsClear());
    });
}

// The two runs differ only in a repeated DPFX_UseChorus(1) between blocks; equal output shows that
// this repeated call leaves the chorus state as it was.
TEST_F(ChainTest, ChorusSwitchClearsNothing) {
    auto run = [&](bool switchAgain) {
        std::vector<int16_t> out;
        inFreshThread([&] {
            ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
            DPFX_UseChorus(1);
            DPFX_Chorus_SetVolume(1000);
            DPFX_Chorus_SetSpeed(1000);
            auto a = noise(3000, 7);
            DPFX_render(a.data(), 3000);
            if (switchAgain) DPFX_UseChorus(1);
            out = noise(3000, 8);
            DPFX_render(out.data(), 3000);
        });
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

// Capacity keeps the largest block seen so far, and a 5000-sample block leaves it at 4096; after
// DPFX_releaseMem it is 0, and the next render allocates exactly 10.
TEST_F(ChainTest, WorkBuffersGrowNeverShrinkAndReallocateAfterRelease) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        DPFX_UseOverdrive(1);
        const struct {
            int32_t count;
            size_t capacity;
        } steps[] = {{100, 100}, {50, 100}, {5000, 4096}, {10, 4096}};
        for (const auto& step : steps) {
            auto s = noise(step.count);
            EXPECT_EQ(DPFX_render(s.data(), step.count), 0);
            EXPECT_EQ(workCapacity(), step.capacity) << step.count;
        }
        DPFX_releaseMem();
        EXPECT_EQ(workCapacity(), 0u);
        auto s = noise(10);
        EXPECT_EQ(DPFX_render(s.data(), 10), 0);
        EXPECT_EQ(workCapacity(), 10u);
    });
}

// A limit of 50 is below the 100-sample block, so the render returns -1, leaves the samples
// unprocessed and still applies the tail fade.
TEST_F(ChainTest, FailedBufferAllocationLeavesTheBlockAndStillFades) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        DPFX_UseOverdrive(1);
        DPFX_Overdrive_SetDrive(1000);
        setWorkBufferLimit(50);
        const auto in = noise(100);
        auto s = in;
        EXPECT_EQ(DPFX_render(s.data(), 100), -1);
        EXPECT_EQ(s, faded(in));
        setWorkBufferLimit(0);
    });
}

// Sets every stage's parameters away from neutral and switches the five stages on.
void configureFiveStages() {
    // Band values 200, 270, ... 830.
    for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, 200 + 70 * b);
    DPFX_Overdrive_SetFilter(600);
    DPFX_Overdrive_SetDrive(400);
    DPFX_Echo_SetDelayTimeFader(100);
    DPFX_Echo_SetFeedback(700);
    DPFX_Echo_SetFXVolume(600);
    DPFX_Echo_SetPattern(4);
    DPFX_UseChorus(1);
    DPFX_Chorus_SetVolume(700);
    DPFX_Chorus_SetSpeed(900);
    DPFX_UseSweep(1);
    DPFX_Sweep_SetDepth(800);
    DPFX_Sweep_SetResonance(500);
    DPFX_Sweep_SetSpeed(1000);
    DPFX_UseEqualizer(1);
    DPFX_UseOverdrive(1);
    DPFX_UseEcho(1);
}

// The reference runs the stages in order equaliser, overdrive, echo, chorus, sweep over the whole
// buffer, and the chain's render of the same 10000 samples must match it bit for bit.
TEST_F(ChainTest, LongRenderEqualsEachStageOverTheWholeBuffer) {
    const auto in = drumHit(10000);
    const auto reference = floatReferenceFresh(constantsPath(), in, configureFiveStages, [](std::vector<float>& f) {
        const int32_t n = static_cast<int32_t>(f.size());
        equalizer()->process(f.data(), nullptr, n);
        std::vector<int32_t> v(f.size());
        // Float-to-int32 here truncates toward zero, which is how the reference passes the
        // equaliser output to the integer stages.
        for (int32_t i = 0; i < n; ++i) v[i] = static_cast<int32_t>(f[i]);  // toward zero
        overdrive()->process(v.data(), nullptr, v.data(), nullptr, n);
        echo()->process(v.data(), v.data(), n);
        chorus()->process(v.data(), v.data(), n);
        // int32 to float is exact for magnitudes up to 2^24.
        for (int32_t i = 0; i < n; ++i) f[i] = static_cast<float>(v[i]);
        sweep()->process(f.data(), f.data(), n);
    });
    EXPECT_EQ(renderFresh(constantsPath(), in, configureFiveStages), reference);
}

TEST_F(ChainTest, IntegerBlockReachesTheSweepExactly) {
    // Overdrive then sweep: the integer buffer converts to float without rounding.
    const auto in = noise(3000, 99, 20000);
    auto setup = [] {
        DPFX_Overdrive_SetDrive(300);
        DPFX_UseOverdrive(1);
        DPFX_UseSweep(1);
        DPFX_Sweep_SetDepth(1000);
    };
    const auto reference = floatReferenceFresh(constantsPath(), in, setup, [](std::vector<float>& f) {
        std::vector<int32_t> v(f.size());
        // Exact because every input value is a 16-bit integer held in a float.
        for (size_t i = 0; i < f.size(); ++i) v[i] = static_cast<int32_t>(f[i]);  // exact: 16-bit input
        overdrive()->process(v.data(), nullptr, v.data(), nullptr, static_cast<int32_t>(v.size()));
        for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(v[i]);
        sweep()->process(f.data(), f.data(), static_cast<int32_t>(f.size()));
    });
    EXPECT_EQ(renderFresh(constantsPath(), in, setup), reference);
}

}  // namespace
}  // namespace yx::padfx::test
