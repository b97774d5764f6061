// Scene sizes, the scene window's geometry, the start and end of a scene, and the keys.
#include <filesystem>

#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

class SceneManagement : public SceneFixture {};

TEST_F(SceneManagement, SizesAreTheConvertedSkinLengths) {
    struct Case {
        Long skinUnit, width, expected;
    } cases[] = {{25, 800, 500}, {40, 800, 800}, {50, 800, 1000}, {20, 100, 50}, {20, 101, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skinUnit * 1000 + c.width);
        ctx_.store.Szenen.assign(2, skin::SkinSzene{});
        ctx_.store.Szenen[1].name = "one";
        ctx_.store.Szenen[1].width = c.width;
        ctx_.store.Szenen[1].height = c.width;
        ctx_.store.SzenenCollection.clear();
        (void)ctx_.store.SzenenCollection.add(1, "one");
        ctx_.store.SkinEinheit = c.skinUnit;
        std::string name = "ONE";
        EXPECT_EQ(obj_->GetSizeX(name), c.expected);
        EXPECT_EQ(obj_->GetSizeY(name), c.expected);
        std::string unknown = "two";
        EXPECT_EQ(obj_->GetSizeX(unknown), 0);
    }
}

TEST_F(SceneManagement, StartShowsTheSceneAsAChildOfTheHostAndEndTakesItDown) {
    startScene();
    ASSERT_NE(sceneHwnd(), 0);
    EXPECT_EQ(obj_->GetHwnd(), sceneHwnd());
    EXPECT_EQ(gui::getParent(sceneHwnd()), host_);
    EXPECT_EQ(gui::windowRect(sceneHwnd()), (gui::Rect{0, 0, 400, 200}));
    EXPECT_EQ(ctx_.store.Szenen[1].started, 1);
    EXPECT_TRUE(scenes_.FensterListe.exists("Fixture"));
    EXPECT_TRUE(scenes_.FensterListe.exists("ToolFenster"));
    EXPECT_EQ(shown(20, 20), kOff);
    EXPECT_EQ(shown(5, 150), kBack);

    obj_->YaxoEnd();
    EXPECT_EQ(ctx_.store.Szenen[1].started, 0);
    EXPECT_FALSE(scenes_.FensterListe.exists("Fixture"));
    EXPECT_FALSE(scenes_.FensterListe.exists("ToolFenster"));
    EXPECT_EQ(scenes_.AktuelleForm, nullptr);
    EXPECT_TRUE(sys::fileExists(std::string(kSceneModuleFolder) + "\\hyper.ini"));
    for (std::size_t i = 1; i < ctx_.store.Bitmaps.size(); ++i) EXPECT_EQ(ctx_.store.Bitmaps[i].loaded, 0) << i;
    for (std::size_t i = 1; i < ctx_.store.TargetBitmaps.size(); ++i)
        EXPECT_EQ(ctx_.store.TargetBitmaps[i].loaded, 0) << i;
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "close Yx_TextFeld"), 2);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "close Yx_Samplelist"), 1);

    // A second start succeeds.
    obj_->YaxoStart();
    int32_t hwnd = host_;
    obj_->SetYaxoWindow(hwnd);
    obj_->FormVisible();
    ASSERT_NE(sceneHwnd(), 0);
    EXPECT_EQ(ctx_.store.Szenen[1].started, 1);
    EXPECT_EQ(shown(20, 20), kOff);
}

TEST_F(SceneManagement, AnUnknownSceneStartsEmptyAndEndsWithoutAnIniFile) {
    std::string ini;
    obj_->YaxoInit(ini);
    scenes_.StarteSzenen(ctx_, "nothere");
    ASSERT_NE(sceneHwnd(), 0);
    EXPECT_EQ(gui::windowRect(sceneHwnd()).width(), 0);
    scenes_.BeendeSzenen(ctx_, "nothere");
    EXPECT_FALSE(sys::fileExists(std::string(kSceneModuleFolder) + "\\hyper.ini"));
    EXPECT_FALSE(scenes_.FensterListe.exists("Fixture"));
}

// A scene's settings go to its ini file when the tool closes. A skin whose folder is reached
// through a link (copied in with a link to elsewhere) is never written through: the user is
// told, in the skin's own words when it has them, the file there keeps its bytes and the
// settings stay as they were.
TEST_F(SceneManagement, SettingsThatCannotBeSavedAreReportedAndTheOldFileIsKept) {
    namespace fs = std::filesystem;
    const std::string module = kSceneModuleFolder;
    const std::string ini = module + "\\data\\hyper.ini";
    const std::string elsewhere = "c:\\Elsewhere\\data\\";
    const std::string settings = "#knob#\xB0_#7%\xB0_%";
    struct Case {
        const char* what;
        bool linked;
        const char* skinText;  // the skin's text for the message; null: the skin has none
    } cases[] = {
        // (A key once read stays in the text table, so the skin's own text comes last.)
        {"a plain folder", false, nullptr},
        {"a linked folder, a skin without the text", true, nullptr},
        {"a linked folder, the skin's own text", true, "Your settings were not kept in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(*sys::toNative(module + "\\data"));
        fs::remove_all(*sys::toNative("c:\\Elsewhere"));
        writeSkinFile(elsewhere + "hyper.ini", "old settings\r\n");
        if (c.linked)
            fs::create_directory_symlink(*sys::toNative(elsewhere), *sys::toNative(module) + "/data");
        else
            sys::createFolderTree(module + "\\data\\");
        writeSkinFile(module + "\\texts.txt", std::string("T_TOGGLE\r\nToggle me\r\n") +
                                                  (c.skinText ? "M_SETTINGS_NOT_SAVED\r\n" + std::string(c.skinText) + "\r\n" : ""));
        startScene();
        ctx_.store.Szenen[1].inifile = ini;
        ctx_.store.PersistenzGlobal = settings;
        const std::size_t boxesBefore = gui::headless::shownMessageBoxes().size();

        obj_->YaxoEnd();

        const std::vector<gui::headless::ShownBox> boxes = gui::headless::shownMessageBoxes();
        const std::vector<gui::headless::ShownBox> shownNow(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                                           boxes.end());
        if (!c.linked) {
            EXPECT_TRUE(shownNow.empty());
            EXPECT_NE(skin::testing::readFile(ini).find(settings), std::string::npos) << "saved";
            continue;
        }
        ASSERT_EQ(shownNow.size(), 1u);
        const std::string expected = c.skinText ? c.skinText
                                                : "The settings of this tool could not be saved: its skin folder is "
                                                  "reached through a link or cannot be written. The file was left as "
                                                  "it was:";
        EXPECT_EQ(shownNow[0].text, expected + "\r\n" + ini);
        EXPECT_EQ(skin::testing::readFile(elsewhere + "hyper.ini"), "old settings\r\n") << "the file there is untouched";
        EXPECT_TRUE(fs::is_symlink(*sys::toNative(module) + "/data")) << "the link is left as the user made it";
        EXPECT_EQ(ctx_.store.PersistenzGlobal, settings) << "the settings are kept";
    }
}

// A skin copied in with one of its files a symbolic link to a file of the user's: the skin is
// read without that file, the user is told once which file was not used, and the file the link
// names keeps its bytes. A file simply missing is no news to the user.
TEST_F(SceneManagement, ASkinFileThatIsALinkIsNotUsedAndTheUserIsToldOnce) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::string (*skinFile)(const skin::SkinStore&);  // the file as the skin names it
        bool linked;                                      // else the file is removed
    };
    const auto iniFile = [](const skin::SkinStore& s) { return s.Szenen[1].inifile; };
    const Case cases[] = {
        {"the scene ini file a link", iniFile, true},
        {"the element cache a link", [](const skin::SkinStore& s) { return s.elementCachePath(); }, true},
        {"the picture cache a link", [](const skin::SkinStore& s) { return s.bitmapCachePath(); }, true},
        {"a picture a link",
         [](const skin::SkinStore& s) {
             const Long* back = s.BitmapCollection.item("back");
             return back ? s.GrafikPfad + s.Bitmaps[static_cast<std::size_t>(*back)].path : std::string();
         },
         true},
        {"the scene ini file missing", iniFile, false},
    };
    const std::string english =
        "A file of this skin was not used because it is a symbolic link, which may lead outside the skin's "
        "folder. The skin goes on without it:";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(*sys::toNative(kSceneModuleFolder));
        fs::remove_all(root_.native("home"));
        writeFixtureSkin(kSceneModuleFolder);
        startScene();  // the first start and end write the scene's ini file and the caches
        const std::string file = c.skinFile(ctx_.store);
        obj_->YaxoEnd();
        ASSERT_FALSE(file.empty());
        const std::string native = *sys::toNative(file);
        ASSERT_TRUE(fs::is_regular_file(native)) << file;
        const std::string outside = root_.native("home/") + fs::path(native).filename().string();
        if (c.linked) {
            fs::create_directories(root_.native("home"));
            fs::rename(native, outside);  // the user's file, which the skin would take if it followed the link
            fs::create_symlink(outside, native);
        } else {
            fs::remove(native);
        }
        const auto bytesOf = [](const std::string& nativePath) {
            const auto b = sys::readNativeFile(nativePath);
            return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
        };
        const std::string before = bytesOf(outside);
        const std::size_t boxesBefore = gui::headless::shownMessageBoxes().size();

        startScene();
        obj_->YaxoEnd();

        const std::vector<gui::headless::ShownBox> boxes = gui::headless::shownMessageBoxes();
        const std::vector<gui::headless::ShownBox> shownNow(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                                           boxes.end());
        if (!c.linked) {
            EXPECT_TRUE(shownNow.empty());
            continue;
        }
        ASSERT_EQ(shownNow.size(), 1u);
        EXPECT_EQ(shownNow[0].text, english + "\r\n" + file);
        EXPECT_EQ(bytesOf(outside), before) << "the user's file is unchanged";
    }
}

TEST_F(SceneManagement, KeysAreReportedAndAltF4AsksToCloseOnce) {
    startScene();
    gui::setFocus(sceneHwnd());
    gui::headless::pressKey(gui::VK_F1 + 3);
    pump();
    EXPECT_FALSE(ctx_.SchliessenAngefordert);
    gui::headless::keyDown(gui::VK_MENU);
    gui::headless::pressKey(gui::VK_F1 + 3);
    gui::headless::keyUp(gui::VK_MENU);
    pump();
    EXPECT_EQ(events(), (std::vector<std::string>{"YaxoKeyCode|115|0", "YaxoKeyCode|18|4", "YaxoKeyCode|115|4"}));
    EXPECT_TRUE(obj_->YaxoLoop());
    EXPECT_FALSE(obj_->YaxoLoop());
}

class SceneAt800 : public SceneFixture {
  protected:
    SceneAt800() : SceneFixture({800, 600}) {}
};

TEST_F(SceneAt800, TheWindowHasTheSizeTheHostIsTold) {
    startScene();
    std::string name = "hyper";
    EXPECT_EQ(obj_->GetSizeX(name), 250);
    EXPECT_EQ(obj_->GetSizeY(name), 125);
    EXPECT_EQ(gui::windowRect(sceneHwnd()), (gui::Rect{0, 0, 250, 125}));
    // The toggle at skin (10, 10) lies at (6, 6) here.
    EXPECT_EQ(shown(10, 10), kOff);
}

}  // namespace
}  // namespace yx::scenes::testing
