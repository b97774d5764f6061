// Peak levels: the pyramid's shape and min/max over any range against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "editorctrl/engine/peaks.h"

namespace yx::editor::testing {
namespace {

SampleRecord randomSample(int64_t frames, int channels, uint32_t seed) {
    SampleRecord s;
    s.name = "r";
    s.channels = channels;
    s.frames = frames;
    s.data.resize(size_t(frames * channels));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(-32768, 32767);
    for (auto& x : s.data) x = int16_t(v(rng) / (1 + int(rng() % 64)));
    s.data[size_t(rng() % s.data.size())] = -32768;
    s.data[size_t(rng() % s.data.size())] = 32767;
    return s;
}

TEST(EditorPeaks, LevelsHoldOnePairPerHundred) {
    SampleRecord s = randomSample(250, 1, 1);
    const PeakLevels p = buildPeakLevels(s);
    ASSERT_NE(p.level(0, 1), nullptr);
    EXPECT_EQ(p.level(0, 1)->size(), 2u);
    EXPECT_EQ(p.level(0, 2), nullptr);
    const auto [lo, hi] = std::minmax_element(s.data.begin() + 100, s.data.begin() + 200);
    EXPECT_EQ((*p.level(0, 1))[1], (PeakPair{*lo, *hi}));

    const PeakLevels q = buildPeakLevels(randomSample(1000000, 2, 2));
    for (int c : {0, 1}) {
        EXPECT_EQ(q.level(c, 1)->size(), 10000u);
        EXPECT_EQ(q.level(c, 2)->size(), 100u);
        EXPECT_EQ(q.level(c, 3)->size(), 1u);
        EXPECT_EQ(q.level(c, 4), nullptr);
    }
}

// Random ranges (short ones, ones around block edges and long ones) on both channels,
// with raw scanning on (every frame counts) and off (only whole 100-frame blocks count).
TEST(EditorPeaks, RangesMatchAPlainScan) {
    for (int64_t frames : {int64_t(10000), int64_t(1000000)}) {
        const SampleRecord s = randomSample(frames, 2, uint32_t(frames));
        const PeakLevels p = buildPeakLevels(s);
        std::mt19937 rng(7);
        for (int k = 0; k < 60; ++k) {
            int64_t a = int64_t(rng() % uint64_t(frames));
            int64_t len = k % 3 == 0 ? int64_t(rng() % 300) : int64_t(rng() % uint64_t(frames - a));
            if (k % 5 == 0) a = a / 100 * 100;
            const int64_t b = std::min(frames - 1, a + len);
            for (int c : {0, 1}) {
                for (bool raw : {true, false}) {
                    MinMax want;
                    const int64_t from = raw ? a : (a + 99) / 100 * 100;
                    const int64_t to = raw ? b : (b + 1) / 100 * 100 - 1;
                    for (int64_t f = from; f <= to; ++f) {
                        want.min = std::min(want.min, s.data[size_t(f * 2 + c)]);
                        want.max = std::max(want.max, s.data[size_t(f * 2 + c)]);
                    }
                    MinMax got;
                    peakMinMax(s, p, c, a, b, raw, got);
                    ASSERT_EQ(got.min, want.min) << frames << " [" << a << ", " << b << "] c" << c << " raw " << raw;
                    ASSERT_EQ(got.max, want.max) << frames << " [" << a << ", " << b << "] c" << c << " raw " << raw;
                }
            }
        }
    }
}

TEST(EditorPeaks, CacheBuildsOncePerName) {
    PeakCache cache;
    SampleRecord s = randomSample(1000, 1, 3);
    const PeakLevels* first = &cache.levelsFor(s);
    EXPECT_EQ(&cache.levelsFor(s), first);
    EXPECT_EQ(cache.size(), 1u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace yx::editor::testing
