// LoescheDatei sleeps on the process clock between tries, so a virtual clock drives it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "modules/skin/skin_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::skin {
namespace {

TEST(LoescheDatei, MissingFileReturnsAtOnceAndAHeldFileIsGivenUpAfter800Ms) {
    sys::testing::ScopedTestRoot root;
    // The virtual clock starts at 1000 and stands in for the process clock; a sleep blocks until
    // the test advances it.
    sys::VirtualClock clock(1000);
    // A missing file is not retried, so the clock never moves.
    SkinStore::LoescheDatei("c:\\missing.wav");  // would block on the virtual clock if it slept
    EXPECT_EQ(clock.now(), 1000);

    root.writeNative("held.wav", "data");
    // The file is opened sharing only reads, so each delete attempt fails while the handle is
    // open.
    sys::FileHandle h = sys::fileOpen("c:\\held.wav", sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    ASSERT_NE(h, 0);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        SkinStore::LoescheDatei("c:\\held.wav");
        done.store(true, std::memory_order_release);
    });
    // The clock moves 10 ms only while the worker sleeps. The 5000 ms cap ends the loop if the
    // worker never finishes.
    int64_t advanced = 0;
    while (!done.load(std::memory_order_acquire) && advanced < 5000) {
        if (clock.waitForSleepers(1, 200)) {
            clock.advance(10);
            advanced += 10;
        }
    }
    worker.join();
    EXPECT_TRUE(done.load());
    // The 800 ms budget allows at most one further 10 ms step.
    EXPECT_GE(advanced, 800);
    EXPECT_LE(advanced, 810);
    EXPECT_TRUE(sys::fileExists("c:\\held.wav"));
    // Once the handle is closed, the first attempt deletes the file.
    sys::fileClose(h);
    SkinStore::LoescheDatei("c:\\held.wav");
    EXPECT_FALSE(sys::fileExists("c:\\held.wav"));
}

}  // namespace
}  // namespace yx::skin
