/*
 * Records each no-op seam call in the seam's optional recorder, as "name" or "name(detail)". The
 * first use of each area-and-name pair is logged once per process, counted across all seams and
 * all threads through one mutex-guarded set.
 */
#include "app/playback/naht.h"

#include <mutex>
#include <set>

#include "platform/sys/log.h"

namespace yx::playback {

void ersteNutzungMelden(std::string_view bereich, std::string_view name) {
    static std::mutex m;
    static std::set<std::string> gemeldet;
    // Nothing is remembered while logging is off, so a name first used then is still reported once
    // logging is on.
    if (!sys::debugLogEnabled()) return;
    std::string schluessel = std::string(bereich) + ": " + std::string(name);
    {
        std::lock_guard g(m);
        // insert fails for a key already reported, and the call returns without logging it again.
        if (!gemeldet.insert(schluessel).second) return;
    }
    sys::debugLog(schluessel + " not connected");
}

void Naht::aufruf(std::string_view name, std::string_view detail) const {
    if (aufzeichnung_) {
        std::string zeile(name);
        if (!detail.empty()) zeile += "(" + std::string(detail) + ")";
        aufzeichnung_->eintragen(std::move(zeile));
    }
    ersteNutzungMelden(bereich_, name);
}

}  // namespace yx::playback
