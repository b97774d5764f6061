// Temporary: operations still to connect. Logs "<area>: <name> not connected" once per name.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/sys/log.h"

namespace yx::core {

inline void reportFirstUse(std::string_view area, std::string_view name) {
    static std::mutex m;
    static std::set<std::string> reported;
    if (!sys::debugLogEnabled()) return;
    std::string keyName = std::string(area) + ": " + std::string(name);
    {
        std::lock_guard g(m);
        if (!reported.insert(keyName).second) return;
    }
    sys::debugLog(keyName + " not connected");
}

}  // namespace yx::core
