#include "app/playback/progress_window.h"

#include "platform/sys/clock.h"

namespace yx::playback {

void ClockProgressWindow::Starten(const std::string& title) {
    title_ = title;
    fraction_ = 0;
}

void ClockProgressWindow::showModal(int32_t intervalMs, const std::function<void()>& tick) {
    shown_ = true;
    for (int64_t n = 0; shown_ && n < maxTicks_; ++n) {
        sys::sleepMs(intervalMs);
        if (tick) tick();
    }
    shown_ = false;
}

}  // namespace yx::playback
