// The command-line sound tools tests make their material with (sox, lame): found on PATH
// and run to the end. A test whose tool is missing reports itself skipped.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/process.h"

namespace yx::soundfile::testing {

// A program's path from PATH, or nullopt.
inline std::optional<std::string> findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Runs a tool and waits for it: true when it ended with 0.
inline bool runTool(const std::string& tool, const std::vector<std::string>& args) {
    const sys::SpawnResult r = sys::spawnProgram(tool, args, sys::SpawnMode::Wait);
    return r.started && r.exitCode == 0;
}

}  // namespace yx::soundfile::testing
