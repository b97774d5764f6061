/*
 * Implements the clock and instance services on the platform layer: time and sleep come from sys,
 * and waiting for input and the activity count come from gui. The single-instance lock's three
 * states map onto InstanceLock.
 */
#include "app/ui/start/seams.h"

#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"

namespace yx::ui {

int64_t ClockServices::now() {
    return sys::nowMs();
}

void ClockServices::pauses(int64_t ms) {
    sys::sleepMs(ms);
}

void ClockServices::waitForInput(int64_t ms) {
    gui::waitForInput(ms);
}

uint64_t ClockServices::activity() {
    return gui::activityCount();
}

InstanceLock InstanceServices::lockGuard(const std::string& name) {
    switch (sys::acquireSingleInstance(name)) {
        case sys::InstanceState::First: return InstanceLock::FirstOne;
        case sys::InstanceState::AlreadyRunning: return InstanceLock::RunningAlready;
        case sys::InstanceState::Failed: break;
    }
    // Failed leaves the switch and ends here as Fehler.
    return InstanceLock::Fehler;
}

bool InstanceServices::askBringToFront(const std::string& name) {
    return sys::requestRaise(name);
}

bool InstanceServices::bringToFrontAsked() {
    return sys::pollRaiseRequest();
}

void InstanceServices::release() {
    sys::releaseSingleInstance();
}

}  // namespace yx::ui
