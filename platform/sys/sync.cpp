// Events and worker threads on top of the process clock.
#include "platform/sys/sync.h"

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

// Best-effort priority through the thread's nice value. Real-time scheduling classes are
// deliberately not used: a busy worker under SCHED_FIFO can starve the whole machine, and
// without privileges raising priority fails anyway, which is ignored.
void applyPriority(ThreadPriority priority) {
    int nice = 0;
    switch (priority) {
        case ThreadPriority::Normal:
            return;
        case ThreadPriority::AboveNormal:
            nice = -2;
            break;
        case ThreadPriority::Highest:
            nice = -5;
            break;
        case ThreadPriority::TimeCritical:
            nice = -10;
            break;
    }
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

void applyName(const std::string& name) {
    if (name.empty()) return;
    char buf[16];  // the kernel keeps 15 characters
    std::strncpy(buf, name.c_str(), sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    (void)pthread_setname_np(pthread_self(), buf);
}

}  // namespace

struct Thread::State {
    std::thread thread;
    Event finished{true, true};
    std::atomic<bool> running{false};
    std::atomic<std::thread::id> worker{};
};

Thread::Thread() : s_(std::make_unique<State>()) {}

Thread::~Thread() {
    join(kInfinite);
}

bool Thread::start(std::function<void()> body, ThreadPriority priority, const char* name) {
    if (!body) return false;
    State& s = *s_;
    if (s.thread.joinable()) {
        if (s.running.load(std::memory_order_acquire)) return false;
        s.thread.join();  // the body has returned; only the thread's exit is left
    }
    s.finished.reset();
    s.running.store(true, std::memory_order_release);
    std::string threadName = name ? name : "";
    try {
        s.thread = std::thread([&s, body = std::move(body), priority, threadName] {
            s.worker.store(std::this_thread::get_id(), std::memory_order_release);
            applyPriority(priority);
            applyName(threadName);
            try {
                body();
            } catch (...) {
                // A worker's failure ends the worker, never the process.
            }
            s.running.store(false, std::memory_order_release);
            s.finished.set();
        });
    } catch (const std::system_error&) {
        s.running.store(false, std::memory_order_release);
        s.finished.set();
        return false;
    }
    return true;
}

bool Thread::join(int64_t timeoutMs) {
    State& s = *s_;
    // A thread cannot wait for itself. Checked first: the worker may run before the owner
    // has finished storing its std::thread.
    if (s.worker.load(std::memory_order_acquire) == std::this_thread::get_id()) return false;
    if (!s.thread.joinable()) return true;
    if (s.finished.wait(timeoutMs) != WaitResult::Signaled) return false;
    s.thread.join();
    return true;
}

bool Thread::running() const {
    return s_->running.load(std::memory_order_acquire);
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
