// A private root folder per test, with the test control library copied into the program
// folder the way an installation places its components.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/com/classes.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"

namespace yx::com::testing {

class ComRoot : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        removeRootsOfEndedProcesses(temp);
        std::random_device rd;
        root_ = temp / (std::string(kRootPrefix) + std::to_string(::getpid()) + "_" + std::to_string(rd()) +
                        std::to_string(rd()));
        ASSERT_TRUE(sys::configureRoot(root_.string()));
        sys::regReload();
        setComponentFolders({sys::programFolder(), sys::systemFolder()});
        std::filesystem::create_directories(native(sys::programFolder()));
        std::filesystem::create_directories(native(sys::systemFolder()));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        // The children of the test's death tests have ended by now, their folders with them.
        removeRootsOfEndedProcesses(root_.parent_path());
    }
    static std::string native(const std::string& windowsPath) { return sys::toNative(windowsPath).value_or(""); }
    // Places a file the test only reads and never changes: a hard link where the file system
    // allows one (a test's folder then costs no copy of a sample archive), else a copy. Not
    // for libraries: the loader knows a loaded library by its file, not its path, and tests
    // change a placed library's permissions.
    static void linkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::error_code ec;
        std::filesystem::create_hard_link(from, to, ec);
        if (ec) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
    // Places a built library in a Windows folder as "<stem>.ocx"; returns the Windows path.
    static std::string place(const char* builtLibrary, const std::string& windowsFolder, const std::string& stem) {
        std::filesystem::create_directories(native(windowsFolder));
        std::string folder = native(windowsFolder);
        std::filesystem::path tmp = std::filesystem::path(folder) / ("." + stem + ".tmp");
        std::filesystem::copy_file(builtLibrary, tmp, std::filesystem::copy_options::overwrite_existing);
        // A rename, never an overwrite in place: the old file may be mapped.
        std::filesystem::rename(tmp, std::filesystem::path(folder) / ("lib" + stem + ".so"));
        return windowsFolder + stem + ".ocx";
    }

    std::filesystem::path root_;

  private:
    static constexpr const char* kRootPrefix = "yx_com_test_";
    // A test that ends its process (a death test's child runs the set-up again, then dies)
    // leaves its folder behind; the test's own tear-down, and every later set-up, removes the
    // folders of processes that ended.
    static void removeRootsOfEndedProcesses(const std::filesystem::path& temp) {
        std::error_code ec;
        const std::string prefix = kRootPrefix;
        for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            const size_t bar = name.find('_', prefix.size());
            if (bar == std::string::npos) continue;
            const pid_t owner = static_cast<pid_t>(std::strtol(name.c_str() + prefix.size(), nullptr, 10));
            if (owner <= 0 || (::kill(owner, 0) != 0 && errno == ESRCH)) std::filesystem::remove_all(entry.path(), ec);
        }
    }
};

}  // namespace yx::com::testing
