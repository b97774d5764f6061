/*
 * Moves the virtual device on by the frames due for the wall-clock time passed. The thread wakes
 * once a period, or once an idle period while the device is idle, and calls catchUp. m_ lets only
 * one catchUp run at a time, so the thread, stop() and a test calling catchUp directly can all
 * share it.
 */
#include "platform/sound/virtual_pacer.h"

#include <algorithm>

#include "platform/sys/clock.h"

namespace yx::snd {

VirtualPacer::VirtualPacer(VirtualBackend& device) : device_(device), lastMs_(sys::nowMs()) {}

VirtualPacer::~VirtualPacer() {
    stop();
}

bool VirtualPacer::start() {
    if (running()) return false;
    {
        std::lock_guard<std::mutex> l(m_);
        lastMs_ = sys::nowMs();
    }
    stopping_.store(false, std::memory_order_release);
    wake_.reset();
    running_.store(true, std::memory_order_release);
    // The loop waits until wake_ is set or the period runs out. stop() sets stopping_ before
    // wake_, so the loop ends after at most one more catch-up.
    const bool started = thread_.start(
        [this] {
            while (!stopping_.load(std::memory_order_acquire)) {
                wake_.wait(device_.idle() ? kIdlePeriodMs : kPeriodMs);
                catchUp();
            }
        },
        sys::ThreadPriority::AboveNormal, "sound pacer");
    // If the system refuses the thread, running_ goes back to false, so start() can be tried
    // again.
    if (!started) running_.store(false, std::memory_order_release);
    return started;
}

void VirtualPacer::stop() {
    if (!running()) return;
    stopping_.store(true, std::memory_order_release);
    wake_.set();
    thread_.join();
    running_.store(false, std::memory_order_release);
    // After the join, this plays out the time between the thread's last catch-up and now.
    catchUp();
}

int64_t VirtualPacer::catchUp() {
    std::lock_guard<std::mutex> l(m_);
    const int64_t now = sys::nowMs();
    int64_t passed = now - lastMs_;
    lastMs_ = now;
    if (passed <= 0) return 0;
    if (passed > kMaxCatchUpMs) {
        droppedMs_.fetch_add(passed - kMaxCatchUpMs, std::memory_order_acq_rel);
        passed = kMaxCatchUpMs;
    }
    const uint64_t rate = device_.primaryFormat().samplesPerSec;
    // For example, at 44100 Hz 5 ms gives 220500: 220 frames, with 500 carried over. The next 5 ms
    // gives 221000: 221 frames and nothing carried over.
    const uint64_t due = static_cast<uint64_t>(passed) * rate + fraction_;
    fraction_ = due % 1000;
    uint64_t left = due / 1000;
    // In steps of about one pacing period, as a sound card's position moves.
    const uint64_t step = std::max<uint64_t>(1, rate * kPeriodMs / 1000);
    while (left > 0) {
        const uint64_t n = std::min(left, step);
        device_.advanceFrames(static_cast<uint32_t>(n));
        left -= n;
    }
    // The clamp has already removed dropped time, so frames and pacedMs count only time that was
    // played out.
    const int64_t frames = static_cast<int64_t>(due / 1000);
    frames_.fetch_add(frames, std::memory_order_acq_rel);
    pacedMs_.fetch_add(passed, std::memory_order_acq_rel);
    return frames;
}

}  // namespace yx::snd
