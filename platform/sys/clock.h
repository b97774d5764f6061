// Process-wide time: the millisecond clock, Sleep, and a virtual clock for tests.
//
// Every piece of the program that sleeps or waits with a time-out goes through this
// header (sleepMs, Event::wait, Thread::join), never through std::this_thread::sleep_for.
// A test installs a VirtualClock; from then on time stands still until the test calls
// advance(), and every sleeper and timed waiter of every thread whose deadline has been
// reached wakes up. Multi-threaded tests therefore run deterministically and fast.
#pragma once

#include <cstdint>

namespace yx::sys {

inline constexpr int64_t kInfinite = -1;

// Milliseconds since an arbitrary start, never decreasing (timeGetTime / GetTickCount).
int64_t nowMs();
// The same value as a wrapping 32-bit count, for code that stores it in a Long.
uint32_t tickCount();
// Sleep(ms). sleepMs(0) gives up the rest of the time slice and returns.
void sleepMs(int64_t ms);

// Installs itself as the process clock on construction and restores the real clock on
// destruction. At most one at a time.
class VirtualClock {
public:
    explicit VirtualClock(int64_t startMs = 0);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    int64_t now() const;
    // Moves time forward by ms, waking every sleeper and timed waiter whose deadline is
    // reached. Returns once the woken threads have been released (not necessarily run).
    void advance(int64_t ms);
    // Number of threads currently blocked in sleepMs or a timed wait on this clock.
    int sleepers() const;
    // Blocks (in real time, at most realTimeoutMs) until at least n threads sleep on this
    // clock. Lets a test wait for a worker to reach its next sleep before advancing.
    bool waitForSleepers(int n, int64_t realTimeoutMs = 5000) const;
};

}  // namespace yx::sys
