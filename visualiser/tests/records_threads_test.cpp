// The host drives the record exports while the render thread plays and records.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/engine.h"
#include "visualiser/core/records.h"

namespace yx::vis {
namespace {

std::atomic<int32_t> gSongTime{0};
int32_t songTime() { return gSongTime.fetch_add(7) % 20000; }

TEST(RecordsWhileRendering, HostRecordExportsAndTheRenderThreadShareTheStreams) {
    sys::testing::ScopedTestRoot root;
    std::string take;
    for (int t = 0; t < 4000; t += 500) {
        RecordValues v;
        v.motion = (t / 500) % 10;
        take += formatRecordEntry(t, v);
    }
    root.writeNative("song.yxa", take);
    AnimatorEngine e(3);
    e.setPlayTimeCallback(songTime);
    e.setDimension(0, 0, 48, 32);
    ASSERT_EQ(e.start(), 0);
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(e.setSongInfo("c:\\song"), 0);
        e.setKey('0' + i % 10);
        ASSERT_EQ(e.startRecord("c:\\take"), 0);
        e.setKey(i % 2 ? 'W' : 'E');
        e.setPace(400 + i);
        ASSERT_EQ(e.stopRecord(), 0);
        e.checkForSongInfo("c:\\take");
        if (i % 10 == 9) {
            ASSERT_EQ(e.deleteRecord(), 0);
        }
        root.writeNative("song.yxa", take);
    }
    const int64_t frames = e.framesRendered();
    EXPECT_TRUE(yx::testing::eventually([&] { return e.framesRendered() >= frames + 3; }));
    ASSERT_EQ(e.setSongInfo("c:\\song"), 0);
    ASSERT_EQ(e.stop(), 0);
    EXPECT_EQ(e.mergeRecordFiles("c:\\song.yxa", "c:\\song.yxa", "c:\\merged.yxa"), 0);
}

}  // namespace
}  // namespace yx::vis
