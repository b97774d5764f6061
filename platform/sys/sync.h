// Threads and events. Events are unnamed (no other process can reach them); waits with
// a time-out follow the process clock of clock.h, so a VirtualClock drives them too.
// Stops are cooperative: nothing here kills a thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/sys/clock.h"

namespace yx::sys {

enum class WaitResult { Signaled, Timeout };

// Manual-reset events stay set until reset(); auto-reset events release one waiter and
// clear themselves.
class Event {
  public:
    explicit Event(bool manualReset, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // timeoutMs = kInfinite waits forever; 0 only tests the state.
    WaitResult wait(int64_t timeoutMs = kInfinite);

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// An auto-reset wake-up whose set() takes no lock at all: a word of its own, changed
// atomically, and the system's futex for the sleep. For a thread that must never wait on
// another (one that makes sound) waking the user-interface thread, whatever that thread
// holds meanwhile. A wait takes the wake; several sets before a wait end that one wait only.
// Waits follow the process clock as Event's do (a VirtualClock counts the waiter as a sleeper
// and its advance() ends the time-out).
class LockFreeWake {
  public:
    LockFreeWake() = default;
    LockFreeWake(const LockFreeWake&) = delete;
    LockFreeWake& operator=(const LockFreeWake&) = delete;

    void set();
    void reset();
    // timeoutMs = kInfinite waits forever; 0 only takes a wake already given. True when a
    // wake ended the wait.
    bool wait(int64_t timeoutMs);

  private:
    bool take();
    bool waitOnVirtualClock(int64_t timeoutMs, bool& taken);
    std::atomic<uint32_t> word_{0};
};

// An auto-reset wake-up for one waiting thread, held in place: it takes nothing from the heap,
// so an object that outlives the statics of the libraries using it (the engine's platform) can
// hold one. wake() ends the wait in progress, or the next one when nothing waits yet; several
// wakes before a wait end that one wait only. The wait follows the process clock: under a
// VirtualClock the waiting thread counts as a sleeper and advance() ends its time-out.
class WakeSignal {
  public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void wake();
    // Waits until woken or until timeoutMs has passed on the process clock; kInfinite waits
    // forever, 0 only takes a wake already given. True when a wake ended the wait.
    bool wait(int64_t timeoutMs);
    // Waits until woken or until the process clock reaches deadlineMs (a value of nowMs()).
    // A loop of waits toward one end uses this: time that passes between its waits, even a
    // virtual clock's step, counts against the same end.
    bool waitUntil(int64_t deadlineMs);

  private:
    bool takeWake();  // under m_

    std::mutex m_;
    std::condition_variable cv_;
    bool woken_ = false;
};

enum class ThreadPriority { Normal, AboveNormal, Highest, TimeCritical };

// A joinable worker thread. The destructor joins (the body must watch its own stop flag).
class Thread {
  public:
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread; the priority is a best-effort hint. False when a thread
    // of this object is already running or the system refuses a new thread.
    bool start(std::function<void()> body, ThreadPriority priority = ThreadPriority::Normal,
               const char* name = nullptr);
    // Waits until the body has returned; true when it has (then the thread is joined),
    // false on time-out. timeoutMs = kInfinite waits forever.
    bool join(int64_t timeoutMs = kInfinite);
    bool running() const;
    // Changes the running thread's priority (like raising a worker once it has begun).
    // Best effort: false when there is no running thread or the system refuses.
    bool setPriority(ThreadPriority priority);
    // For the shut-down path after join() timed out: leaves the thread to run on, unkilled,
    // until it returns or the process ends; this object may then start a new one. False
    // when no thread is running.
    bool abandon();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// The calling thread's priority; best effort, false when the system refuses.
bool setCurrentThreadPriority(ThreadPriority priority);

// Recursive critical section, the engine's and the controls' lock type.
using RecursiveMutex = std::recursive_mutex;

// A recursive mutex with a rank, for locks whose order matters. A thread may take a ranked
// mutex only while every other ranked mutex it holds has a lower rank (taking one it already
// holds again is fine). Builds with YX_DEBUG_CHECKS check this on every lock and report a
// violation to the handler below (by default: message and abort); other builds do not check.
class OrderedMutex {
  public:
    OrderedMutex(int rank, const char* name);
    OrderedMutex(const OrderedMutex&) = delete;
    OrderedMutex& operator=(const OrderedMutex&) = delete;

    void lock();
    bool try_lock();  // never blocks, so never checked
    void unlock();
    int rank() const { return rank_; }
    const char* name() const { return name_; }

  private:
    std::recursive_mutex m_;
    int rank_;
    const char* name_;
};

// Called with the held and the wanted mutex on a lock-order violation; null restores the
// default. Tests install one to observe violations.
using LockOrderHandler = void (*)(const OrderedMutex& held, const OrderedMutex& wanted);
void setLockOrderHandler(LockOrderHandler handler);

}  // namespace yx::sys
