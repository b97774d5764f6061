// Events and worker threads on top of the process clock.
#include "platform/sys/sync.h"
#include "platform/sys/thread_role.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sys/clock_internal.h"

namespace yx::sys {

struct Event::State {
    std::mutex m;
    std::condition_variable cv;
    bool manualReset = false;
    bool set = false;
};

Event::Event(bool manualReset, bool initiallySet) : s_(std::make_unique<State>()) {
    s_->manualReset = manualReset;
    s_->set = initiallySet;
}

Event::~Event() = default;

void Event::set() {
    std::lock_guard<std::mutex> g(s_->m);
    s_->set = true;
    if (s_->manualReset)
        s_->cv.notify_all();
    else
        s_->cv.notify_one();
}

void Event::reset() {
    std::lock_guard<std::mutex> g(s_->m);
    s_->set = false;
}

bool Event::isSet() const {
    std::lock_guard<std::mutex> g(s_->m);
    return s_->set;
}

WaitResult Event::wait(int64_t timeoutMs) {
    State& s = *s_;
    std::unique_lock<std::mutex> lock(s.m);
    const bool taken = detail::waitUntilOrTimeout(lock, s.cv, timeoutMs, [&s] {
        if (!s.set) return false;
        if (!s.manualReset) s.set = false;  // an auto-reset event releases exactly one waiter
        return true;
    });
    return taken ? WaitResult::Signaled : WaitResult::Timeout;
}

namespace {
constexpr uint32_t kWoken = 1;  // the bit set() sets in a LockFreeWake's word
}  // namespace

void LockFreeWake::set() {
    // Only the set that finds the wake not yet given can have a sleeper to wake.
    if ((word_.fetch_or(kWoken, std::memory_order_acq_rel) & kWoken) == 0) detail::futexWakeAll(word_);
}

void LockFreeWake::reset() { word_.fetch_and(~kWoken, std::memory_order_acq_rel); }

bool LockFreeWake::take() { return (word_.fetch_and(~kWoken, std::memory_order_acq_rel) & kWoken) != 0; }

// Under a VirtualClock: false when none took the wait (the caller then waits in real time),
// else true with `taken` telling whether a wake ended it.
bool LockFreeWake::waitOnVirtualClock(int64_t timeoutMs, bool& taken) {
    if (!detail::virtualClockActive()) return false;
    word_.fetch_and(~detail::kWordTimeUp, std::memory_order_acq_rel);  // left by an earlier wait's firing
    detail::TimedWaiter w;
    w.word = &word_;
    const bool registered = detail::registerWaiter(w, timeoutMs);
    if (!registered && !w.fired) return false;  // the clock went away meanwhile
    taken = false;
    for (;;) {
        const uint32_t seen = word_.load(std::memory_order_acquire);
        if ((seen & kWoken) != 0) {
            if ((taken = take())) break;
            continue;
        }
        if (!registered || (seen & detail::kWordTimeUp) != 0) break;
        detail::futexWait(word_, seen, nullptr);
    }
    if (registered) detail::unregisterWaiter(w);
    return true;
}

bool LockFreeWake::wait(int64_t timeoutMs) {
    if (take()) return true;
    if (timeoutMs == 0) return false;
    if (timeoutMs > detail::kLongestWaitMs) timeoutMs = detail::kLongestWaitMs;
    if (bool taken = false; timeoutMs > 0 && waitOnVirtualClock(timeoutMs, taken)) return taken;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const uint32_t seen = word_.load(std::memory_order_acquire);
        if ((seen & kWoken) != 0) {
            if (take()) return true;
            continue;
        }
        if (timeoutMs < 0) {
            detail::futexWait(word_, seen, nullptr);
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec relative{static_cast<time_t>(s.count()),
                                static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - s).count())};
        detail::futexWait(word_, seen, &relative);
    }
}

void WakeSignal::wake() {
    {
        std::lock_guard<std::mutex> g(m_);
        woken_ = true;
    }
    cv_.notify_one();
}

bool WakeSignal::wait(int64_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    return detail::waitUntilOrTimeout(lock, cv_, timeoutMs, [this] { return takeWake(); });
}

bool WakeSignal::waitUntil(int64_t deadlineMs) {
    std::unique_lock<std::mutex> lock(m_);
    return detail::waitUntilDeadline(lock, cv_, deadlineMs, [this] { return takeWake(); });
}

bool WakeSignal::takeWake() {
    if (!woken_) return false;
    woken_ = false;
    return true;
}

namespace {

// Best-effort priority through the thread's nice value. Real-time scheduling classes are
// deliberately not used: a busy worker under SCHED_FIFO can starve the whole machine, and
// without privileges raising priority fails anyway, which is ignored.
// Priorities are offsets from the process's own nice value, so a program started with
// "nice" keeps its place relative to the rest of the system.
bool applyPriority(pid_t tid, ThreadPriority priority) {
    static const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    int offset = 0;
    switch (priority) {
        case ThreadPriority::Normal:
            offset = 0;
            break;
        case ThreadPriority::AboveNormal:
            offset = -2;
            break;
        case ThreadPriority::Highest:
            offset = -5;
            break;
        case ThreadPriority::TimeCritical:
            offset = -10;
            break;
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), base + offset) == 0;
}

void applyName(const std::string& name) {
    if (name.empty()) return;
    char buf[16];  // the kernel keeps 15 characters
    std::strncpy(buf, name.c_str(), sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    (void)pthread_setname_np(pthread_self(), buf);
}

}  // namespace

// What the worker touches lives apart from the Thread object, so a thread that is left to
// run on (abandon) never reaches freed memory.
struct ThreadShared {
    Event finished{true, true};
    std::atomic<bool> running{false};
    std::atomic<std::thread::id> worker{};
    std::atomic<pid_t> tid{0};
};

struct Thread::State {
    std::thread thread;
    std::shared_ptr<ThreadShared> shared = std::make_shared<ThreadShared>();
};

Thread::Thread() : s_(std::make_unique<State>()) {}

Thread::~Thread() {
    if (!join(kInfinite) && s_->thread.joinable()) s_->thread.detach();  // destroyed by its own thread
}

namespace {
// Threads started above normal priority are the sound path's: they must not wait for the disk.
thread_local bool tSoundPathThread = false;
}  // namespace

bool onSoundPathThread() { return tSoundPathThread; }

bool Thread::start(std::function<void()> body, ThreadPriority priority, const char* name) {
    if (!body) return false;
    State& s = *s_;
    if (s.thread.joinable()) {
        if (s.shared->running.load(std::memory_order_acquire)) return false;
        s.thread.join();  // the body has returned; only the thread's exit is left
    }
    auto shared = std::make_shared<ThreadShared>();
    shared->finished.reset();
    shared->running.store(true, std::memory_order_release);
    s.shared = shared;
    std::string threadName = name ? name : "";
    try {
        s.thread = std::thread([shared, body = std::move(body), priority, threadName] {
            shared->worker.store(std::this_thread::get_id(), std::memory_order_release);
            shared->tid.store(gettid(), std::memory_order_release);
            if (priority != ThreadPriority::Normal) {
                applyPriority(gettid(), priority);
                tSoundPathThread = true;
            }
            applyName(threadName);
            try {
                body();
            } catch (...) {
                // A worker's failure ends the worker, never the process.
            }
            shared->running.store(false, std::memory_order_release);
            shared->finished.set();
        });
    } catch (const std::system_error&) {
        shared->running.store(false, std::memory_order_release);
        shared->finished.set();
        return false;
    }
    return true;
}

bool Thread::join(int64_t timeoutMs) {
    State& s = *s_;
    // A thread cannot wait for itself. Checked first: the worker may run before the owner
    // has finished storing its std::thread.
    if (s.shared->worker.load(std::memory_order_acquire) == std::this_thread::get_id()) return false;
    if (!s.thread.joinable()) return true;
    if (s.shared->finished.wait(timeoutMs) != WaitResult::Signaled) return false;
    s.thread.join();
    return true;
}

bool Thread::running() const {
    return s_->shared->running.load(std::memory_order_acquire);
}

bool Thread::setPriority(ThreadPriority priority) {
    const pid_t tid = s_->shared->tid.load(std::memory_order_acquire);
    if (tid == 0 || !running()) return false;
    return applyPriority(tid, priority);
}

bool Thread::abandon() {
    State& s = *s_;
    if (!s.thread.joinable() || !running()) return false;
    s.thread.detach();
    s.shared = std::make_shared<ThreadShared>();
    return true;
}

bool setCurrentThreadPriority(ThreadPriority priority) {
    return applyPriority(gettid(), priority);
}

namespace {

std::atomic<LockOrderHandler> gLockOrderHandler{nullptr};

#ifdef YX_DEBUG_CHECKS
// The ranked mutexes this thread holds, in the order taken (a recursive take appears again).
thread_local std::vector<const OrderedMutex*> tHeld;

void checkOrder(const OrderedMutex& wanted) {
    for (const OrderedMutex* held : tHeld) {
        if (held == &wanted) return;  // recursion: the order was checked at the first take
    }
    for (const OrderedMutex* held : tHeld) {
        if (held->rank() >= wanted.rank()) {
            if (LockOrderHandler h = gLockOrderHandler.load(std::memory_order_acquire)) {
                h(*held, wanted);
                return;
            }
            std::fprintf(stderr,
                         "lock order violated: taking \"%s\" (rank %d) while holding \"%s\" (rank %d)\n",
                         wanted.name(), wanted.rank(), held->name(), held->rank());
            std::abort();
        }
    }
}
#endif

}  // namespace

void setLockOrderHandler(LockOrderHandler handler) {
    gLockOrderHandler.store(handler, std::memory_order_release);
}

OrderedMutex::OrderedMutex(int rank, const char* name) : rank_(rank), name_(name ? name : "") {}

void OrderedMutex::lock() {
#ifdef YX_DEBUG_CHECKS
    checkOrder(*this);
#endif
    m_.lock();
#ifdef YX_DEBUG_CHECKS
    tHeld.push_back(this);
#endif
}

bool OrderedMutex::try_lock() {
    if (!m_.try_lock()) return false;
#ifdef YX_DEBUG_CHECKS
    tHeld.push_back(this);
#endif
    return true;
}

void OrderedMutex::unlock() {
#ifdef YX_DEBUG_CHECKS
    for (auto it = tHeld.rbegin(); it != tHeld.rend(); ++it) {
        if (*it == this) {
            tHeld.erase(std::next(it).base());
            break;
        }
    }
#endif
    m_.unlock();
}

}  // namespace yx::sys
