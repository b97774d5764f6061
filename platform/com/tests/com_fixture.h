// A private root folder per test, with the test control library copied into the program
// folder the way an installation places its components.
#pragma once

#include <gtest/gtest.h>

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
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("yx_com_test_" + std::to_string(rd()) + std::to_string(rd()));
        ASSERT_TRUE(sys::configureRoot(root_.string()));
        sys::regReload();
        setComponentFolders({sys::programFolder(), sys::systemFolder()});
        std::filesystem::create_directories(native(sys::programFolder()));
        std::filesystem::create_directories(native(sys::systemFolder()));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    static std::string native(const std::string& windowsPath) { return sys::toNative(windowsPath).value_or(""); }
    // Copies a built library to a Windows folder as "<stem>.ocx"; returns the Windows path.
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
};

}  // namespace yx::com::testing
