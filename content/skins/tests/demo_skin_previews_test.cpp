// `make_demo_skins --preview` into a fresh folder: a contact sheet and a scene screenshot for
// every tool at every class, each a picture of the scene's size that is not one flat colour.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/skins/demo_skins.h"
#include "platform/gui/draw/image_io.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"

namespace yx::content::skins {
namespace {

namespace fs = std::filesystem;

// Fixture: each test gets a fresh temporary folder that the preview run writes into and that is
// removed afterwards.
class DemoSkinPreviews : public ::testing::Test {
  protected:
    DemoSkinPreviews() {
        // mkdtemp fills in the XXXXXX in place; on failure folder_ stays empty, which the test
        // asserts first and the destructor skips.
        std::string t = (fs::temp_directory_path() / "yx-previews-XXXXXX").string();
        if (mkdtemp(t.data())) folder_ = t;
    }
    ~DemoSkinPreviews() override {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    // Reads preview/<name> from the folder and decodes it; a missing or empty file gives null, so
    // one ASSERT covers both cases.
    gdi::SurfacePtr picture(const std::string& name) const {
        const std::vector<uint8_t> bytes =
            yx::sys::readNativeFile((folder_ / "preview" / name).string()).value_or(std::vector<uint8_t>{});
        return bytes.empty() ? nullptr : gdi::readPicture(bytes.data(), bytes.size());
    }
    // True when every pixel equals the top-left one; a surface with no pixels also counts as flat.
    static bool flat(const gdi::Surface& s) {
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                if (s.getColor(x, y) != s.getColor(0, 0)) return false;
        return true;
    }
    fs::path folder_;
};

TEST_F(DemoSkinPreviews, WriteASheetAndASceneShotOfEveryToolAtEveryClass) {
    ASSERT_FALSE(folder_.empty());
    // Runs make_demo_skins with only --preview, so no stage is given and the scene shots read a
    // temporary install root.
    const sys::SpawnResult r =
        sys::spawnProgram(YX_MAKE_DEMO_SKINS, {"--preview", folder_.string()}, sys::SpawnMode::Wait);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exitCode, 0);
    for (const Tool& t : demoTools())
        for (const SkinClass& k : skinClasses())
            for (const char* suffix : {".bmp", "_scene.bmp"}) {
                const std::string name = t.prefix + "_" + std::to_string(k.width) + suffix;
                SCOPED_TRACE(name);
                const gdi::SurfacePtr s = picture(name);
                ASSERT_TRUE(s);
                // Both pictures must have the tool's size scaled by the class unit, the size the
                // scene's host window is created with.
                EXPECT_EQ(s->width, scaled(t.width, k.unit));
                EXPECT_EQ(s->height, scaled(t.height, k.unit));
                EXPECT_FALSE(flat(*s));
            }
}

}  // namespace
}  // namespace yx::content::skins
