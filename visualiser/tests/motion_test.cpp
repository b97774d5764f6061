// Motion maps, the index and weight maps, and the feedback step.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

#include "visualiser/core/motion.h"

namespace yx::vis {
namespace {

// 200 in each of the three colour bytes.
constexpr uint32_t kGrey200 = 0xC8C8C8;

// make builds the motion map for a freshly requested motion, then the index and weight maps for a
// pace; the seed 7 makes the random parts repeat from run to run.
class Maps : public ::testing::Test {
  protected:
    void make(int w, int h, int motion, double pace) {
        maps.allocate(w, h, w);
        // Reset so that a centre, zoom or click from an earlier make does not carry over.
        state = MotionState{};
        state.motion = motion;
        state.request = MotionRequest::NewMotion;
        buildMotionMap(maps, state, random);
        buildIndexMap(maps, pace);
    }
    // One feedback step of a frame filled with `colour`.
    std::vector<uint32_t> step(uint32_t colour, int32_t fade) {
        // The target starts as 0xDEADBEEF, so any pixel the step leaves unwritten still shows it.
        std::vector<uint32_t> a(maps.pixels(), colour), b(maps.pixels(), 0xDEADBEEF);
        feedbackStep(maps, a.data(), b.data(), fade);
        return b;
    }
    // Every pixel except those in the last column and the last row.
    bool inner(int x, int y) const { return x < maps.width - 1 && y < maps.height - 1; }

    MotionMaps maps;
    MotionState state;
    std::mt19937 random{7};
};

// At pace 0 every inner pixel fetches itself with its whole weight in the low byte; the border
// gets -1.
TEST_F(Maps, PaceZeroFetchesEachPixelItselfAndOnlyTheFadeActs) {
    make(40, 30, 1, 0.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const size_t i = size_t(y * 40 + x);
            if (!inner(x, y)) {
                EXPECT_EQ(maps.index[i], -1);
                continue;
            }
            ASSERT_EQ(maps.index[i], int32_t(i));
            ASSERT_EQ(maps.weights[i], 255u);  // (255, 0, 0, 0)
        }
    const auto out = step(kGrey200, 4096);
    EXPECT_EQ(out[size_t(5 * 40 + 5)], 0xC7C7C7u);  // 200 x 255 / 256 = 199
    // The last row and column have no source inside: 200 x 235 / 256 = 183.
    EXPECT_EQ(out[size_t(29 * 40 + 3)], 0xB7B7B7u);
    EXPECT_EQ(out[size_t(3 * 40 + 39)], 0xB7B7B7u);
}

// Motion 10 leaves every vector at zero, so only the fade acts: 200 x 255 / 256 = 199 per channel.
TEST_F(Maps, StillMotionAtUnityFadeDarkensBy1Of256) {
    make(40, 30, 10, 1.0);
    const auto out = step(kGrey200, kFadeUnity);
    EXPECT_EQ(out[size_t(10 * 40 + 10)], 0xC7C7C7u);
}

// A fade of 0 turns the grey to black in a single step.
TEST_F(Maps, FadeBelowOneHostUnitBlacksOutInOneStep) {
    make(16, 16, 1, 0.0);
    const auto out = step(kGrey200, 0);
    EXPECT_EQ(out[size_t(5 * 16 + 5)], 0u);
}

TEST_F(Maps, HalfPixelDisplacementsWeighAllFourSourcesEqually) {
    maps.allocate(8, 8, 8);
    std::fill(maps.xMotion.begin(), maps.xMotion.end(), 1024);  // x 96 (pace 0.5) = 1.5 pixels
    std::fill(maps.yMotion.begin(), maps.yMotion.end(), 1024);
    buildIndexMap(maps, 0.5);
    // Pixel (2, 2) shifted by 1.5 fetches from (3.5, 3.5): its top-left source is (3, 3), index
    // 27, and each of the four weights is 64 = 0x40.
    EXPECT_EQ(maps.index[size_t(2 * 8 + 2)], 3 * 8 + 3);
    EXPECT_EQ(maps.weights[size_t(2 * 8 + 2)], 0x40404040u);
    EXPECT_EQ(maps.index[size_t(6 * 8 + 2)], -1);  // source row 7 has no row below
    std::vector<uint32_t> a(64, 0), b(64, 0);
    a[size_t(3 * 8 + 3)] = 0x0000FF;
    a[size_t(3 * 8 + 4)] = 0x00FF00;
    a[size_t(4 * 8 + 3)] = 0xFF0000;
    a[size_t(4 * 8 + 4)] = 0x808080;
    feedbackStep(maps, a.data(), b.data(), kFadeUnity);
    // Each channel: (255 x 64 + 128 x 64) x 4096 / 2^20.
    EXPECT_EQ(b[size_t(2 * 8 + 2)], 0x5F5F5Fu);
}

TEST_F(Maps, BrighteningSaturatesAtWhite) {
    make(16, 16, 10, 1.0);
    // Three times unity would take 200 to 600, which saturates at 255 in every channel.
    const auto out = step(kGrey200, 3 * kFadeUnity);
    EXPECT_EQ(out[size_t(5 * 16 + 5)], 0xFFFFFFu);
}

// The same motion vectors built at pace 2.5 and at pace -2.5 must give opposite displacements
// within 0.02, each rebuilt as the whole offset of the top-left source plus the fraction read from
// the weights.
TEST_F(Maps, NegativePaceReversesEveryDisplacement) {
    for (int motion = 0; motion < kMotionCount; ++motion) {
        MotionMaps forward, backward;
        forward.allocate(64, 48, 64);
        backward.allocate(64, 48, 64);
        MotionState s;
        s.motion = motion;
        s.request = MotionRequest::NewMotion;
        buildMotionMap(forward, s, random);
        backward.xMotion = forward.xMotion;
        backward.yMotion = forward.yMotion;
        buildIndexMap(forward, 2.5);
        buildIndexMap(backward, -2.5);
        int moved = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const size_t i = size_t(y * 64 + x);
                if (forward.index[i] < 0 || backward.index[i] < 0) continue;
                auto at = [&](const MotionMaps& m, bool column) {
                    const int32_t src = m.index[i];
                    const uint32_t w = m.weights[i];
                    // The column or row distance from the pixel to its top-left source.
                    const int whole = column ? src % 64 - x : src / 64 - y;
                    // The fraction is the weight of the right (or lower) pair out of 256.
                    const uint32_t w0 = w & 255, w1 = (w >> 8) & 255, w2 = (w >> 16) & 255, w3 = w >> 24;
                    const double frac = column ? double(w1 + w3) / double(w0 + w1 + w2 + w3)
                                               : double(w2 + w3) / double(w0 + w1 + w2 + w3);
                    return whole + frac;
                };
                ASSERT_NEAR(at(forward, true), -at(backward, true), 0.02) << motion << " " << x << "," << y;
                ASSERT_NEAR(at(forward, false), -at(backward, false), 0.02) << motion << " " << x << "," << y;
                // Counts pixels with a horizontal shift; motion 10 is still and is the only one
                // not required to move any.
                moved += at(forward, true) != 0.0;
            }
        if (motion != 10) {
            EXPECT_GT(moved, 0) << motion;
        }
    }
}

TEST_F(Maps, MotionsHaveTheirShapes) {
    make(64, 48, 10, 1.0);
    for (size_t i = 0; i < maps.pixels(); ++i) ASSERT_EQ(maps.xMotion[i] | maps.yMotion[i], 0);
    make(64, 48, 3, 1.0);  // a rotation of 512 / 256 pixel everywhere but the centre
    EXPECT_EQ(maps.xMotion[size_t(24 * 64 + 32)], 0);
    // Samples up to 3071, the last of the 64 x 48 pixels.
    for (int i : {0, 100, 2000, 3071}) {
        const double len = std::hypot(maps.xMotion[size_t(i)], maps.yMotion[size_t(i)]);
        EXPECT_NEAR(len, 512.0, 1.5) << i;
    }
    make(64, 48, 1, 1.0);  // zoom 3900: every pixel fetches from nearer the centre
    EXPECT_EQ(maps.xMotion[size_t(24 * 64 + 32)], 0);
    // Right of the centre the shift points left and left of it points right, both toward the
    // centre.
    EXPECT_LT(maps.xMotion[size_t(24 * 64 + 60)], 0);
    EXPECT_GT(maps.xMotion[size_t(24 * 64 + 2)], 0);
    EXPECT_EQ(state.zoomX, 3900);
    make(64, 48, 7, 1.0);
    EXPECT_EQ(state.centreX, 3072);
    EXPECT_EQ(state.centreY, 0);
}

TEST_F(Maps, RightClickRecentresUntilTheNextMotionChange) {
    make(64, 48, 1, 1.0);
    // The click (16, 12) sets the centre to 16 x 4096 / 64 = 1024 and 12 x 4096 / 48 = 1024.
    rightClick(maps, state, 16, 12, random);
    EXPECT_EQ(state.centreX, 1024);
    EXPECT_EQ(state.centreY, 1024);
    EXPECT_EQ(state.clickX, 1024);
    EXPECT_EQ(maps.xMotion[size_t(12 * 64 + 16)], 0);  // the clicked pixel stands still
    EXPECT_NE(maps.xMotion[size_t(24 * 64 + 32)], 0);
    // A replayed right click comes back to the recorded point.
    state.centreX = state.centreY = 2048;
    state.request = MotionRequest::ReplayedRight;
    buildMotionMap(maps, state, random);
    EXPECT_EQ(maps.xMotion[size_t(12 * 64 + 16)], 0);
    // The next motion change returns to the default centre.
    state.motion = 2;
    state.request = MotionRequest::NewMotion;
    buildMotionMap(maps, state, random);
    EXPECT_EQ(state.centreX, 2048);
    EXPECT_EQ(maps.xMotion[size_t(24 * 64 + 32)], 0);
}

TEST_F(Maps, LeftClickAddsASwirlAroundTheClick) {
    make(64, 48, 10, 1.0);
    // The click (32, 24) gives clickX 32 x 4096 / 64 = 2048.
    leftClick(maps, state, 32, 24, random);
    EXPECT_EQ(state.clickX, 2048);
    EXPECT_EQ(maps.xMotion[size_t(24 * 64 + 32)], 0);
    // Pixels 8 to the right and 8 to the left of the click have opposite vertical shifts of
    // magnitude 512.
    const int32_t right = maps.yMotion[size_t(24 * 64 + 40)], left = maps.yMotion[size_t(24 * 64 + 24)];
    EXPECT_EQ(std::abs(right), 512);
    EXPECT_EQ(right, -left);
    leftClick(maps, state, 64, 0, random);  // outside: nothing
    EXPECT_EQ(state.clickX, 2048);
}

TEST_F(Maps, TinyAndOddFramesBuildEveryMotionSafely) {
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {8, 56}, {3, 7}};
    for (const Size& s : sizes) {
        for (int motion = 0; motion < kMotionCount; ++motion) {
            for (double pace : {-8.0, 0.0, 1.0, 8.0}) {
                make(s.w, s.h, motion, pace);
                for (size_t i = 0; i < maps.pixels(); ++i) {
                    const int32_t at = maps.index[i];
                    // Each index is -1 or a top-left source that has a right and a lower
                    // neighbour, which leaves only -1 on frames 1 pixel wide or high.
                    ASSERT_TRUE(at == -1 || (at >= 0 && at % s.w <= s.w - 2 && at / s.w <= s.h - 2))
                        << s.w << "x" << s.h << " motion " << motion;
                }
                step(kGrey200, kFadeUnity);
                leftClick(maps, state, s.w / 2, s.h / 2, random);
                rightClick(maps, state, 0, 0, random);
            }
        }
    }
}

}  // namespace
}  // namespace yx::vis

namespace yx::vis {
namespace {

// Every size, motion, pace and fade must give identical output on the vector paths, on the pixel
// path and on feedbackStep; a path this processor lacks is reported on the console but is still
// run.
TEST(Feedback, VectorPathsEqualThePixelByPixelStepOnEveryMotionPaceAndFade) {
    for (FeedbackPath path : {FeedbackPath::Avx2, FeedbackPath::Avx512})
        if (!feedbackPathAvailable(path)) std::cout << "path " << int(path) << " not on this processor\n";
    std::mt19937 rng(11);
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {7, 5}, {8, 8}, {61, 37}, {64, 48}, {100, 20}};
    for (const Size& s : sizes) {
        for (int motion = 0; motion < kMotionCount; ++motion) {
            MotionMaps maps;
            maps.allocate(s.w, s.h, s.w);
            MotionState st;
            st.motion = motion;
            st.request = MotionRequest::NewMotion;
            buildMotionMap(maps, st, rng);
            for (double pace : {-8.0, -1.3, 0.0, 2.7, 8.0}) {
                buildIndexMap(maps, pace);
                std::vector<uint32_t> a(maps.pixels());
                // Random colours with a zero top byte.
                for (auto& p : a) p = rng() & 0xFFFFFF;
                // The fades cover below zero, zero, below and above 4096, and far above it.
                for (int32_t fade : {-5, 0, 3883, 4096, 9000, 70000}) {
                    // Each target starts filled with a different value (2, 1 or 3), so a pixel one
                    // path skips cannot match by chance.
                    std::vector<uint32_t> slow(a.size(), 2);
                    feedbackStepOn(FeedbackPath::Pixel, maps, a.data(), slow.data(), fade);
                    for (FeedbackPath path : {FeedbackPath::Avx2, FeedbackPath::Avx512}) {
                        std::vector<uint32_t> fast(a.size(), 1);
                        feedbackStepOn(path, maps, a.data(), fast.data(), fade);
                        ASSERT_EQ(fast, slow) << s.w << "x" << s.h << " motion " << motion << " pace " << pace
                                              << " fade " << fade << " path " << int(path);
                    }
                    std::vector<uint32_t> best(a.size(), 3);
                    // feedbackStep, with no path named, must equal the pixel path as well.
                    feedbackStep(maps, a.data(), best.data(), fade);
                    ASSERT_EQ(best, slow);
                }
            }
        }
    }
}

}  // namespace
}  // namespace yx::vis
