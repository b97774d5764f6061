// A fresh program root for a benchmark process: a new folder under the system's temporary
// folder, configured as the root once, with the given program folders made inside it, and
// removed when the process exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::bench {

inline std::string& tempRootPath() {
    static std::string path;
    return path;
}

// False when no folder could be made (the benchmarks then fail on their own files).
inline bool useTempRoot(const char* name, std::initializer_list<const char*> folders = {}) {
    std::string& root = tempRootPath();
    if (!root.empty()) return true;
    std::string v = std::filesystem::temp_directory_path().string() + "/" + name + "-XXXXXX";
    if (!mkdtemp(v.data())) return false;
    root = v;
    sys::configureRoot(root);
    for (const char* f : folders) sys::createFolderTree(f);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(tempRootPath(), ec);
    });
    return true;
}

}  // namespace yx::bench
