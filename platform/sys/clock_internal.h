// Shared between clock.cpp and sync.cpp: how a timed wait blocks on the process clock.
//
// Under the real clock a waiter simply waits on its own condition variable until a
// steady-clock deadline. Under a VirtualClock the waiter registers itself with the
// clock; advance() marks every waiter whose deadline is reached as fired, removes it
// from the clock's list (so sleepers() drops at once) and notifies its condition
// variable. Lock order: the clock's mutex before a waiter's mutex, never the reverse.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace yx::sys::detail {

struct TimedWaiter {
    std::mutex* m = nullptr;  // guards fired and the waiter's own state
    std::condition_variable* cv = nullptr;
    int64_t deadline = 0;  // virtual milliseconds
    bool fired = false;    // written under *m by the clock
};

// Registration with the virtual clock. registerWaiter returns false when no virtual
// clock is active (the caller then waits in real time) or the deadline has already
// passed (w.fired is then true).
bool registerWaiter(TimedWaiter& w, int64_t timeoutMs);
void unregisterWaiter(TimedWaiter& w);
bool virtualClockActive();

// Waits on cv (lock held on the mutex that cv's waiters use) until take() succeeds or
// timeoutMs has passed on the process clock; timeoutMs < 0 waits forever. take() runs
// under the lock and, when it returns true, has already claimed what the caller waits
// for (an auto-reset event clears itself there), so the result cannot be stolen while
// the lock is briefly released to leave the virtual clock's list. Returns with the lock
// held and the result of the last take().
// Longer time-outs are cut to this (about three years), so deadlines never overflow.
inline constexpr int64_t kLongestWaitMs = 100'000'000'000;

template <class Take>
bool waitUntilOrTimeout(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                        Take take) {
    if (take()) return true;
    if (timeoutMs == 0) return false;
    if (timeoutMs > kLongestWaitMs) timeoutMs = kLongestWaitMs;
    if (timeoutMs < 0) {
        cv.wait(lock, take);
        return true;
    }
    if (virtualClockActive()) {
        TimedWaiter w;
        w.m = lock.mutex();
        w.cv = &cv;
        lock.unlock();
        const bool registered = registerWaiter(w, timeoutMs);
        lock.lock();
        if (registered || w.fired) {
            bool taken = false;
            cv.wait(lock, [&] { return (taken = take()) || w.fired; });
            if (registered) {
                lock.unlock();
                unregisterWaiter(w);
                lock.lock();
            }
            return taken;
        }
        // The virtual clock went away between the check and the registration: real time.
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return cv.wait_until(lock, deadline, take);
}

}  // namespace yx::sys::detail
