// The core sits directly on the platform layers: none of its files includes a header of the
// song model, playback, the user interface or the program's wiring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> includesAboveTheCore(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string tag = "#include \"";
            if (line.rfind(tag, 0) != 0) continue;
            const std::string header = line.substr(tag.size());
            if (header.rfind("app/", 0) == 0 && header.rfind("app/core/", 0) != 0)
                found.push_back(entry.path().filename().string() + ": " + header);
        }
    }
    return found;
}

}  // namespace

TEST(CoreLayer, IncludesNothingAboveThePlatform) {
    const fs::path core = fs::path(YX_SOURCE_DIR) / "app" / "core";
    ASSERT_TRUE(fs::is_directory(core));
    EXPECT_EQ(includesAboveTheCore(core), std::vector<std::string>{});
}
