// The host drives the record exports while the render thread plays and records.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/engine.h"
#include "platform/sys/files.h"
#include "visualiser/core/records.h"
#include "visualiser/tests/small_bitmap.h"

namespace yx::vis {
namespace {

std::atomic<int32_t> gSongTime{0};
// Each call returns a time 7 ms past the last one, wrapping at 20000, so the render thread sees
// the song move and now and then jump back to the start.
int32_t songTime() { return gSongTime.fetch_add(7) % 20000; }

TEST(RecordsWhileRendering, HostRecordExportsAndTheRenderThreadShareTheStreams) {
    sys::testing::ScopedTestRoot root;
    std::string take;
    // A take of eight entries at 0..3500 ms, 500 apart, with motion 0..7.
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
    // Sixty rounds of the host's record calls while the render thread runs: open the song, start a
    // take, change key and pace, stop, check the take, delete the record every tenth round, and
    // restore song.yxa.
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
    // After the churn the render thread must still be producing frames, so three more are awaited.
    EXPECT_TRUE(yx::testing::eventually([&] { return e.framesRendered() >= frames + 3; }));
    ASSERT_EQ(e.setSongInfo("c:\\song"), 0);
    ASSERT_EQ(e.stop(), 0);
    // With the engine stopped, merging a file with itself into a third file succeeds.
    EXPECT_EQ(e.mergeRecordFiles("c:\\song.yxa", "c:\\song.yxa", "c:\\merged.yxa"), 0);
}


std::atomic<int32_t> gHeldTime{-1};
// The song time is whatever the test set last, so the time of each stepped frame is known.
int32_t heldTime() { return gHeldTime.load(); }

// A key pressed while the host holds the records longer than the render thread waits for
// them: the entry it makes (and the picture it names) goes into the record with the next
// frame, at that frame's song time.
TEST(RecordsWhileRendering, AChangeMadeWhileTheHostHoldsTheRecordsGoesInWithTheNextFrame) {
    struct Case {
        const char* name;
        int32_t key;
        std::function<bool(const RecordEntry&)> shows;
    };
    // A picture key, with its picture registered under U, and a style key, with W expected to give
    // style 2.
    const Case cases[] = {
        {"a picture key", 'U',
         [](const RecordEntry& e) { return e.picture && e.picture->ends_with("shown.bmp"); }},
        {"a style key", 'W', [](const RecordEntry& e) { return e.style == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sys::testing::ScopedTestRoot root;
        root.writeNative("pics/shown.bmp", testing::smallBitmap('\x50'));
        AnimatorEngine e(5);
        e.setPlayTimeCallback(heldTime);
        e.setDimension(0, 0, 48, 32);
        e.newPicture("c:\\pics\\shown.bmp", 'U');
        gHeldTime = 500;
        // Frames are stepped from the test thread; a first frame at 500 ms comes before recording
        // starts.
        ASSERT_TRUE(e.stepFrame());
        ASSERT_EQ(e.startRecord("c:\\take"), 0);

        std::atomic<bool> holding{false}, letGo{false};
        std::thread host([&] {
            // The hold lasts until this thread returns, keeping the records from the render thread
            // until letGo is set.
            auto held = e.holdRecords();
            holding.store(true);
            while (!letGo.load()) std::this_thread::yield();
        });
        ASSERT_TRUE(yx::testing::eventually([&] { return holding.load(); }));
        // The key comes in at 700 ms, while the records are held.
        gHeldTime = 700;
        e.setKey(c.key);
        ASSERT_TRUE(e.stepFrame());  // the records stay out of reach for this frame
        letGo.store(true);
        host.join();
        gHeldTime = 1000;
        // Once the records are released, this frame at 1000 ms is expected to write the entry.
        ASSERT_TRUE(e.stepFrame());
        gHeldTime = 2000;
        ASSERT_EQ(e.stopRecord(), 0);
        ASSERT_EQ(e.stop(), 0);

        RecordReader reader;
        ASSERT_TRUE(reader.open("c:\\take.yxa"));
        bool found = false;
        while (const std::optional<int64_t> t = reader.readNextTime()) {
            const RecordEntry entry = reader.readEntry();
            // Any entry at 1000 ms that shows the change counts.
            if (*t == 1000 && c.shows(entry)) found = true;
        }
        EXPECT_TRUE(found) << "no entry at the next frame's time carries the change";
    }
}

}  // namespace
}  // namespace yx::vis
