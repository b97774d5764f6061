// The per-thread tally of file calls (file_calls.h).
#include "platform/sys/file_calls.h"

namespace yx::sys {

namespace {
// Each thread has its own tally, so counting needs no lock.
thread_local FileCallTally t_fileCalls;
}  // namespace

// Adds one to the field of this thread's tally that matches k.
void file_calls::count(Kind k) {
    switch (k) {
        case Kind::Lookup: ++t_fileCalls.lookups; break;
        case Kind::Open: ++t_fileCalls.opens; break;
        case Kind::Status: ++t_fileCalls.status; break;
        case Kind::Read: ++t_fileCalls.reads; break;
        case Kind::Close: ++t_fileCalls.closes; break;
    }
}

// The copy taken here is subtracted in tally(): if this thread had 3 opens at construction and has
// 5 now, tally() reports 2.
FileCallCounter::FileCallCounter() : start_(t_fileCalls) {}

FileCallTally FileCallCounter::tally() const {
    const FileCallTally& now = t_fileCalls;
    return {now.lookups - start_.lookups, now.opens - start_.opens, now.status - start_.status,
            now.reads - start_.reads, now.closes - start_.closes};
}

}  // namespace yx::sys
