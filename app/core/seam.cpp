/*
 * Appends each no-op call to the call log, when one is set, and writes each area-and-name pair to
 * the debug log at most once per process, behind a static mutex and set.
 */
#include "app/core/seam.h"

#include <mutex>
#include <set>

#include "platform/sys/log.h"

namespace yx::core {

void reportFirstUse(std::string_view area, std::string_view name) {
    static std::mutex m;
    static std::set<std::string> reported;
    // Returns before remembering anything, so a name used while logging is off is still reported
    // once logging comes on.
    if (!sys::debugLogEnabled()) return;
    std::string keyName = std::string(area) + ": " + std::string(name);
    {
        std::lock_guard g(m);
        if (!reported.insert(keyName).second) return;
    }
    sys::debugLog(keyName + " not connected");
}

void Seam::invocation(std::string_view name, std::string_view detail) const {
    if (callLog_) {
        std::string entry(name);
        if (!detail.empty()) entry += "(" + std::string(detail) + ")";
        callLog_->enter(std::move(entry));
    }
    reportFirstUse(area_, name);
}

}  // namespace yx::core
