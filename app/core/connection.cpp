/*
 * Ends the process with a message naming the missing slot or seat, and keeps the list of slots the
 * start checks before it runs. Entries are kept by weak lifetime, so a destroyed slot drops out of
 * the check.
 */
#include "app/core/connection.h"

#include "platform/kit/required.h"

namespace yx::core {

void slotUnplugged(const std::string& name) {
    kit::stopIncomplete("slot \"" + name + "\" is called but nothing is plugged in");
}

void seatEmpty(const std::string& name) {
    kit::stopIncomplete("the " + name + " service is reached but none is seated");
}

void RequiredPlugs::require(const SlotBase& slot) { entries_.push_back({slot.lifetime(), &slot}); }

std::vector<std::string> RequiredPlugs::unplugged() const {
    std::vector<std::string> names;
    // The expired test comes first, so a destroyed slot is never touched through its stale
    // pointer.
    for (const Entry& e : entries_)
        if (!e.alive.expired() && !e.slot->connected()) names.push_back(e.slot->name());
    return names;
}

}  // namespace yx::core
