// Moves the virtual sound device along with the process clock, as a sound card's own clock
// would: a headless program plays in real time into the captured output, and under a
// VirtualClock the device moves exactly as far as the test moves the clock.
//
// Every catch-up advances the device by the frames due for the time passed since the last
// one (at the device's primary rate, the fraction of a frame carried over), so the frames
// played always equal the time paced, whatever the number of catch-ups. A gap longer than
// kMaxCatchUpMs (a stopped process, a debugger) is not played out afterwards: the device
// skips it, and droppedMs() counts it.
//
// The pacing thread catches up once a period while the device plays. Once nothing has played
// for a second it wakes only once an idle period: the time is played out all the same (the
// capture holds the silence, the clock moves), in fewer and larger steps, and a buffer started
// meanwhile begins where the device stands, so what is heard lines up with the paced time as
// before. An idle program's pacer thus wakes 40 times a second instead of 200.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/sound/virtual_backend.h"
#include "platform/sys/sync.h"

namespace yx::snd {

class VirtualPacer {
  public:
    // How often the pacing thread catches up while the device plays, and while it is idle.
    static constexpr int64_t kPeriodMs = 5;
    static constexpr int64_t kIdlePeriodMs = 25;
    static constexpr int64_t kMaxCatchUpMs = 1000;

    // Time counts from here (or from start(), whichever is later).
    explicit VirtualPacer(VirtualBackend& device = virtualBackend());
    ~VirtualPacer();
    VirtualPacer(const VirtualPacer&) = delete;
    VirtualPacer& operator=(const VirtualPacer&) = delete;

    // Starts the pacing thread; time counts from now. False when it runs already or the
    // system refuses a thread.
    bool start();
    // Ends the pacing thread (it sleeps on the process clock's timed wait, which this wakes),
    // then catches up once more. Nothing when it does not run.
    void stop();
    bool running() const { return running_.load(std::memory_order_acquire); }

    // Advances the device by the frames due since the last catch-up; returns them. Safe from
    // any thread; tests without the thread call it after moving the clock.
    int64_t catchUp();

    int64_t framesAdvanced() const { return frames_.load(std::memory_order_acquire); }
    // Milliseconds of the process clock that have been played out.
    int64_t pacedMs() const { return pacedMs_.load(std::memory_order_acquire); }
    int64_t droppedMs() const { return droppedMs_.load(std::memory_order_acquire); }

  private:
    VirtualBackend& device_;
    std::mutex m_;         // one catch-up at a time
    int64_t lastMs_;       // the clock at the last catch-up (guarded by m_)
    uint64_t fraction_ = 0;  // frames × 1000 due but not yet a whole frame (guarded by m_)
    std::atomic<int64_t> frames_{0}, pacedMs_{0}, droppedMs_{0};
    std::atomic<bool> running_{false}, stopping_{false};
    sys::Event wake_{true};
    sys::Thread thread_;
};

}  // namespace yx::snd
