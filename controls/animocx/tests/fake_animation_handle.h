// The fake visualiser library as a test reaches it: the same loaded copy the front uses,
// with its call log, scripted results and callback reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/text.h"
#include "platform/sys/library.h"

namespace yx::ctl::testing {

// The placed fake as the test reaches it: the same loaded library the front uses.
class FakeAnimation {
  public:
    bool open(const std::string& windowsPath) {
        if (!lib_.load(windowsPath)) return false;
        log_ = lib_.function<const char* (*)()>("fakeLog");
        clear_ = lib_.function<void (*)()>("fakeClear");
        setResult_ = lib_.function<void (*)(const char*, int32_t)>("fakeSetResult");
        startReader_ = lib_.function<int32_t (*)()>("fakeStartReader");
        stopReader_ = lib_.function<void (*)()>("fakeStopReader");
        seen_ = lib_.function<int64_t (*)(intptr_t*, int32_t*, int32_t*, int32_t*)>("fakeSeen");
        return log_ && clear_ && setResult_ && startReader_ && stopReader_ && seen_;
    }
    void close() {
        if (stopReader_) stopReader_();
        lib_.free();
    }
    // The calls so far, one "name(arguments)" each.
    std::vector<std::string> calls() const {
        std::vector<std::string> out = kit::split(log_(), "\n");
        if (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    void clear() { clear_(); }
    void script(const char* exportName, int32_t result) { setResult_(exportName, result); }
    bool startReader() { return startReader_() != 0; }
    void stopReader() { stopReader_(); }
    struct Seen {
        intptr_t pointer = 0;
        int32_t size = 0, time = 0, next = 0;
        int64_t reads = 0;
    };
    Seen seen() const {
        Seen s;
        s.reads = seen_(&s.pointer, &s.size, &s.time, &s.next);
        return s;
    }

  private:
    sys::SharedLibrary lib_;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setResult_)(const char*, int32_t) = nullptr;
    int32_t (*startReader_)() = nullptr;
    void (*stopReader_)() = nullptr;
    int64_t (*seen_)(intptr_t*, int32_t*, int32_t*, int32_t*) = nullptr;
};

// True when `expected` occurs in `calls` in this order (other calls may lie between).
inline ::testing::AssertionResult callsInOrder(const std::vector<std::string>& calls,
                                               const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& c : calls)
        if (at < expected.size() && c == expected[at]) ++at;
    if (at == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing \"" << expected[at] << "\" in order; calls:\n"
                                         << kit::join(calls, "\n");
}

}  // namespace yx::ctl::testing
