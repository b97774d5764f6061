// The recording base of the ports' test twins: every operation a twin does not do for real is
// appended to one ordered call log (when a test set one), so a test reads the whole sequence
// of a start-up, a command or a shut-down from it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yx::core {

class CallLog {
  public:
    void enter(std::string row) { rows_.push_back(std::move(row)); }
    const std::vector<std::string>& lineList() const { return rows_; }
    void clearAll() { rows_.clear(); }

  private:
    std::vector<std::string> rows_;
};

namespace testing {

class RecordingSeam {
  public:
    explicit RecordingSeam(std::string_view area) : area_(area) {}
    virtual ~RecordingSeam() = default;
    void setCallLog(CallLog* log) { callLog_ = log; }
    CallLog* callLog() const { return callLog_; }
    const std::string& area() const { return area_; }

  protected:
    // Records "name" (or "name(detail)").
    void invocation(std::string_view name, std::string_view detail = {}) const {
        if (!callLog_) return;
        std::string entry(name);
        if (!detail.empty()) {
            entry += '(';
            entry += detail;
            entry += ')';
        }
        callLog_->enter(std::move(entry));
    }

  private:
    std::string area_;
    CallLog* callLog_ = nullptr;
};

}  // namespace testing
}  // namespace yx::core
