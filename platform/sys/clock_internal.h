// Shared between clock.cpp and sync.cpp: how a timed wait blocks on the process clock.
//
// Under the real clock a waiter simply waits on its own condition variable until a
// steady-clock deadline. Under a VirtualClock the waiter registers itself with the
// clock; advance() marks every waiter whose deadline is reached as fired, removes it
// from the clock's list (so sleepers() drops at once) and notifies its condition
// variable. Lock order: the clock's mutex before a waiter's mutex, never the reverse.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace yx::sys::detail {

// A waiter that sleeps on a futex word instead (a lock-free wake) gives `word`: the clock then
// takes no lock of the waiter's, and firing sets kWordTimeUp in the word and wakes it.
struct TimedWaiter {
    std::mutex* m = nullptr;  // guards fired and the waiter's own state
    std::condition_variable* cv = nullptr;
    std::atomic<uint32_t>* word = nullptr;
    int64_t deadline = 0;  // virtual milliseconds
    bool fired = false;    // written under *m by the clock (for a word waiter: only while it enlists)
};

// The bit a firing clock sets in a word waiter's word.
inline constexpr uint32_t kWordTimeUp = 2;

// The futex calls on such a word (process-private). futexWait sleeps while the word still
// holds `seen`, at most `relative` when given; any wake, signal or spurious return ends it.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
inline void futexWait(std::atomic<uint32_t>& word, uint32_t seen, const timespec* relative) {
    (void)syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, relative, nullptr, 0);
}
inline void futexWakeAll(std::atomic<uint32_t>& word) {
    (void)syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

// Fires a waiter whose time is up (the clock's lock held).
inline void fireWaiter(TimedWaiter& w) {
    if (w.word) {
        w.word->fetch_or(kWordTimeUp, std::memory_order_acq_rel);
        futexWakeAll(*w.word);
        return;
    }
    std::lock_guard<std::mutex> g(*w.m);
    w.fired = true;
    w.cv->notify_all();
}

// Registration with the virtual clock. registerWaiter returns false when no virtual
// clock is active (the caller then waits in real time) or the deadline has already
// passed (w.fired is then true). registerWaiterUntil takes the deadline itself, on the
// process clock, so time that passes before the registration counts against it.
bool registerWaiter(TimedWaiter& w, int64_t timeoutMs);
bool registerWaiterUntil(TimedWaiter& w, int64_t deadlineMs);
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

// The virtual clock's half of a timed wait: `enlist` registers w (registerWaiter or
// registerWaiterUntil). Returns nothing when no virtual clock took the wait (the caller then
// waits in real time), else the result of the last take().
template <class Enlist, class Take>
std::optional<bool> waitOnVirtualClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Enlist enlist,
                                       Take& take) {
    if (!virtualClockActive()) return std::nullopt;
    TimedWaiter w;
    w.m = lock.mutex();
    w.cv = &cv;
    lock.unlock();
    const bool registered = enlist(w);
    lock.lock();
    if (!registered && !w.fired) return std::nullopt;  // the clock went away meanwhile
    bool taken = false;
    cv.wait(lock, [&] { return (taken = take()) || w.fired; });
    if (registered) {
        lock.unlock();
        unregisterWaiter(w);
        lock.lock();
    }
    return taken;
}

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
    if (const auto taken =
            waitOnVirtualClock(lock, cv, [timeoutMs](TimedWaiter& w) { return registerWaiter(w, timeoutMs); }, take))
        return *taken;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return cv.wait_until(lock, deadline, take);
}

// The same wait up to a deadline on the process clock (a value of nowMs()), however late the
// waiter gets to it.
template <class Take>
bool waitUntilDeadline(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t deadlineMs,
                       Take take) {
    if (take()) return true;
    if (const auto taken = waitOnVirtualClock(
            lock, cv, [deadlineMs](TimedWaiter& w) { return registerWaiterUntil(w, deadlineMs); }, take))
        return *taken;
    // The real process clock counts the steady clock's milliseconds; far deadlines are cut
    // like long time-outs, so the conversion never overflows.
    const auto now = std::chrono::steady_clock::now();
    const int64_t longest =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() + kLongestWaitMs;
    const std::chrono::steady_clock::time_point deadline{std::chrono::milliseconds(std::min(deadlineMs, longest))};
    return cv.wait_until(lock, deadline, take);
}

}  // namespace yx::sys::detail
