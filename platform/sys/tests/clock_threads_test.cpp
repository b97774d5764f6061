// The virtual clock drives sleeping workers deterministically.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/sync.h"

namespace yx::sys {
namespace {

// A worker that sleeps a fixed period and counts its wake-ups, like the program's polling
// loops do.
struct Sleeper {
    explicit Sleeper(int64_t period) : period(period) {}
    void start() {
        ASSERT_TRUE(thread.start([this] {
            while (!stop.load(std::memory_order_acquire)) {
                sleepMs(period);
                wakeups.fetch_add(1, std::memory_order_acq_rel);
            }
        }));
    }
    int64_t period;
    std::atomic<bool> stop{false};
    std::atomic<int> wakeups{0};
    Thread thread;
};

TEST(VirtualClock, DrivesTwoSleepingWorkersStepByStep) {
    VirtualClock clock(1000);
    Sleeper fast(10), slow(25);
    fast.start();
    slow.start();
    ASSERT_TRUE(clock.waitForSleepers(2));

    struct Step {
        int64_t advance;
        int fast;
        int slow;
    };
    // Time after each step: 1005, 1010, 1030, 1050, 1051, 1100. A sleep starts when the
    // worker wakes, so a late wake-up (1030 for the 1020 deadline) shifts the next one.
    const std::vector<Step> steps = {{5, 0, 0}, {5, 1, 0}, {20, 2, 1}, {20, 3, 1}, {1, 3, 1}, {49, 4, 2}};
    for (const Step& s : steps) {
        clock.advance(s.advance);
        // Woken workers leave the sleeper list at once; both are back asleep only after
        // they have counted.
        ASSERT_TRUE(clock.waitForSleepers(2));
        EXPECT_EQ(fast.wakeups.load(), s.fast) << "at " << clock.now();
        EXPECT_EQ(slow.wakeups.load(), s.slow) << "at " << clock.now();
    }
    EXPECT_EQ(clock.now(), 1100);
    EXPECT_EQ(nowMs(), 1100);

    fast.stop = true;
    slow.stop = true;
    clock.advance(100);
    EXPECT_TRUE(fast.thread.join(kInfinite));
    EXPECT_TRUE(slow.thread.join(kInfinite));
    EXPECT_EQ(clock.sleepers(), 0);
}

TEST(VirtualClock, OneLargeStepWakesASleeperOnce) {
    // A sleep is one deadline: jumping far past it wakes the worker once, not per period.
    VirtualClock clock;
    Sleeper s(10);
    s.start();
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1000);
    ASSERT_TRUE(clock.waitForSleepers(1));
    EXPECT_EQ(s.wakeups.load(), 1);
    s.stop = true;
    clock.advance(10);
    EXPECT_TRUE(s.thread.join());
}

TEST(VirtualClock, TickCountWrapsLikeA32BitCounter) {
    VirtualClock clock(0xFFFFFFFFLL - 5);
    EXPECT_EQ(tickCount(), 0xFFFFFFFFu - 5);
    clock.advance(10);
    EXPECT_EQ(tickCount(), 4u);
    EXPECT_EQ(nowMs(), 0xFFFFFFFFLL + 5);
}

TEST(VirtualClock, ZeroSleepAndBackwardStepsDoNotBlockOrRewind) {
    VirtualClock clock(50);
    sleepMs(0);
    sleepMs(-3);
    clock.advance(-10);
    EXPECT_EQ(clock.now(), 50);
    EXPECT_EQ(clock.sleepers(), 0);
    EXPECT_FALSE(clock.waitForSleepers(1, 1));
}

TEST(VirtualClock, RemovingTheClockReleasesRemainingSleepers) {
    Thread t;
    {
        VirtualClock clock;
        ASSERT_TRUE(t.start([] { sleepMs(1000000); }));
        ASSERT_TRUE(clock.waitForSleepers(1));
    }
    // The sleeper was released when the clock went; it does not sleep 1000 s in real time.
    EXPECT_TRUE(t.join(kInfinite));
}

TEST(RealClock, NeverRunsBackwards) {
    int64_t last = nowMs();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = nowMs();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
}  // namespace yx::sys
