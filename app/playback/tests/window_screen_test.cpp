// The cursor line on the headless screen: two positions on the main page draw a white
// column over the sixteen tracks and put the old column back from the persistent picture.
#include <gtest/gtest.h>

#include "app/playback/tests/fixture.h"
#include "app/playback/window_screen.h"
#include "platform/gui/gui.h"

namespace yx::playback::test {
namespace {

TEST(WindowScreen, TheLineIsWhiteOverTheTracksAndTheOldColumnIsThePersistentPictureAgain) {
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    gui::CreateParams p;
    p.rect = {0, 0, 600, 500};
    const gui::HWND w = gui::createWindow(p);
    ASSERT_NE(w, 0);
    // A picture whose every column differs, on the persistent picture and the screen.
    for (int32_t x = 0; x < 600; ++x)
        for (gdi::HDC dc : {gui::backingDC(w), gui::screenDC(w)})
            gdi::fillSolid(dc, {x, 0, x + 1, 500}, gdi::rgb(uint8_t(x), 40, 90));
    {
        fake::SliderWidgets meterWidgets;
        WindowScreen screen([w] { return w; }, meterWidgets, {});
        PlayerFixture s(song::EditionKind::Rilo3, Cursor::Watched, &screen);
        s.f.cursorView.geo.drumRowY = 470;  // below the rows checked here
        s.sample(20, 16);
        s.space(0, 0, 20);
        s.ab.PlayInit("Normal");
        const CursorGeometry g = s.f.cursorView.geo;
        const int32_t tracks = 15 * g.rowPitch + g.rowHeight, restored = 17 * g.rowPitch + g.rowHeight;
        const gdi::HDC screenDc = gui::screenDC(w), backing = gui::backingDC(w);
        const gdi::ColorRef white = gdi::rgb(255, 255, 255);

        s.playTimeNow(302400 + 151200);
        s.ab.PlotFaden();
        const int32_t x1 = g.originX + s.ab.state().FadenX;
        s.playTimeNow(2 * 302400 + 151200);
        s.ab.PlotFaden();
        const int32_t x2 = g.originX + s.ab.state().FadenX;
        ASSERT_NE(x1, x2);
        for (int32_t y = g.originY; y < g.originY + tracks; ++y) ASSERT_EQ(gdi::getPixel(screenDc, x2, y), white) << y;
        EXPECT_NE(gdi::getPixel(screenDc, x2, g.originY + tracks), white);
        EXPECT_NE(gdi::getPixel(screenDc, x2 + 1, g.originY), white);
        for (int32_t y = g.originY; y < g.originY + restored; ++y)
            ASSERT_EQ(gdi::getPixel(screenDc, x1, y), gdi::getPixel(backing, x1, y)) << y;
        EXPECT_NE(gdi::getPixel(backing, x2, g.originY), white);  // the persistent picture is untouched
    }
    gui::shutdown();
}

}  // namespace
}  // namespace yx::playback::test
