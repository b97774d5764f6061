#include "app/playback/progress_window.h"

#include "platform/sys/clock.h"

namespace yx::playback {

void ClockProgressWindow::Starten(const std::string& title) {
    title_ = title;
    fraction_ = 0;
    cancelled_ = false;
}

void ClockProgressWindow::showModal(int32_t intervalMs, const std::function<void()>& tick) {
    shown_ = true;
    int64_t n = 0;
    for (; shown_ && n < maxTicks_; ++n) {
        sys::sleepMs(intervalMs);
        tick();
    }
    // A job that never ended is closed as the user's cancel.
    if (shown_ && n >= maxTicks_) cancelled_ = true;
    shown_ = false;
}

}  // namespace yx::playback
