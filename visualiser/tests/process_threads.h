// Threads of this process by name (from /proc), for tests that check a thread was started
// once or has ended. Counting by name leaves out threads a sanitizer runtime starts itself.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace yx::vis::testing {

inline int threadsNamed(const std::string& name) {
    int n = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++n;
    }
    return n;
}

// The render thread's name.
inline int renderThreads() { return threadsNamed("animation2"); }

}  // namespace yx::vis::testing
