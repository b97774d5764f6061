// The procedure trace of the module library: while the debug log is on, a procedure writes
// its name when it starts and "Leaving " + its name when it returns. With the log off it
// costs one check.
#pragma once
#include <string>

#include "platform/sys/log.h"

namespace yx::skin {

class ProcedureTrace {
  public:
    // `name` must outlive the trace: pass a string literal.
    explicit ProcedureTrace(const char* name) : name_(sys::debugLogEnabled() ? name : nullptr) {
        if (name_) sys::debugLog(name_);
    }
    ~ProcedureTrace() {
        if (name_) sys::debugLog(std::string("Leaving ") + name_);
    }
    ProcedureTrace(const ProcedureTrace&) = delete;
    ProcedureTrace& operator=(const ProcedureTrace&) = delete;

  private:
    const char* name_;
};

}  // namespace yx::skin
