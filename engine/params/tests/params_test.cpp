/*
 * Checks the parameter mappings against exact integer results. Track gains are checked both
 * directly and through setEngineParam on fresh engines over a fake platform, along with which
 * tracks an id may reach in each tempo mode. The effect-pad coefficients are checked at both
 * extremes and at two bar lengths.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/engine.h"
#include "engine/params/params.h"
#include "engine/tests/fake_platform.h"

namespace yx::engine {
namespace {

using testing::FakePlatform;

TEST(TrackGain, SliderValueToSixteenSixteen) {
    struct Case { int32_t value, gain; };
    // 24637 lands just above g = 1 and is cubed to 65537; 24636 lands just below and stays linear
    // at 65533.
    for (auto t : {Case{26214, 78945}, Case{32767, 154182}, Case{16384, 43582}, Case{24637, 65537}, Case{24636, 65533},
                   Case{0, 0}}) {
        EXPECT_EQ(trackGainOf(t.value), t.gain) << t.value;
        // A fresh engine for each case, so no gain carries over.
        FakePlatform platform;
        Engine e(platform);
        setEngineParam(e, 60, t.value);
        EXPECT_EQ(e.track(0).gain, t.gain) << t.value;
        EXPECT_EQ(e.param(60), t.value);
    }
}

TEST(TrackGain, OnlyExistingTracksAndValidIds) {
    struct Case { int32_t typeCode; int32_t id; int track; bool set; };
    // 32 tracks normally, 48 in tempo mode 20; ids 100..107 stay gains of tracks 40..47 there.
    for (auto t : {Case{0, 92, 32, false}, Case{220, 92, 32, true}, Case{220, 107, 47, true}, Case{220, 108, 48, false},
                   Case{0, 91, 31, true}, Case{220, 128, 48, false}}) {
        FakePlatform platform;
        Engine e(platform);
        e.typ(t.typeCode);
        ASSERT_EQ(e.init(1, false) & kStatusNoBuffers, 0);
        setEngineParam(e, t.id, 32767);
        // 65536 is the untouched unity gain.
        EXPECT_EQ(e.track(t.track).gain, t.set ? 154182 : 65536) << t.typeCode << " id " << t.id;
        // The raw value is stored even when no gain is set.
        EXPECT_EQ(e.param(t.id), 32767);
        e.end();
    }
    FakePlatform platform;
    Engine e(platform);
    ASSERT_EQ(e.init(1, false) & kStatusNoBuffers, 0);
    // Out-of-range ids, including the most negative int, store nothing and read back 0.
    for (int32_t id : {-1, 299, 100000, -2147483647 - 1}) {
        setEngineParam(e, id, 5);
        EXPECT_EQ(e.param(id), 0);
    }
    // None of those ids touched a gain.
    for (int t = 0; t < kMaxTracks; ++t) EXPECT_EQ(e.track(t).gain, 65536);
    for (int32_t id : {60, -1, 1000}) EXPECT_EQ(getEngineResult(e, id), 0) << id;
    // The normaliser reads 32767 here without being set.
    EXPECT_EQ(e.param(19), 32767);
    e.end();
}

struct Expected {
    int32_t OutputGain, BoxLength, BoxGain, ResCoefB, ResCoefA, FilterDry, FilterWet, EchoDelay, EchoFeedback, EchoLevel,
        RobotDelay, RobotFeedback, RobotLevel, ShaperMix, DriveAmount, DriveGain;
};

void expectCoefficients(const EffectCoefficients& c, const Expected& w, const char* what) {
    EXPECT_EQ(c.OutputGain, w.OutputGain) << what;
    EXPECT_EQ(c.BoxLength, w.BoxLength) << what;
    EXPECT_EQ(c.BoxGain, w.BoxGain) << what;
    EXPECT_EQ(c.ResCoefB, w.ResCoefB) << what;
    EXPECT_EQ(c.ResCoefA, w.ResCoefA) << what;
    EXPECT_EQ(c.FilterDry, w.FilterDry) << what;
    EXPECT_EQ(c.FilterWet, w.FilterWet) << what;
    EXPECT_EQ(c.EchoDelay, w.EchoDelay) << what;
    EXPECT_EQ(c.EchoFeedback, w.EchoFeedback) << what;
    EXPECT_EQ(c.EchoLevel, w.EchoLevel) << what;
    EXPECT_EQ(c.RobotDelay, w.RobotDelay) << what;
    EXPECT_EQ(c.RobotFeedback, w.RobotFeedback) << what;
    EXPECT_EQ(c.RobotLevel, w.RobotLevel) << what;
    EXPECT_EQ(c.ShaperMix, w.ShaperMix) << what;
    EXPECT_EQ(c.DriveAmount, w.DriveAmount) << what;
    EXPECT_EQ(c.DriveGain, w.DriveGain) << what;
    EXPECT_EQ(c.ClipLimit, 519984) << what;
}

TEST(EffectPadMapping, ExtremesAtBothBarLengths) {
    struct Case { const char* what; int32_t value; int32_t bar; Expected want; };
    // Only the echo and robot delays differ between bars 75600 and 117600. half - 2 is 37798 or
    // 58798, b64 is 1181 or 1837, and a quarter of b64 truncates to 295 or 459.
    const Case cases[] = {
        {"all 0", 0, 75600, {4096, 1, 16384, -4095, 8150, 0, 630, 37798, 999, 714, 1181, 944, 824, 471, 440, 3048}},
        {"all max", 32767, 75600, {0, 250, 189, -3891, 7536, 8192, 0, 1181, 0, 0, 295, 644, 100, 0, 0, 5192}},
        {"all 0, tempo mode 10", 0, 117600,
         {4096, 1, 16384, -4095, 8150, 0, 630, 58798, 999, 714, 1837, 944, 824, 471, 440, 3048}},
        {"all max, tempo mode 10", 32767, 117600,
         {0, 250, 189, -3891, 7536, 8192, 0, 1837, 0, 0, 459, 644, 100, 0, 0, 5192}},
    };
    for (const auto& t : cases) {
        // Normaliser 32767 makes the value 32767 a fraction of exactly 1.
        std::map<int, int32_t> params{{19, 32767}};
        for (int k = 20; k <= 36; ++k) params[k] = t.value;
        // Entries 30..34 are the five LED switches, copied through as 1.
        for (int k = 30; k <= 34; ++k) params[k] = 1;
        EffectCoefficients c;
        // Entries missing from the map read 0.
        ASSERT_TRUE(mapEffectPad([&](int id) { return params.count(id) ? params[id] : 0; }, t.bar, c, nullptr));
        expectCoefficients(c, t.want, t.what);
        EXPECT_EQ(c.FilterOn + c.EchoOn + c.DistortionOn + c.VolumeOn + c.RobotOn, 5);
    }
}

TEST(EffectPadMapping, ZeroNormaliserFreezesAndBoxSumFollowsTheLength) {
    EffectCoefficients c;
    c.BoxLength = 77;
    // With N = 0 the call returns false and the coefficients keep their old values.
    EXPECT_FALSE(mapEffectPad([](int id) { return id == 19 ? 0 : 32767; }, 75600, c, nullptr));
    EXPECT_EQ(c.BoxLength, 77);

    // A 100-cell box ring whose first 10 cells hold 100, with the write index just past them.
    EffectChainState s(100);
    for (int i = 0; i < 10; ++i) s.box[size_t(i)] = 100;
    s.boxWrite = 10;
    // CutOff 32767 gives 250 cells, of which the last 10 hold 100.
    ASSERT_TRUE(mapEffectPad([](int id) { return id == 19 ? 32767 : (id == 20 ? 32767 : 0); }, 75600, c, &s));
    EXPECT_EQ(c.BoxLength, 250);
    EXPECT_EQ(s.boxSum, 1000);
    // Parameters beyond the normaliser clamp instead of overflowing.
    ASSERT_TRUE(mapEffectPad([](int id) { return id == 19 ? 1 : 2000000000; }, 75600, c, nullptr));
    // 350 is the upper clamp on the box length.
    EXPECT_EQ(c.BoxLength, 350);
}

}  // namespace
}  // namespace yx::engine
