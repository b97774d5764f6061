// A per-thread tally of the calls the file services make to the operating system's file
// system, so tests can hold a path to a budget of file calls. Name lookups (including the
// ones path translation makes), opens, status queries and reads ask the file system
// something; closing a descriptor only releases it and is tallied apart.
#pragma once

#include <cstdint>

namespace yx::sys {

struct FileCallTally {
    uint32_t lookups = 0;  // stat/lstat by name, folder scans
    uint32_t opens = 0;
    uint32_t status = 0;   // fstat on an open file
    uint32_t reads = 0;
    uint32_t closes = 0;
    uint32_t queries() const { return lookups + opens + status + reads; }
};

// Counts this thread's file calls from its construction on.
class FileCallCounter {
public:
    FileCallCounter();
    FileCallTally tally() const;

private:
    FileCallTally start_;
};

namespace file_calls {
enum class Kind : uint8_t { Lookup, Open, Status, Read, Close };
void count(Kind k);
}  // namespace file_calls

}  // namespace yx::sys
