// Each tool's generated skin run by the scene module on a headless screen, as the host runs
// it: the scene starts at the tool's size, shows its background and answers a click.
#include <algorithm>

#include "content/skins/tests/generated_files.h"
#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

namespace skins = yx::content::skins;

struct SceneCase {
    const char* prefix;
    int32_t screenWidth, unit;
    const char* button;  // pressed once; the host hears it
};

class DemoSkinScene : public SceneFixture, public ::testing::WithParamInterface<SceneCase> {
  protected:
    DemoSkinScene() : SceneFixture(gdi::Size{GetParam().screenWidth, GetParam().screenWidth * 3 / 4}) {
        // The module folder holds the demo skins, with the tool's ini as the default one.
        const std::string program = skins::kProgramFolder;
        for (const auto& [path, bytes] : skins::testing::generatedFiles()) {
            if (path.rfind(program, 0) != 0) continue;
            std::string p = std::string(kSceneModuleFolder) + "\\" + path.substr(program.size());
            for (char& c : p)
                if (c == '/') c = '\\';
            writeSkinFile(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        const auto& ini = skins::testing::generatedFiles().at(program + tool().ini);
        writeSkinFile(std::string(kSceneModuleFolder) + "\\Yaxo.ini",
                      std::string_view(reinterpret_cast<const char*>(ini.data()), ini.size()));
    }
    const skins::Tool& tool() const {
        for (const skins::Tool& t : skins::demoTools())
            if (t.prefix == GetParam().prefix) return t;
        return skins::demoTools().front();
    }
};

TEST_P(DemoSkinScene, StartsShowsItsBackgroundAndAnswersAClick) {
    const SceneCase c = GetParam();
    const skins::Tool& t = tool();
    startScene();
    ASSERT_NE(sceneHwnd(), 0);
    std::string group = t.group;
    EXPECT_EQ(obj_->GetSizeX(group), skins::scaled(t.width, c.unit));
    EXPECT_EQ(obj_->GetSizeY(group), skins::scaled(t.height, c.unit));
    // A point of the bare background shows the background file's pixel.
    const auto& back = skins::testing::generatedFiles().at(std::string(skins::kProgramFolder) + "skin/grafik/" + t.prefix +
                                                           "/grafik" + (c.unit == 40 ? "i" : "a") + "/back.jpg");
    gdi::SurfacePtr b = gdi::readPicture(back.data(), back.size());
    ASSERT_TRUE(b);
    // (The fixture's host window is 600 pixels high: a taller tool is read inside it.)
    const int32_t x = skins::scaled(t.width - 16, c.unit), y = std::min(skins::scaled(t.height - 8, c.unit), 592);
    EXPECT_EQ(shown(x, y), b->getColor(x, y));
    const skin::SkinElement& e = element(c.button);
    ASSERT_FALSE(e.name.empty());
    click(e.left + e.width / 2, e.top + e.height / 2);
    // The host hears the press (a radio button reports the state it leaves).
    const std::vector<std::string> ev = events();
    const std::string pressed = std::string("ButtonAktiv|") + c.button + "|";
    EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [&](const std::string& s) { return s.rfind(pressed, 0) == 0; }))
        << kit::join(ev, " ; ");
}

INSTANTIATE_TEST_SUITE_P(Tools, DemoSkinScene,
                         ::testing::Values(SceneCase{"hyper", 1280, 40, "view2"}, SceneCase{"hyper", 640, 20, "view2"},
                                           SceneCase{"scratch", 1280, 40, "table_arm_L"},
                                           SceneCase{"vocoder", 1280, 40, "VOCODER_LOOP"},
                                           SceneCase{"robot", 640, 20, "ROBOT_FX"}),
                         [](const auto& info) { return std::string(info.param.prefix) + std::to_string(info.param.screenWidth); });

}  // namespace
}  // namespace yx::scenes::testing
