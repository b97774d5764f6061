// The level bars on a headless window: lit and unlit pictures split at the level, the
// pictures of each edition, the offset of the 960-pixel layout, clamped levels, and the
// screen image changed while the page image stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/ui/widgets/tests/widget_fixture.h"

namespace yx::ui::widgets {
namespace {

constexpr gdi::ColorRef kLitBar = gdi::rgb(0, 240, 0), kUnlitBar = gdi::rgb(0, 40, 0);
constexpr gdi::ColorRef kLitThird = gdi::rgb(240, 240, 0), kUnlitThird = gdi::rgb(40, 40, 0);

class LevelMetersTest : public testing::WidgetFixture {
  protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        layout.LayoutX = 5;
        layout.LayoutY = 7;
        services.boxes[44] = {10, 60, 8, 40};
        services.boxes[1252] = {30, 60, 8, 40};
        services.addPicture("C:\\g\\yaxo40J.", testing::flatSurface(8, 40, kLitBar));
        services.addPicture("C:\\g\\yaxo41J.", testing::flatSurface(8, 40, kUnlitBar));
        services.addPicture("C:\\g\\yaxo42J.", testing::flatSurface(8, 40, kLitThird));
        services.addPicture("C:\\g\\yaxo43J.", testing::flatSurface(8, 40, kUnlitThird));
    }
    // The number of lit rows of the bar at window (x, y), from the bottom; -1 when a row
    // holds neither look.
    int32_t litRows(int32_t x, int32_t y, gdi::ColorRef lit, gdi::ColorRef unlit) const {
        int32_t n = 0;
        for (int32_t r = 0; r < 40; ++r) {
            const gdi::ColorRef p = screen(x, y + r);
            if (p == lit) {
                ++n;
            } else if (p != unlit) {
                return -1;
            }
        }
        return n;
    }
};

TEST_F(LevelMetersTest, TheBarSplitsAtTheLevelAndLevelsOutsideAreClamped) {
    struct Case {
        double wert;
        int32_t lit;
    };
    const Case cases[] = {{0, 0},    {1, 40},    {0.5, 20},  {0.3125, 12}, {0.0125, 0},  // round(0.5) = 0
                          {1.7, 40}, {-0.2, 0},  {std::numeric_limits<double>::quiet_NaN(), 0},
                          {std::numeric_limits<double>::infinity(), 40}};
    for (const Case& c : cases) {
        widgets->ZeigeVU(44, c.wert);
        EXPECT_EQ(litRows(15, 67, kLitBar, kUnlitBar), c.lit) << c.wert;
        if (c.lit > 0) {
            EXPECT_EQ(screen(15, 67 + 39), kLitBar) << "the bar fills from the bottom";
        }
    }
    EXPECT_EQ(backing(15, 67), kPage) << "the page image is untouched";
    EXPECT_EQ(backing(15, 100), kPage);
    EXPECT_EQ(screen(14, 67), kPage) << "only the bar's columns";
    EXPECT_EQ(screen(23, 67), kPage);
    EXPECT_EQ(services.loads.size(), 4u) << "the pictures load once";
}

// A bar that shows its level already is not drawn again, so the window sends no frame for it;
// a page drawn over the bar gets it back at the next call. The same with pictures of 16-bit
// pixels, whose colours the screen image holds in its own format.
TEST_F(LevelMetersTest, ABarShowingItsLevelAlreadySendsNoFrame) {
    for (const int bitCount : {24, 16}) {
        SCOPED_TRACE(bitCount);
        const gdi::SurfacePtr lit = testing::flatSurface(8, 40, kLitBar, bitCount);
        const gdi::SurfacePtr unlit = testing::flatSurface(8, 40, kUnlitBar, bitCount);
        services.addPicture("C:\\g\\yaxo40J.", lit);
        services.addPicture("C:\\g\\yaxo41J.", unlit);
        WidgetObject bars(services, layout, edition);
        bars.setMainWindow(win);
        gdi::fillSolid(gui::screenDC(win), {0, 0, 400, 400}, kPage);
        bars.ZeigeVU(44, 0.5);
        gui::pumpOnce();
        ASSERT_FALSE(gui::framePending(win));
        bars.ZeigeVU(44, 0.5);
        EXPECT_FALSE(gui::framePending(win)) << "the same level";
        bars.ZeigeVU(44, 0.75);
        EXPECT_TRUE(gui::framePending(win)) << "a new level";
        EXPECT_EQ(litRows(15, 67, lit->getColor(0, 0), unlit->getColor(0, 0)), 30);
        gdi::fillSolid(gui::screenDC(win), {0, 0, 400, 400}, kPage);
        bars.ZeigeVU(44, 0.75);
        EXPECT_EQ(litRows(15, 67, lit->getColor(0, 0), unlit->getColor(0, 0)), 30) << "drawn again over the page";
        gui::pumpOnce();
    }
}

TEST_F(LevelMetersTest, TheThirdBarHasItsOwnPicturesExceptInTwoEditions) {
    widgets->ZeigeVU(1252, 1);
    EXPECT_EQ(screen(35, 67), kLitThird);
    EXPECT_EQ(services.loads[2], "C:\\g\\yaxo42J.");
    EXPECT_EQ(services.loads[3], "C:\\g\\yaxo43J.");
    for (core::EditionKind art : {core::EditionKind::Vimsa, core::EditionKind::Kolbo}) {
        const core::Edition ed = core::BuildEdition(art);
        WidgetObject other(services, layout, ed);
        other.setMainWindow(win);
        other.ZeigeVU(1252, 1);
        EXPECT_EQ(screen(35, 67), kLitBar);
        other.ZeigeVU(1252, 0);
        EXPECT_EQ(screen(35, 67), kUnlitBar);
    }
}

// One coordinate file serves every edition: the bars land at one place in all of them.
TEST_F(LevelMetersTest, The960And1200LayoutsRaiseTheBarsInEveryEdition) {
    struct Case {
        core::EditionKind art;
        int32_t hoehe, factor, top;
    };
    // The 1600 class (1200 high) reads the 1280 class's coordinates at 50 / 40.
    const Case cases[] = {{core::EditionKind::Rilo3, 960, 40, 67 - 32},   {core::EditionKind::Special, 960, 40, 67 - 32},
                          {core::EditionKind::Rilo4, 960, 40, 67 - 32},   {core::EditionKind::Vimsa, 960, 40, 67 - 32},
                          {core::EditionKind::Kolbo, 960, 40, 67 - 32},   {core::EditionKind::Rilo3, 768, 32, 67},
                          {core::EditionKind::Rilo4, 768, 32, 67},        {core::EditionKind::Kolbo, 1200, 50, 67 - 40},
                          {core::EditionKind::Rilo4, 1200, 50, 67 - 40},  {core::EditionKind::Special, 1200, 50, 67 - 40}};
    for (const Case& c : cases) {
        gdi::fillSolid(gui::screenDC(win), {0, 0, 400, 400}, kPage);
        layout.LayoutHoehe = c.hoehe;
        layout.Umrechnungsfaktor = c.factor;
        const core::Edition ed = core::BuildEdition(c.art);
        WidgetObject meters(services, layout, ed);
        meters.setMainWindow(win);
        meters.ZeigeVU(44, 0);
        EXPECT_EQ(screen(15, c.top), kUnlitBar) << c.hoehe << " " << static_cast<int>(c.art);
        EXPECT_EQ(screen(15, c.top - 1), kPage) << c.hoehe << " " << static_cast<int>(c.art);
    }
}

TEST_F(LevelMetersTest, AnUnknownElementOrAMissingPictureDrawsNothing) {
    widgets->ZeigeVU(45, 1);  // no geometry
    services.pictures.clear();
    WidgetObject bare(services, layout, edition);
    bare.setMainWindow(win);
    bare.ZeigeVU(44, 1);
    EXPECT_EQ(screen(15, 67), kPage);
    EXPECT_EQ(screen(15, 100), kPage);
}

}  // namespace
}  // namespace yx::ui::widgets
