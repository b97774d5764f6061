// The process clock: steady time by default, a VirtualClock while a test installs one.
#include "platform/sys/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/clock_internal.h"

namespace yx::sys {
namespace {

// The virtual clock's state lives in one static object rather than in the VirtualClock
// instance, so a thread that looks at it just as the clock is removed never touches freed
// memory; `active` tells whether it is in force.
struct VirtualCore {
    std::mutex m;
    std::condition_variable changed;  // the set of sleepers changed
    bool active = false;
    std::atomic<int64_t> now{0};
    std::vector<detail::TimedWaiter*> waiters;
};

VirtualCore& core() {
    static VirtualCore c;
    return c;
}

// Mirrors core().active for the lock-free fast path of nowMs().
std::atomic<bool> gVirtualActive{false};

// Milliseconds of the monotonic clock, which counts from the system's start like the tick
// count the program was written against (so it is never 0 in practice).
int64_t realNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

namespace detail {

bool virtualClockActive() {
    return gVirtualActive.load(std::memory_order_acquire);
}

namespace {

// Under the core's lock.
bool enlist(VirtualCore& c, TimedWaiter& w, int64_t deadlineMs) {
    w.deadline = deadlineMs;
    if (w.deadline <= c.now.load(std::memory_order_relaxed)) {
        w.fired = true;
        return false;
    }
    c.waiters.push_back(&w);
    c.changed.notify_all();
    return true;
}

}  // namespace

bool registerWaiter(TimedWaiter& w, int64_t timeoutMs) {
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    if (!c.active) return false;
    return enlist(c, w, c.now.load(std::memory_order_relaxed) + timeoutMs);
}

bool registerWaiterUntil(TimedWaiter& w, int64_t deadlineMs) {
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    if (!c.active) return false;
    return enlist(c, w, deadlineMs);
}

void unregisterWaiter(TimedWaiter& w) {
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    auto it = std::find(c.waiters.begin(), c.waiters.end(), &w);
    if (it != c.waiters.end()) {
        c.waiters.erase(it);
        c.changed.notify_all();
    }
}

}  // namespace detail

int64_t nowMs() {
    if (gVirtualActive.load(std::memory_order_acquire)) return core().now.load(std::memory_order_acquire);
    return realNowMs();
}

uint32_t tickCount() {
    return static_cast<uint32_t>(nowMs());
}

void sleepMs(int64_t ms) {
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    if (detail::virtualClockActive()) {
        std::mutex m;
        std::condition_variable cv;
        std::unique_lock<std::mutex> lock(m);
        detail::waitUntilOrTimeout(lock, cv, ms, [] { return false; });
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, detail::kLongestWaitMs)));
}

VirtualClock::VirtualClock(int64_t startMs) {
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    if (c.active) {
        std::fputs("VirtualClock: a second virtual clock was installed\n", stderr);
        std::abort();
    }
    c.now.store(startMs, std::memory_order_release);
    c.active = true;
    gVirtualActive.store(true, std::memory_order_release);
}

VirtualClock::~VirtualClock() {
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    // Whoever still waits is released as timed out, so no thread is left asleep forever.
    for (detail::TimedWaiter* w : c.waiters) detail::fireWaiter(*w);
    c.waiters.clear();
    c.active = false;
    gVirtualActive.store(false, std::memory_order_release);
    c.changed.notify_all();
}

int64_t VirtualClock::now() const {
    return core().now.load(std::memory_order_acquire);
}

void VirtualClock::advance(int64_t ms) {
    if (ms < 0) return;  // time never runs backwards
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    const int64_t now = c.now.load(std::memory_order_relaxed) + ms;
    c.now.store(now, std::memory_order_release);
    // Due waiters leave the list here, so sleepers() counts only those still asleep and a
    // test can wait for the woken threads to come back to their next sleep.
    auto due = std::stable_partition(c.waiters.begin(), c.waiters.end(),
                                     [now](const detail::TimedWaiter* w) { return w->deadline > now; });
    for (auto it = due; it != c.waiters.end(); ++it) detail::fireWaiter(**it);
    if (due != c.waiters.end()) {
        c.waiters.erase(due, c.waiters.end());
        c.changed.notify_all();
    }
}

int VirtualClock::sleepers() const {
    VirtualCore& c = core();
    std::lock_guard<std::mutex> g(c.m);
    return static_cast<int>(c.waiters.size());
}

bool VirtualClock::waitForSleepers(int n, int64_t realTimeoutMs) const {
    VirtualCore& c = core();
    std::unique_lock<std::mutex> lock(c.m);
    return c.changed.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                              [&] { return static_cast<int>(c.waiters.size()) >= n; });
}

}  // namespace yx::sys
