// A seam: the place where a later subsystem plugs into the start-up and the main loop.
// Until it is filled, each operation does nothing, and the first use of each name writes
// one line to the debug log (when logging is on), so a log shows what is still missing.
// A recorder, when set, receives every no-op call in order (tests read the whole start-up
// or shut-down sequence from it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yx::core {

class CallLog {
  public:
    void enter(std::string rowIndex) { rows_.push_back(std::move(rowIndex)); }
    const std::vector<std::string>& lineList() const { return rows_; }
    void clearAll() { rows_.clear(); }

  private:
    std::vector<std::string> rows_;
};

class Seam {
  public:
    explicit Seam(std::string_view area) : area_(area) {}
    virtual ~Seam() = default;
    void setCallLog(CallLog* a) { callLog_ = a; }
    CallLog* callLog() const { return callLog_; }

  protected:
    // Records "name" (or "name(detail)") and logs the name's first use.
    void invocation(std::string_view name, std::string_view detail = {}) const;

  private:
    std::string area_;
    CallLog* callLog_ = nullptr;
};

// Logs "<area>: <name> not connected" once per process and name, when logging is on.
void reportFirstUse(std::string_view area, std::string_view name);

}  // namespace yx::core
