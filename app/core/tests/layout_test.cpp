#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/core/layout.h"

using namespace yx::core;

namespace {

FolderCheck existingFolders(std::set<std::string> names) {
    return [names](std::string_view n) { return names.count(std::string(n)) > 0; };
}

const std::set<std::string> kAll = {"grafika", "grafikb", "grafikc", "grafikd", "grafike", "grafikf",
                                     "grafikg", "grafikh", "grafiki", "grafikj", "grafikk", "grafikl"};

}  // namespace

TEST(Layout, ClassFromScreenAndFolders) {
    struct Case {
        int32_t w, h;
        std::set<std::string> folders;
        int32_t width, x, y;
        const char* letter;
    };
    std::set<std::string> without1280 = kAll, without1600 = kAll;
    without1280.erase("grafikj");
    without1280.erase("grafiki");
    without1600.erase("grafikl");
    without1600.erase("grafikk");
    const Case cases[] = {
        // The largest class that fits the screen, centred on a larger one.
        {1600, 1200, kAll, 1600, 0, 0, "K"},
        {1920, 1200, kAll, 1600, 160, 0, "K"},
        {2560, 1440, kAll, 1600, 480, 120, "K"},
        {1600, 1200, without1600, 1280, 160, 120, "I"},
        {1600, 1024, kAll, 1280, 160, 32, "I"},
        {1280, 1024, kAll, 1280, 0, 32, "I"},
        {1280, 1024, without1280, 1152, 64, 80, "G"},
        {2560, 1024, kAll, 1280, 0, 32, "I"},
        {1366, 768, kAll, 1024, 171, 0, "E"},
        {800, 600, kAll, 800, 0, 0, "C"},
        {640, 480, kAll, 640, 0, 0, "A"},
        // Without the 640 folders the 800 layout is taken even on a small screen.
        {640, 480, {"grafikc"}, 800, 0, 0, "C"},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(std::to_string(f.w) + "x" + std::to_string(f.h));
        Layout l = ChooseLayout({f.w, f.h, 15, 32000}, "c:\\Yaxo\\Yaxo\\", existingFolders(f.folders));
        EXPECT_EQ(l.LayoutBreite, f.width);
        EXPECT_EQ(l.LayoutX, f.x);
        EXPECT_EQ(l.LayoutY, f.y);
        EXPECT_EQ(l.LayoutBuchstabe, f.letter);
        EXPECT_EQ(l.Seitenversatz().x, l.LayoutX);
        EXPECT_EQ(l.LayoutGroesse().width, l.LayoutBreite);
    }
}

// Text grows with the class as its coordinates do: the 1600 class reads the 1280 class's font
// column, scaled by 50 / 40; every other class has a column of its own.
TEST(Layout, FontScaleFollowsTheClassWhoseFontColumnIsBorrowed) {
    const std::pair<std::pair<int32_t, int32_t>, double> cases[] = {
        {{1600, 1200}, 1.25}, {{1280, 1024}, 1.0}, {{1152, 864}, 1.0}, {{1024, 768}, 1.0}, {{640, 480}, 1.0}};
    for (const auto& [screen, scale] : cases) {
        const Layout l = ChooseLayout({screen.first, screen.second, 15, 32000}, "c:\\Yaxo\\Yaxo\\", existingFolders(kAll));
        EXPECT_DOUBLE_EQ(fontScale(l), scale) << screen.first << "x" << screen.second;
    }
    Layout unknown;
    unknown.LayoutBreite = 999;
    EXPECT_DOUBLE_EQ(fontScale(unknown), 1.0);
}

TEST(Layout, PaletteModePrefersFirstFolderOnlyWhenItExists) {
    Layout colour = ChooseLayout({1280, 1024, 15, 32000}, "c:\\P\\", existingFolders(kAll));
    EXPECT_EQ(colour.GrafikPfad, "c:\\P\\grafiki\\");
    Layout palette = ChooseLayout({1280, 1024, 15, 256}, "c:\\P\\", existingFolders(kAll));
    EXPECT_EQ(palette.GrafikPfad, "c:\\P\\grafikj\\");
    EXPECT_EQ(palette.LayoutBuchstabe, "J");
    Layout onlySecond = ChooseLayout({1280, 1024, 15, 256}, "c:\\P\\", existingFolders({"grafiki", "grafika"}));
    EXPECT_EQ(onlySecond.GrafikPfad, "c:\\P\\grafiki\\");
    EXPECT_EQ(onlySecond.Umrechnungsfaktor, 40);
    EXPECT_EQ(onlySecond.MassstabWort, "100");
}

TEST(Layout, FontColumnEvenForNormalOddForLargeFonts) {
    Layout normal = ChooseLayout({1280, 1024, 15, 32000}, "", existingFolders(kAll));
    Layout large = ChooseLayout({1280, 1024, 12, 32000}, "", existingFolders(kAll));
    EXPECT_EQ(normal.SchriftIndex, 8);
    EXPECT_EQ(large.SchriftIndex, 9);
    EXPECT_FALSE(normal.GrosseSchrift);
    EXPECT_TRUE(large.GrosseSchrift);
    EXPECT_EQ(colourClassFromDepth(16777216.0), 32000);
    EXPECT_EQ(colourClassFromDepth(256.0), 256);
    EXPECT_EQ(colourClassFromDepth(0), 32000);
}

// A screen larger than its layout shows the layout enlarged until it meets the screen's
// nearer edges; on the screen the program then sees, the layout fills that dimension.
TEST(Layout, FillScaleEnlargesTheLayoutToTheScreenWithItsProportions) {
    struct Case {
        int32_t w, h;
        double scale;
        int32_t logicalW, logicalH, x, y;  // the screen seen after scaling and the layout's offset there
    };
    const Case cases[] = {
        {1920, 1080, 1.125, 1707, 960, 214, 0},   // 1280 class to the full height
        {2560, 1440, 1.2, 2133, 1200, 266, 0},    // 1600 class
        {3840, 2160, 1.8, 2133, 1200, 266, 0},
        {1680, 1050, 1.09375, 1536, 960, 128, 0},
        {1280, 800, 800.0 / 768.0, 1229, 768, 102, 0},
        {1600, 1200, 1.0, 1600, 1200, 0, 0},      // fits exactly: as it is
        {1280, 1024, 1.0, 1280, 1024, 0, 32},     // a few pixels to spare in one dimension only
        {1366, 768, 1.0, 1366, 768, 171, 0},
        {2560, 1024, 1.0, 2560, 1024, 0, 32},     // two monitors side by side
        {800, 600, 1.0, 800, 600, 0, 0},          // below 1024 x 768
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Layout l = ChooseLayout({c.w, c.h, 15, 32000}, "", existingFolders(kAll));
        const double s = fillScale({c.w, c.h, 15, 32000}, l);
        EXPECT_NEAR(s, c.scale, 1e-9);
        const ScreenData seen{static_cast<int32_t>(std::lround(c.w / s)), static_cast<int32_t>(std::lround(c.h / s)), 15, 32000};
        EXPECT_EQ(seen.BildschirmBreite, c.logicalW);
        EXPECT_EQ(seen.BildschirmHoehe, c.logicalH);
        const Layout shown = ChooseLayout(seen, "", existingFolders(kAll));
        EXPECT_EQ(shown.LayoutBreite, l.LayoutBreite);
        EXPECT_EQ(shown.LayoutX, c.x);
        EXPECT_EQ(shown.LayoutY, c.y);
        // On the display the layout reaches two opposite edges, its proportions kept.
        const double shownW = shown.LayoutBreite * s, shownH = shown.LayoutHoehe * s;
        if (s > 1.0) {
            EXPECT_TRUE(std::abs(shownW - c.w) < 1 || std::abs(shownH - c.h) < 1);
        }
        EXPECT_LE(shownW, c.w + 0.5);
        EXPECT_LE(shownH, c.h + 0.5);
    }
}
