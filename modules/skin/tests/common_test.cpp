/*
 * Checks the store's common routines: the resolution class chosen from the headless screen size
 * and the presence files found under the graphics folder, how the skin prefix is confined to the
 * data folder, the small path and text helpers, and the scale rule at the edges of a Long. The
 * Resolution fixture starts the headless backend for each test and puts the screen back to
 * 1024x768 afterwards, so later tests see that default.
 */
#include <gtest/gtest.h>

#include "modules/skin/tests/skin_fixture.h"
#include "platform/gui/headless.h"

namespace yx::skin::testing {
namespace {

class Resolution : public SkinFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless)); }
    void TearDown() override {
        gui::headless::setScreenSize(1024, 768);
        gui::shutdown();
    }
};

TEST_F(Resolution, ClassFollowsScreenAndInstalledFolders) {
    struct Case {
        int width, height;
        std::vector<const char*> installed;  // presence files under the graphics folder
        const char* skinFile;
        const char* folder;
        Long skinUnit, skinWidth;
    };
    // The six graphics folders; a folder counts as installed when YAXO.BMP lies in it.
    const std::vector<const char*> all = {"Grafika", "Grafikc", "Grafike", "Grafikg", "Grafiki", "Grafikk"};
    // 1366x768 is expected to get the same 1024 class as 1024x768. 1600x1200 with only Grafika and
    // Grafike present gets grafike. A 1024x768 screen with only Grafikk, or an 800x600 screen with
    // nothing installed, still gets its own class.
    const Case cases[] = {
        {1024, 768, all, "1024.xml", "grafike\\", 32, 1024},
        {1280, 1024, all, "1280.xml", "grafiki\\", 40, 1280},
        {1366, 768, all, "1024.xml", "grafike\\", 32, 1024},
        {1920, 1200, all, "1600.xml", "grafikk\\", 50, 1600},
        {1600, 1200, {"Grafika", "Grafike"}, "1024.xml", "grafike\\", 32, 1024},
        {1024, 768, {"Grafikk"}, "1024.xml", "grafike\\", 32, 1024},
        {800, 600, {}, "800.xml", "grafikc\\", 25, 800},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case in its own graphics folder, written in lower case: lookups ignore case.
        std::string graphics = "C:\\g" + std::to_string(++n);
        for (const char* f : c.installed) writeFile(graphics + "\\" + kit::lcase(f) + "\\YAXO.BMP", "x");
        gui::headless::setScreenSize(c.width, c.height);
        // A fresh store per case, because the choice appends the class file to DatenPfad.
        StandaloneStore s;
        s.DatenPfad = "C:\\Prog\\data\\";
        std::string path = graphics;
        s.WaehleGrafikAufloesung(path);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(path, graphics + "\\") << "a trailing backslash is added";
        EXPECT_EQ(s.DatenPfad, std::string("C:\\Prog\\data\\") + c.skinFile);
        EXPECT_EQ(s.GrafikOrdner, c.folder);
        EXPECT_EQ(s.SkinEinheit, c.skinUnit);
        EXPECT_EQ(s.SkinBreite, c.skinWidth);
    }
}

TEST_F(Resolution, SkinPrefixStandsBeforeTheClassFile) {
    gui::headless::setScreenSize(1024, 768);
    store_.DatenPfad = "C:\\Prog\\data\\";
    store_.SkinPraefix = "hyper";
    // No presence files exist here, and the path already ends with a backslash, so only the prefix
    // and the class file vary.
    std::string graphics = "C:\\none\\";
    store_.WaehleGrafikAufloesung(graphics);
    EXPECT_EQ(store_.DatenPfad, "C:\\Prog\\data\\hyper1024.xml");
    // A relative subfolder prefix is kept. A prefix that climbs out of the data folder, names a
    // drive or starts at the root is dropped, and the class file stands alone.
    struct Case {
        const char* prefix;
        const char* skinFile;
    } cases[] = {
        {"skins\\hyper", "C:\\Prog\\data\\skins\\hyper1024.xml"},  // a subfolder of the data folder
        {"..\\..\\Mixes\\", "C:\\Prog\\data\\1024.xml"},          // refused: as if there were none
        {"C:\\Mixes\\", "C:\\Prog\\data\\1024.xml"},
        {"\\Mixes\\", "C:\\Prog\\data\\1024.xml"},
    };
    for (const Case& c : cases) {
        // DatenPfad is reset each round because every call appends to it.
        store_.DatenPfad = "C:\\Prog\\data\\";
        store_.SkinPraefix = c.prefix;
        store_.WaehleGrafikAufloesung(graphics);
        EXPECT_EQ(store_.DatenPfad, c.skinFile) << c.prefix;
    }
}

TEST_F(SkinFixture, SmallCommonRoutines) {
    // The file name and its backslash are cut off, so a file at the drive root leaves just "C:".
    store_.SetzeAppPfad("C:\\Prog\\Module\\yaxo_m01.dll");
    EXPECT_EQ(store_.AppPfad, "C:\\Prog\\Module");
    store_.SetzeAppPfad("C:\\yaxo_m01.dll");
    EXPECT_EQ(store_.AppPfad, "C:");
    store_.SetzeAppPfad();
    EXPECT_EQ(store_.AppPfad, "") << "no host attached this code as a library";
    // Positions are 1-based and 0 means not found: the last backslash of "a\b\c" is at offset 3,
    // which gives 4.
    EXPECT_EQ(SkinStore::LetztePosition("a\\b\\c", "\\"), 4);
    EXPECT_EQ(SkinStore::LetztePosition("abc", "\\"), 0);
    EXPECT_EQ(SkinStore::LetztePosition("aXbx", "x"), 4) << "case-insensitive, an occurrence at the end counts";
    // Both kinds of slash separate folders.
    EXPECT_EQ(SkinStore::DateiNameAusPfad("C:\\a/b\\c.wav"), "c.wav");
    EXPECT_EQ(SkinStore::DateiNameAusPfad("c.wav"), "c.wav");
    IndexCollection empty;
    EXPECT_FALSE(SkinStore::KeyExists(empty, "x"));
    EXPECT_EQ(empty.count(), 0);
}

// Worked cases: 32x100+18=3218, and 3218\40=80. -320+18=-302 divides toward zero to -7.
// 1x2147483629+18 is exactly the largest Long, giving 53687091, while one more overflows the sum.
// 2x-1073741825 overflows the product. A refused value keeps v unchanged.
TEST(SkinScale, RuleRoundsTowardZeroAndRefusesOverflow) {
    struct Case {
        Long skinUnit, v, expected;
        bool ok;
    } cases[] = {{32, 100, 80, true},
                 {32, -10, -7, true},
                 {25, 100, 62, true},
                 {25, -10, -5, true},
                 {40, 100, 100, true},
                 {20, 100, 50, true},
                 {50, 2147483647, 2147483647, false},
                 // The edges of a Long: the product, then the sum with the rounding term.
                 {1, 2147483629, 53687091, true},
                 {1, 2147483630, 2147483630, false},
                 {1, -2147483647 - 1, -53687090, true},
                 {2, -1073741825, -1073741825, false}};
    for (const Case& c : cases) {
        Long v = c.v;
        EXPECT_EQ(scaleSkinValue(c.skinUnit, v).isOk(), c.ok) << c.v;
        EXPECT_EQ(v, c.expected) << c.skinUnit << " " << c.v;
    }
}

}  // namespace
}  // namespace yx::skin::testing
