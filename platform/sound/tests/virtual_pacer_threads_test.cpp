// The pacing thread on a virtual clock: each move of the clock is played out by the thread,
// and stopping it never waits for the clock.
#include <gtest/gtest.h>

#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/eventually.h"

namespace yx::snd {
namespace {

using yx::testing::eventually;

TEST(PacerThread, PlaysOutEveryMoveOfTheClockAndStopsWithoutIt) {
    selectBackend(BackendKind::Virtual);
    ASSERT_TRUE(virtualBackend().reset());
    sys::VirtualClock clock(0);
    VirtualPacer pacer;
    ASSERT_TRUE(pacer.start());
    EXPECT_FALSE(pacer.start()) << "one thread at a time";
    int64_t total = 0;
    for (int64_t ms : {5, 5, 12, 1, 40, 5}) {
        // The thread sleeps on the clock before it moves, so this move wakes it.
        ASSERT_TRUE(clock.waitForSleepers(1, 30000));
        clock.advance(ms);
        total += ms;
        if (ms < VirtualPacer::kPeriodMs) continue;  // not due yet: the next move brings it
        ASSERT_TRUE(eventually([&] { return pacer.pacedMs() == total; })) << pacer.pacedMs() << " of " << total;
        EXPECT_EQ(pacer.framesAdvanced(), total * 441 / 10);
    }
    clock.advance(2);  // short of a period: the stop plays it out
    total += 2;
    pacer.stop();
    EXPECT_FALSE(pacer.running());
    EXPECT_EQ(pacer.pacedMs(), total);
    EXPECT_EQ(virtualBackend().frameClock(), total * 441 / 10);
    EXPECT_EQ(static_cast<int64_t>(virtualBackend().takeRecorded().size() / 2), total * 441 / 10);
}

}  // namespace
}  // namespace yx::snd
