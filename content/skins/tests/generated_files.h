// The demo skins' files, generated once per test program: install-root paths to bytes.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/skins/demo_skins.h"

namespace yx::content::skins::testing {

using Files = std::map<std::string, std::vector<uint8_t>>;

inline const Files& generatedFiles() {
    static const Files files = [] {
        Files f;
        EXPECT_TRUE(writeDemoSkins([&](const std::string& path, const std::vector<uint8_t>& bytes) {
            EXPECT_TRUE(f.emplace(path, bytes).second) << "written twice: " << path;
            return true;
        }));
        return f;
    }();
    return files;
}

}  // namespace yx::content::skins::testing
