// The engine's state and exports that need no render thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/engine.h"

namespace yx::vis {
namespace {

// Host fades map onto the internal range: host 0 and below give 0, and host 1000 gives 4200.
// Reporting back clamps, so internal 9000 reports 1000 and internal -3000 reports 0.
TEST(Conversions, HostFadeAndPaceToInternalAndBack) {
    struct FadeCase {
        int32_t host, internal;
    } fades[] = {{1, 1050}, {100, 3150}, {500, 3883}, {1000, 4200}, {0, 0}, {-5, 0}};
    for (const FadeCase& c : fades) EXPECT_EQ(internalFade(c.host), c.internal) << c.host;
    struct ReportCase {
        int32_t internal, host;
    } reports[] = {{4000, 645}, {4096, 796}, {4200, 1000}, {0, 0}, {9000, 1000}, {-3000, 0}};
    for (const ReportCase& c : reports) EXPECT_EQ(hostFade(c.internal), c.host) << c.internal;
    struct PaceCase {
        int32_t host;
        double internal;
    } paces[] = {{0, -8.0}, {500, 0.0}, {1000, 8.0}};
    for (const PaceCase& c : paces) {
        EXPECT_DOUBLE_EQ(internalPace(c.host), c.internal) << c.host;
        EXPECT_EQ(hostPace(c.internal), c.host) << c.host;
    }
    // An internal pace of 1.0, the engine's default, reports as host 563. An internal pace of
    // 100.0 reports 1000, the top of the host range.
    EXPECT_EQ(hostPace(1.0), 563);
    EXPECT_EQ(hostPace(100.0), 1000);
}

// A fresh engine holds internal values: fade 4000, pace 1.0, motion 1 and export status 1000. The
// setters take host units and return 0.
TEST(Engine, StartsWithItsDefaultsAndAnEmptyError) {
    AnimatorEngine e;
    EXPECT_STREQ(e.lastError(), "");
    EXPECT_EQ(e.fade(), 4000);
    EXPECT_DOUBLE_EQ(e.pace(), 1.0);
    EXPECT_EQ(e.motion(), 1);
    EXPECT_EQ(e.exportStatus(), 1000);
    EXPECT_EQ(e.setFade(500), 0);
    // setFade(500) stores 3883, the same value the conversion table gives for host 500.
    EXPECT_EQ(e.fade(), 3883);
    EXPECT_EQ(e.setPace(1000), 0);
    EXPECT_DOUBLE_EQ(e.pace(), 8.0);
}

// Before start, every Changed flag reports -1 and sets the not-started error, but isRunning
// answers 0 rather than failing.
TEST(Engine, QueriesBeforeAStartFailWithNotStarted) {
    AnimatorEngine e;
    using C = AnimatorEngine::Changed;
    for (int c = 0; c < int(C::Count); ++c) {
        EXPECT_EQ(e.changed(C(c)), -1) << c;
        EXPECT_STREQ(e.lastError(), kErrorNotStarted);
    }
    EXPECT_EQ(e.isFullscreen(), -1);
    EXPECT_EQ(e.autoState(), -1);
    EXPECT_EQ(e.updateWindow(), -1);
    EXPECT_EQ(e.isRunning(), 0);
}

// Turning keys off before a start fails with the not-started error, yet polling stays enabled.
// Turning keys on succeeds without a start.
TEST(Engine, KeysOffBeforeAStartLeavesPollingOn) {
    AnimatorEngine e;
    EXPECT_EQ(e.keys(0), -1);
    EXPECT_STREQ(e.lastError(), kErrorNotStarted);
    EXPECT_TRUE(e.keysEnabled());
    EXPECT_EQ(e.keys(1), 0);
    EXPECT_TRUE(e.keysEnabled());
}

TEST(Engine, StopRecordWithoutARecordAndMergeReportTheirErrors) {
    // Gives the record file a root to be written under.
    sys::testing::ScopedTestRoot root;
    AnimatorEngine e;
    EXPECT_EQ(e.stopRecord(), -1);
    EXPECT_STREQ(e.lastError(), kErrorNoOpenFile);
    EXPECT_EQ(e.startRecord("c:\\rec"), 0);
    EXPECT_EQ(e.stopRecord(), 0);
    // Merging fails with -8 and its own error text while the record just stopped is in place.
    EXPECT_EQ(e.mergeRecordFiles("a", "b", "c"), -8);
    EXPECT_STREQ(e.lastError(), kErrorCantCleanEarly);
}

// A repeated startup returns 0 and keeps the same scene pointer. kill leaves the scene in place
// but not ready.
TEST(Engine, FirstSetUpIsForTheFrontsOneByTwoFrame) {
    AnimatorEngine e;
    e.setWindow(0);
    e.setDimension(0, 0, 1, 2);
    EXPECT_EQ(e.startup(), 0);
    auto scene = e.scene();
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->ready());
    EXPECT_EQ(scene->width, 1);
    EXPECT_EQ(scene->height, 2);
    // The index map has width times height entries, here 1 x 2 = 2.
    EXPECT_EQ(scene->maps.index.size(), 2u);
    EXPECT_EQ(e.startup(), 0);  // only once
    EXPECT_EQ(e.scene(), scene);
    EXPECT_EQ(e.kill(), 0);
    EXPECT_FALSE(e.scene()->ready());
}

// The pixels of the first frames an engine shows after the host's loading sequence
// (window, rectangle, start-up), each frame rendered on this thread.
std::vector<uint32_t> firstFrames(AnimatorEngine& e) {
    constexpr int32_t kWidth = 64, kHeight = 48, kFrames = 6;
    e.setWindow(0);
    e.setDimension(0, 0, kWidth, kHeight);
    EXPECT_EQ(e.startup(), 0);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_TRUE(e.stepFrame());
        const FrameBuffer& shown = e.scene()->displayed();
        // Copies width times height pixels from the start of the displayed buffer, so six 64 x 48
        // frames give 18432 values.
        pixels.insert(pixels.end(), shown.pixels, shown.pixels + size_t(kWidth) * kHeight);
    }
    return pixels;
}

// The library stays in the process once loaded, so a host that gives it up and loads it
// again reaches the same engine: its start-up starts it from the state of a first load, and
// the first frames are those of a fresh engine, whatever the last use switched.
TEST(Engine, AHostLoadingTheLibraryAgainGetsTheFirstFramesOfAFreshLoad) {
    // Both engines share seed 11, so their first frames can be compared pixel for pixel.
    constexpr uint32_t kSeed = 11;
    AnimatorEngine fresh(kSeed);
    const std::vector<uint32_t> expected = firstFrames(fresh);

    AnimatorEngine used(kSeed);
    ASSERT_EQ(firstFrames(used), expected);
    // Each key is taken by a stepped frame, which leaves the style off 1 and the motion at 3.
    for (int32_t key : {'W', '3', 'F'}) {
        used.setKey(key);
        ASSERT_TRUE(used.stepFrame());
    }
    used.setFade(300);
    used.setPace(800);
    ASSERT_TRUE(used.stepFrame());
    ASSERT_NE(used.style(), 1);
    ASSERT_EQ(used.motion(), 3);
    // After stop, the next start-up must restore the defaults and reproduce the fresh frames.
    ASSERT_EQ(used.stop(), 0);
    EXPECT_EQ(firstFrames(used), expected);
    EXPECT_EQ(used.style(), 1);
    EXPECT_EQ(used.motion(), 1);
    EXPECT_EQ(used.fade(), 4000);
}

TEST(Engine, SetUpRefusesSizesOutsideOneTo8192WithTheSceneMessage) {
    struct Case {
        int x, y, w, h;
    } cases[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {0, 0, -4, 10}, {0, 0, 8193, 1}, {0, 0, 1, 8193}, {-1, 0, 10, 10}};
    for (const Case& c : cases) {
        AnimatorEngine e;
        e.setDimension(c.x, c.y, c.w, c.h);
        EXPECT_EQ(e.startup(), 0);
        ASSERT_TRUE(e.scene());
        EXPECT_FALSE(e.scene()->ready()) << c.w << "x" << c.h;
        EXPECT_EQ(e.scene()->message, std::string("Effektausschnitt zu gro\xDF f\xFCr die gew\xFCnschte Bitmap!!"));
        EXPECT_STREQ(e.lastError(), "");  // the host never sees set-up messages
    }
}

}  // namespace
}  // namespace yx::vis
