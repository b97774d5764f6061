// Events and threads under the real and the virtual clock.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/sync.h"

namespace yx::sys {
namespace {

// Runs each case once with the real clock and once with a virtual one.
class EitherClock : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam()) clock_ = std::make_unique<VirtualClock>(0);
    }
    // Lets a timed wait of timeoutMs on another thread expire.
    void letTimeOutPass(int64_t timeoutMs) {
        if (clock_) {
            ASSERT_TRUE(clock_->waitForSleepers(1));
            clock_->advance(timeoutMs);
        }
        // The real clock passes by itself.
    }
    // A wake-up (`give` wakes it) ends one wait, given before the wait or during it, and a
    // wait without one ends when its time is up.
    template <class Wake, class Give>
    void expectOneWaitPerWake(Wake& wake, Give give) {
        // Wakes given while nothing waits end the next wait, once.
        give();
        give();
        EXPECT_TRUE(wake.wait(0));
        EXPECT_FALSE(wake.wait(0));
        give();
        EXPECT_TRUE(wake.wait(1000000)) << "a wake given earlier ends a timed wait at once";

        // A timed wait ends when its time is up.
        std::atomic<int> result{-1};
        Thread t;
        ASSERT_TRUE(t.start([&] { result = wake.wait(30) ? 1 : 0; }));
        letTimeOutPass(30);
        ASSERT_TRUE(t.join());
        EXPECT_EQ(result.load(), 0);

        // A wake from another thread ends a wait in progress, timed or endless.
        for (const int64_t timeout : {int64_t{1000000}, kInfinite}) {
            result = -1;
            ASSERT_TRUE(t.start([&] { result = wake.wait(timeout) ? 1 : 0; }));
            if (clock_ && timeout != kInfinite) {
                ASSERT_TRUE(clock_->waitForSleepers(1)) << "the waiting thread counts as a sleeper";
            }
            give();
            ASSERT_TRUE(t.join());
            EXPECT_EQ(result.load(), 1);
            EXPECT_FALSE(wake.wait(0)) << "the wake was taken by the wait it ended";
        }
    }
    std::unique_ptr<VirtualClock> clock_;
};

TEST_P(EitherClock, TimedWaitTellsTimeoutFromSignaled) {
    for (bool manual : {true, false}) {
        Event e(manual);
        WaitResult r = WaitResult::Signaled;
        Thread t;
        ASSERT_TRUE(t.start([&] { r = e.wait(30); }));
        letTimeOutPass(30);
        ASSERT_TRUE(t.join());
        EXPECT_EQ(r, WaitResult::Timeout) << "manual=" << manual;

        r = WaitResult::Timeout;
        ASSERT_TRUE(t.start([&] { r = e.wait(1000000); }));
        if (clock_) {
            ASSERT_TRUE(clock_->waitForSleepers(1));
        }
        e.set();
        ASSERT_TRUE(t.join());
        EXPECT_EQ(r, WaitResult::Signaled) << "manual=" << manual;
        EXPECT_EQ(e.isSet(), manual) << "an auto-reset event clears itself when it releases a waiter";
    }
}

TEST_P(EitherClock, ZeroTimeoutOnlyTestsTheState) {
    Event manual(true, true), automatic(false, true), clear(true);
    EXPECT_EQ(manual.wait(0), WaitResult::Signaled);
    EXPECT_EQ(manual.wait(0), WaitResult::Signaled);
    EXPECT_EQ(automatic.wait(0), WaitResult::Signaled);
    EXPECT_EQ(automatic.wait(0), WaitResult::Timeout);
    EXPECT_EQ(clear.wait(0), WaitResult::Timeout);
    manual.reset();
    EXPECT_EQ(manual.wait(0), WaitResult::Timeout);
}

TEST_P(EitherClock, HugeTimeoutsWaitUntilSignaled) {
    Event e(false);
    WaitResult r = WaitResult::Timeout;
    Thread t;
    ASSERT_TRUE(t.start([&] { r = e.wait(INT64_MAX); }));
    if (clock_) {
        ASSERT_TRUE(clock_->waitForSleepers(1));
        clock_->advance(1000000);
    }
    e.set();
    ASSERT_TRUE(t.join());
    EXPECT_EQ(r, WaitResult::Signaled);
}

TEST_P(EitherClock, JoinTimesOutWithoutStoppingTheThread) {
    Event release(true);
    std::atomic<bool> finished{false};
    Thread t;
    ASSERT_TRUE(t.start([&] {
        release.wait();
        finished.store(true, std::memory_order_release);
    }));
    bool joined = true;
    Thread joiner;
    ASSERT_TRUE(joiner.start([&] { joined = t.join(20); }));
    letTimeOutPass(20);
    ASSERT_TRUE(joiner.join());
    EXPECT_FALSE(joined);
    EXPECT_TRUE(t.running());
    EXPECT_FALSE(finished.load());
    EXPECT_FALSE(t.start([] {})) << "a running thread cannot be started again";

    release.set();
    EXPECT_TRUE(t.join());
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(t.running());
}

TEST_P(EitherClock, AWakeSignalEndsOneWaitAndTimesOutOtherwise) {
    WakeSignal signal;
    expectOneWaitPerWake(signal, [&signal] { signal.wake(); });
}

TEST_P(EitherClock, ALockFreeWakeEndsOneWaitAndTimesOutOtherwise) {
    LockFreeWake wake;
    expectOneWaitPerWake(wake, [&wake] { wake.set(); });
    wake.set();
    wake.reset();
    EXPECT_FALSE(wake.wait(0)) << "a reset takes back a wake not yet taken";
}

// A loop of waits toward one end: time that passes before a wait begins counts against it.
TEST_P(EitherClock, AWaitTowardADeadlineEndsThereHoweverLateItBegins) {
    WakeSignal signal;
    EXPECT_FALSE(signal.waitUntil(nowMs())) << "a deadline already reached ends the wait at once";
    signal.wake();
    EXPECT_TRUE(signal.waitUntil(nowMs() - 1)) << "a wake given earlier is taken even after the deadline";

    const int64_t end = nowMs() + 100;
    if (clock_) clock_->advance(60);  // most of the time passes before the waiter gets there
    std::atomic<int> result{-1};
    Thread t;
    ASSERT_TRUE(t.start([&] { result = signal.waitUntil(end) ? 1 : 0; }));
    letTimeOutPass(40);
    ASSERT_TRUE(t.join());
    EXPECT_EQ(result.load(), 0);
    EXPECT_GE(nowMs(), end);
    if (clock_) {
        EXPECT_EQ(clock_->now(), 100) << "the wait ended at its deadline, not 100 ms after it began";
    }

    // The farthest deadline waits until woken.
    result = -1;
    ASSERT_TRUE(t.start([&] { result = signal.waitUntil(INT64_MAX) ? 1 : 0; }));
    if (clock_) {
        ASSERT_TRUE(clock_->waitForSleepers(1));
        clock_->advance(1000000);
    }
    signal.wake();
    ASSERT_TRUE(t.join());
    EXPECT_EQ(result.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, EitherClock, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Virtual" : "Real"; });

// Threads that each wait once on an event. The waits are timed (far beyond the test) so
// that a virtual clock counts them as sleepers.
struct Waiters {
    Waiters(Event& e, int n) {
        for (int i = 0; i < n; ++i) {
            threads.push_back(std::make_unique<Thread>());
            EXPECT_TRUE(threads.back()->start([this, &e] {
                if (e.wait(1000000) == WaitResult::Signaled) released.fetch_add(1);
            }));
        }
    }
    void joinAll() {
        for (auto& t : threads) EXPECT_TRUE(t->join());
    }
    std::atomic<int> released{0};
    std::vector<std::unique_ptr<Thread>> threads;
};

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
    VirtualClock clock;
    Event e(true);
    Waiters w(e, 3);
    ASSERT_TRUE(clock.waitForSleepers(3));
    e.set();
    w.joinAll();
    EXPECT_EQ(w.released.load(), 3);
    EXPECT_TRUE(e.isSet());
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    VirtualClock clock;
    Event e(false);
    Waiters w(e, 3);
    ASSERT_TRUE(clock.waitForSleepers(3));
    for (int n = 1; n <= 3; ++n) {
        e.set();
        while (w.released.load() < n) sleepMs(0);
        // The released waiter has left; the others still sleep and the event is clear.
        EXPECT_EQ(clock.sleepers(), 3 - n);
        EXPECT_FALSE(e.isSet());
    }
    w.joinAll();
    EXPECT_EQ(w.released.load(), 3);
}

TEST(Event, AutoResetSetsAreNeitherLostNorDuplicatedUnderContention) {
    // Ping-pong: every set is consumed by exactly one wait.
    Event ping(false), pong(false);
    constexpr int kRounds = 2000;
    std::atomic<int> served{0};
    Thread t;
    ASSERT_TRUE(t.start([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (ping.wait() != WaitResult::Signaled) return;
            served.fetch_add(1, std::memory_order_relaxed);
            pong.set();
        }
    }));
    for (int i = 0; i < kRounds; ++i) {
        ping.set();
        ASSERT_EQ(pong.wait(), WaitResult::Signaled);
    }
    EXPECT_TRUE(t.join());
    EXPECT_EQ(served.load(), kRounds);
}

TEST(Event, TimedWaitersRaceAdvanceAndSetWithoutLosingASet) {
    // Waiters with short time-outs while the clock runs and a setter fires: a set is
    // taken at most once, and a waiter either takes one or times out.
    VirtualClock clock;
    Event e(false);
    constexpr int kSets = 300;
    std::atomic<int> signaled{0};
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Thread>> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::make_unique<Thread>());
        ASSERT_TRUE(waiters.back()->start([&] {
            while (!stop.load(std::memory_order_acquire))
                if (e.wait(3) == WaitResult::Signaled) signaled.fetch_add(1);
        }));
    }
    for (int i = 0; i < kSets; ++i) {
        e.set();
        clock.advance(1);
    }
    // Drain: whatever is still set is taken by the next wait.
    while (e.isSet()) clock.advance(1);
    stop = true;
    clock.advance(10);
    for (auto& w : waiters) {
        while (!w->join(0)) clock.advance(10);
    }
    EXPECT_LE(signaled.load(), kSets);
    EXPECT_GE(signaled.load(), 1);
}

// A thread that wakes another many times, each time once the other has taken the last, while
// the waiter's short time-outs race a running virtual clock: no wake is lost (each round ends)
// and none is taken twice.
TEST(LockFreeWake, WakesRacingTheClockAndTimeOutsAreNeitherLostNorDuplicated) {
    VirtualClock clock;
    LockFreeWake ping, pong;
    constexpr int kRounds = 500;
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    Thread ticker, waiter;
    ASSERT_TRUE(ticker.start([&] {
        while (!stop.load(std::memory_order_acquire)) clock.advance(1);
    }));
    ASSERT_TRUE(waiter.start([&] {
        for (int i = 0; i < kRounds; ++i) {
            while (!ping.wait(3)) {
            }
            taken.fetch_add(1, std::memory_order_relaxed);
            pong.set();
        }
    }));
    for (int i = 0; i < kRounds; ++i) {
        ping.set();
        ASSERT_TRUE(pong.wait(kInfinite));
        EXPECT_EQ(taken.load(std::memory_order_relaxed), i + 1);
    }
    EXPECT_TRUE(waiter.join());
    stop = true;
    EXPECT_TRUE(ticker.join());
    EXPECT_FALSE(ping.wait(0)) << "no wake was left over";
}

TEST(Thread, RunsNamedAndRestartsAfterItsBodyReturns) {
    Thread t;
    std::string seenName;
    ASSERT_TRUE(t.start(
        [&] {
            char buf[32] = {};
            pthread_getname_np(pthread_self(), buf, sizeof buf);
            seenName = buf;
        },
        ThreadPriority::TimeCritical, "engine-refill-thread-long-name"));
    ASSERT_TRUE(t.join());
    EXPECT_EQ(seenName, "engine-refill-t");  // the kernel keeps 15 characters

    int runs = 0;
    ASSERT_TRUE(t.start([&] { ++runs; }, ThreadPriority::AboveNormal));
    while (t.running()) sleepMs(0);
    ASSERT_TRUE(t.start([&] { ++runs; })) << "a finished thread may be started again without a join";
    ASSERT_TRUE(t.join());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(t.start(nullptr));
}

TEST(Thread, ABodyThatThrowsEndsOnlyItsThread) {
    Thread t;
    ASSERT_TRUE(t.start([] { throw std::runtime_error("worker failed"); }));
    EXPECT_TRUE(t.join());
    EXPECT_FALSE(t.running());
}

TEST(Thread, AThreadCannotJoinItself) {
    Thread t;
    bool joinedItself = true;
    ASSERT_TRUE(t.start([&] { joinedItself = t.join(kInfinite); }));
    EXPECT_TRUE(t.join());
    EXPECT_FALSE(joinedItself);
}

// Records violations instead of aborting.
struct LockOrderLog {
    static inline std::vector<std::string> seen;
    static void record(const OrderedMutex& held, const OrderedMutex& wanted) {
        seen.push_back(std::string(wanted.name()) + " after " + held.name());
    }
};

TEST(OrderedMutex, TakingALowerRankWhileHoldingAHigherOneIsReported) {
#ifndef YX_DEBUG_CHECKS
    GTEST_SKIP() << "lock order is checked in debug builds only";
#endif
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the thread sanitizer reports the deliberate inversions itself";
#endif
    LockOrderLog::seen.clear();
    setLockOrderHandler(&LockOrderLog::record);
    OrderedMutex ring(10, "ring"), voices(20, "voices"), file(30, "file");
    {
        std::scoped_lock a(ring);
        std::lock_guard b(voices);
        std::lock_guard again(ring);  // recursion is no violation
        std::lock_guard c(file);
    }
    EXPECT_TRUE(LockOrderLog::seen.empty());
    {
        std::lock_guard a(file);
        std::lock_guard b(voices);
    }
    {
        std::lock_guard a(voices);
        std::lock_guard b(voices);
        OrderedMutex peer(20, "peer");
        std::lock_guard c(peer);  // equal ranks have no order: refused too
    }
    // Another thread holds nothing, so any order starts afresh there.
    Thread t;
    ASSERT_TRUE(t.start([&] { std::lock_guard a(ring); }));
    {
        std::lock_guard a(file);
        ASSERT_TRUE(t.join());
    }
    setLockOrderHandler(nullptr);
    EXPECT_EQ(LockOrderLog::seen, (std::vector<std::string>{"voices after file", "peer after voices"}));
}

TEST(Thread, PriorityCanBeRaisedWhileRunning) {
    Event release(true);
    std::atomic<pid_t> tid{0};
    Thread t;
    ASSERT_TRUE(t.start([&] {
        tid = gettid();
        release.wait();
    }));
    while (tid.load() == 0) sleepMs(0);
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load()));
    // Raising needs privileges; when refused the thread keeps its priority, when allowed it
    // changes. Either way nothing else happens.
    if (t.setPriority(ThreadPriority::AboveNormal))
        EXPECT_LT(getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load())), before);
    else
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load())), before);
    release.set();
    ASSERT_TRUE(t.join());
    EXPECT_FALSE(t.setPriority(ThreadPriority::Highest)) << "no running thread";
}

TEST(Thread, AnAbandonedThreadRunsOnAfterItsObjectIsGone) {
    // The body owns what it uses, as a worker that may be abandoned must.
    auto release = std::make_shared<Event>(true);
    auto done = std::make_shared<Event>(true);
    {
        Thread t;
        ASSERT_TRUE(t.start([release, done] {
            release->wait();
            done->set();
        }));
        EXPECT_FALSE(t.join(0));
        EXPECT_TRUE(t.abandon());
        EXPECT_FALSE(t.running());
        EXPECT_FALSE(t.abandon());
        int again = 0;
        ASSERT_TRUE(t.start([&] { again = 1; })) << "the object is free for a new thread";
        ASSERT_TRUE(t.join());
        EXPECT_EQ(again, 1);
    }
    release->set();
    EXPECT_EQ(done->wait(), WaitResult::Signaled);
}

TEST(Thread, JoinWithoutStartSucceeds) {
    Thread t;
    EXPECT_TRUE(t.join(0));
    EXPECT_FALSE(t.running());
}

}  // namespace
}  // namespace yx::sys
