// What a fuzz harness needs to put its input where its reader looks: a private root folder
// made once per process, and writes that stop the run at once, with a message, when they
// fail. A harness whose input never reached its file would go on "fuzzing" a reader that
// finds nothing; it must fail loudly instead, under libFuzzer and in the corpus replay.
//
// Inputs are written without flushing them to the disk: nothing reads them after a crash of
// the machine, and a flush per input would cost more than most readers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::fuzzing {

// Says why and ends the process: libFuzzer reports it as a crash, the replay test fails.
[[noreturn]] inline void harnessFailed(std::string_view what) {
    std::fprintf(stderr, "fuzz harness: could not place its input: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::fflush(stderr);
    std::abort();
}

// The harness's private folder, removed with everything in it when the process ends
// normally (the replay returns from main, libFuzzer ends through exit).
class HarnessFolder {
  public:
    explicit HarnessFolder(std::string path) : path_(std::move(path)) {}
    ~HarnessFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    HarnessFolder(const HarnessFolder&) = delete;
    HarnessFolder& operator=(const HarnessFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Maps "c:" to a new private folder under the system's temp folder (once per process) and
// makes the given Windows folders in it. The native root.
inline const std::string& harnessRoot(const char* name, std::initializer_list<const char*> folders = {}) {
    static const HarnessFolder root([&] {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) harnessFailed("no temp folder");
        std::string pattern = (temp / (std::string("yx_") + name + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data())) harnessFailed("cannot make a folder in " + temp.string());
        if (!sys::configureRoot(pattern)) harnessFailed("cannot map c: to " + pattern);
        for (const char* folder : folders)
            if (!sys::createFolderTree(folder) || !sys::folderExists(folder)) harnessFailed(folder);
        return pattern;
    }());
    return root.path();
}

// The bytes as the whole file at a Windows path, created or replaced.
inline void placeInput(std::string_view windowsPath, const void* data, size_t size) {
    const sys::FileHandle f =
        sys::fileOpen(windowsPath, sys::kReadWrite, sys::kShareReadWrite, sys::Disposition::CreateAlways);
    if (f == 0) harnessFailed(windowsPath);
    const bool written = size == 0 || sys::fileWrite(f, data, size) == static_cast<int64_t>(size);
    const bool closed = sys::fileClose(f);
    if (!written || !closed) harnessFailed(windowsPath);
}
inline void placeInput(std::string_view windowsPath, std::string_view bytes) {
    placeInput(windowsPath, bytes.data(), bytes.size());
}

}  // namespace yx::fuzzing
