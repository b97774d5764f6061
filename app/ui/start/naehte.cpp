/*
 * Gives the start-up seams their working defaults: a map that holds numbered text slots, and clock
 * and single-instance calls that go straight to the platform layer's sys functions.
 */
#include "app/ui/start/naehte.h"

#include "platform/sys/clock.h"
#include "platform/sys/process.h"

namespace yx::ui {

std::string SeitenDienste::textSlot(int slot) {
    auto it = slots_.find(slot);
    // An unknown slot gives an empty string and does not add an entry.
    return it == slots_.end() ? std::string() : it->second;
}

void SeitenDienste::setTextSlot(int slot, const std::string& text) {
    slots_[slot] = text;
}

int64_t UhrDienste::now() {
    return sys::nowMs();
}

void UhrDienste::pauses(int64_t ms) {
    sys::sleepMs(ms);
}

Instanz InstanzDienste::sperren(const std::string& name) {
    switch (sys::acquireSingleInstance(name)) {
        case sys::InstanceState::First: return Instanz::Erste;
        case sys::InstanceState::AlreadyRunning: return Instanz::LaeuftSchon;
        case sys::InstanceState::Failed: break;
    }
    // Failed leaves the switch and ends here as Fehler.
    return Instanz::Fehler;
}

bool InstanzDienste::nachVorneBitten(const std::string& name) {
    return sys::requestRaise(name);
}

bool InstanzDienste::nachVorneGebeten() {
    return sys::pollRaiseRequest();
}

void InstanzDienste::freigeben() {
    sys::releaseSingleInstance();
}

}  // namespace yx::ui
