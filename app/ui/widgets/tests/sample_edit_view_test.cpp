// The sample edit view on a headless window: the volume line, marker drags in sixteenth
// steps and their limits, the click rectangles, erasing, the volume handle's request, the
// clip to the track area, and the drawn strip against a golden image.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/widgets/tests/widget_fixture.h"

namespace yx::ui::widgets {
namespace {

// Pure black and pure white as 0xRRGGBB words, which the screen pixels are compared against
// directly.
constexpr gdi::ColorRef kBlackPixel = 0x000000, kWhitePixel = 0xFFFFFF;

class SampleEditViewTest : public testing::WidgetFixture {
  protected:
    // A 201 x 30 strip at (50, 100) with volume 16384 that draws to the window's screen image. An
    // odd width puts the centre on a half pixel (100.5), which the handle's rounding test depends
    // on.
    SampleEditArea strip(int32_t breite = 201, int32_t hoehe = 30) {
        SampleEditArea a;
        a.ZielX = 50;
        a.ZielY = 100;
        a.SampleBreite = breite;
        a.SampleHoehe = hoehe;
        a.PixelProTakt = 32;
        a.Volume = 16384;
        // The view draws to the screen image and not the backing image, so a later repaint from
        // the backing image erases it.
        a.ZielHDC = gui::screenDC(win);
        a.ZielHWND = win;
        return a;
    }
    // The screen rows of a rectangle as text: '.' page, '#' black, 'o' white.
    std::string picture(int32_t x, int32_t y, int32_t b, int32_t h) const {
        // One text row per screen row. A pixel that is neither black, white nor the page becomes
        // '?', so a failed comparison shows stray colours.
        std::string s;
        for (int32_t r = y; r < y + h; ++r) {
            for (int32_t c = x; c < x + b; ++c) {
                const gdi::ColorRef p = screen(c, r);
                s += p == kBlackPixel ? '#' : p == kWhitePixel ? 'o' : p == kPage ? '.' : '?';
            }
            s += '\n';
        }
        return s;
    }
    // A read-only view of the widget object's record, read again after each call because the calls
    // change it.
    const SampleStruct& view() const { return widgets->sampleView(); }
};

TEST_F(SampleEditViewTest, TheVolumeLineSitsAtTheVolumeAndTheHandleIsRequested) {
    widgets->SEEditInit(strip());
    ASSERT_TRUE(view().Aktive);
    EXPECT_EQ(screen(60, 100 + 14), kBlackPixel) << "16384 on a 30-pixel row: Y0 + 14";
    EXPECT_EQ(screen(60, 100 + 15), kBlackPixel);
    EXPECT_EQ(screen(60, 100 + 13), kWhitePixel);
    EXPECT_EQ(screen(60, 100 + 16), kWhitePixel);
    // V = 201, u = 100.5, hx = round(50 + 100.5 - 4) = 146 (halves to even).
    ASSERT_EQ(services.volumeHandles.size(), 1u);
    // The handle's rectangle is 6 x 8 pixels. Its left is the rounded centre minus 4, and its top
    // is 10 rows into the strip.
    EXPECT_EQ(services.volumeHandles[0], (gdi::Rect{146, 110, 152, 118}));
    // The click corner of the volume handle is the same point as the requested rectangle's
    // top-left.
    EXPECT_EQ(view().VolumeClickX, 146);
    EXPECT_EQ(view().VolumeClickY, 110);
    // The backing image still holds the page because the strip went only to the screen image.
    EXPECT_EQ(backing(60, 114), kPage) << "the page image is untouched";
    widgets->SEDraw(0);
    EXPECT_EQ(services.volumeHandles.size(), 1u) << "a plain redraw asks for no handle";
    // SEGetVolume reports Volume - 16384. So 16384 reads 0, and a stored 32767 reads 16383.
    EXPECT_EQ(widgets->SEGetVolume(), 0);
    widgets->SESetVolume(32767);
    EXPECT_EQ(widgets->SEGetVolume(), 16383);
}

// Over 192 pixels the range is 0..768, so one pixel is 4 units. The left marker's click x is 50
// plus StartOffset / 4 (24 / 4 = 6).
TEST_F(SampleEditViewTest, MarkerDragsMoveInSixteenthsAndStopAtTheEndsAndNineApart) {
    widgets->SEEditInit(strip());
    // The left marker: press 2 pixels inside it, move 5 pixels right: 20 ticks, stored 24.
    ASSERT_EQ(widgets->SEMouseDown(1, 0, 52, 103), 2);
    // A move that drags returns -1.
    EXPECT_EQ(widgets->SEMouseMove(1, 0, 57, 103), -1);
    EXPECT_EQ(widgets->SEGetLinks(), 24);
    EXPECT_EQ(view().LeftMarkClickX, 50 + 6);
    // A point far left of the strip clamps the offset to 0 and does not go negative.
    EXPECT_EQ(widgets->SEMouseMove(1, 0, -400, 103), -1);
    EXPECT_EQ(widgets->SEGetLinks(), 0) << "not past the start";
    EXPECT_EQ(widgets->SEMouseMove(1, 0, 900, 103), -1);
    EXPECT_EQ(widgets->SEGetLinks(), 768) << "9 pixels before the right end (201 - 9 = 192 px)";
    // When the markers are nine pixels apart, both click rectangles start at the same x.
    EXPECT_EQ(view().RightMarkClickX - view().LeftMarkClickX, 0);
    // A move with the right button neither drags nor changes the offset.
    EXPECT_EQ(widgets->SEMouseMove(2, 0, 60, 103), 0) << "only the left button drags";
    EXPECT_EQ(widgets->SEMouseMove(0, 0, 60, 103), 0);
    EXPECT_EQ(view().Clicked, 0) << "a move without a button ends the drag";
    // Once the drag has ended, a left-button move is ignored until a new press.
    EXPECT_EQ(widgets->SEMouseMove(1, 0, 60, 103), 0);
    EXPECT_EQ(widgets->SEGetLinks(), 768);
    // The release still returns -1 after a button-less move has ended the drag.
    EXPECT_EQ(widgets->SEMouseUp(1, 0, 0, 0), -1);

    // The right marker from the other side.
    widgets->SEEditInit(strip());
    // These are taken after the fresh init, because EndOffset and the right marker's place were
    // reset.
    const int32_t rx = view().RightMarkClickX, ry = view().RightMarkClickY;
    // The press lands 5 pixels right and 2 down from the right marker's corner, and SEMouseDown
    // returns 3.
    ASSERT_EQ(widgets->SEMouseDown(1, 0, rx + 5, ry + 2), 3);
    // An 8-pixel move to the left gives 8 x 4 = 32. EndOffset counts from the right end.
    EXPECT_EQ(widgets->SEMouseMove(1, 0, rx - 3, ry + 2), -1);
    EXPECT_EQ(widgets->SEGetRechts(), 32);
    // Moving past the right end clamps EndOffset to 0. Moving far left stops it at 768, mirroring
    // the left marker.
    EXPECT_EQ(widgets->SEMouseMove(1, 0, rx + 400, ry + 2), -1);
    EXPECT_EQ(widgets->SEGetRechts(), 0);
    EXPECT_EQ(widgets->SEMouseMove(1, 0, -900, ry + 2), -1);
    EXPECT_EQ(widgets->SEGetRechts(), 768);
}

TEST_F(SampleEditViewTest, ClickRectanglesOfTheMarkersAndTheHandle) {
    widgets->SEEditInit(strip());
    // A copy, so the corners being probed stay fixed while the presses run.
    const SampleStruct v = view();
    struct Press {
        int32_t x, y, expected;
    };
    // The left marker's rectangle is 10 x at least 8 from its corner. The right marker's spans x +
    // 1..x + 8. The volume handle's covers 13 x 13.
    const Press presses[] = {
        {v.LeftMarkClickX, v.LeftMarkClickY, 2},          {v.LeftMarkClickX + 9, v.LeftMarkClickY + 7, 2},
        {v.LeftMarkClickX + 10, v.LeftMarkClickY, 0},     {v.RightMarkClickX, v.RightMarkClickY, 0},
        {v.RightMarkClickX + 1, v.RightMarkClickY, 3},    {v.RightMarkClickX + 8, v.RightMarkClickY + 7, 3},
        {v.RightMarkClickX + 9, v.RightMarkClickY, 0},    {v.VolumeClickX, v.VolumeClickY, 1},
        {v.VolumeClickX + 12, v.VolumeClickY + 12, 1},    {v.VolumeClickX + 13, v.VolumeClickY, 0},
    };
    for (const Press& p : presses) EXPECT_EQ(widgets->SEMouseDown(1, 0, p.x, p.y), p.expected) << p.x << "," << p.y;
    widgets->SEClose();
    // After SEClose every mouse call returns 0, even at a former marker.
    EXPECT_EQ(widgets->SEMouseDown(1, 0, v.LeftMarkClickX, v.LeftMarkClickY), 0) << "a closed view";
    EXPECT_EQ(widgets->SEMouseMove(1, 0, 0, 0), 0);
    EXPECT_EQ(widgets->SEMouseUp(1, 0, 0, 0), 0);
}

TEST_F(SampleEditViewTest, ErasingOnlyInvalidatesAndClosingTwiceDoesNothing) {
    widgets->SEEditInit(strip());
    // Painting first flushes the draw's invalid area, so the erase's invalidation is all that
    // remains afterwards.
    gui::updateWindow(win);
    const std::string drawn = picture(40, 95, 220, 40);
    widgets->SEDraw(1);
    EXPECT_EQ(picture(40, 95, 220, 40), drawn) << "nothing is drawn";
    EXPECT_EQ(gui::invalidArea(win), (gdi::Rect{50, 100, 251, 130}));
    gui::updateWindow(win);
    widgets->SEClose();
    EXPECT_FALSE(view().Aktive);
    EXPECT_EQ(view().SampleBreite, 0);
    gui::updateWindow(win);
    EXPECT_EQ(screen(60, 114), kPage) << "the repaint restores the page";
    widgets->SEClose();
    // A second close adds no invalid area.
    EXPECT_FALSE(gui::invalidArea(win)) << "closing a closed view does nothing";
}

TEST_F(SampleEditViewTest, StripsTooWideOrWithoutSizeDrawNothing) {
    // A width of 14001, a negative width, or a height that is negative or zero each draws nothing.
    // Such a strip requests no handle and invalidates nothing.
    for (const auto& [b, h] : {std::pair{14001, 30}, std::pair{-40, 30}, std::pair{40, -3}, std::pair{40, 0}}) {
        widgets->SEEditInit(strip(b, h));
        EXPECT_TRUE(services.volumeHandles.empty()) << b << "x" << h;
        EXPECT_FALSE(gui::invalidArea(win)) << b << "x" << h;
        widgets->SEClose();
    }
    // A zero width leaves the view inactive, so later mouse calls see a closed view.
    widgets->SEEditInit(strip(0, 30));
    EXPECT_FALSE(view().Aktive) << "no strip, no view";
}

TEST_F(SampleEditViewTest, DrawingIsClippedToTheTrackAreaAndTheClipRemoved) {
    // The track area ends at x = 150. The strip spans 50..251, so only its left part may be drawn.
    services.track = gdi::Rect{0, 0, 150, 400};
    widgets->SEEditInit(strip());
    EXPECT_EQ(screen(60, 114), kBlackPixel);
    EXPECT_EQ(screen(160, 114), kPage) << "right of the track area";
    // Once the draw is done, the screen context has no clip rectangle left.
    EXPECT_FALSE(gdi::clipRect(gui::screenDC(win)));
}

// The whole strip of 40 x 30 pixels at volume 16384 with no trims: flags, bars, line,
// accents and the diamond handle.
TEST_F(SampleEditViewTest, TheDrawnStripMatchesItsPicture) {
    // A 40-pixel strip puts the handle's diamond in the middle columns. Its flags and accents meet
    // the bars at both ends.
    SampleEditArea a = strip(40, 30);
    widgets->SEEditInit(a);
    // '#' black, 'o' white, '.' the page.
    const std::string golden =
        "o##o................................o##o\n"
        "o###o...............................o##o\n"
        "o####o..............................o##o\n"
        "o#####o.............................o##o\n"
        "o####o..............................o##o\n"
        "o###o...............................o##o\n"
        "o##o................................o##o\n"
        "o##o................................o##o\n"
        "o##o................................o##o\n"
        "o##o...............o................o##o\n"
        "o##o..............o#o...............o##o\n"
        "o##o.............o###o..............o##o\n"
        "o##o............o#####o.............o##o\n"
        "o##ooooooooooooo#######oooooooooooooo##o\n"
        "o######################################o\n"
        "o######################################o\n"
        "o##ooooooooooooo#######oooooooooooooo##o\n"
        "o##o............o#####o.............o##o\n"
        "o##o.............o###o..............o##o\n"
        "o##o..............o#o...............o##o\n"
        "o##o...............o................o##o\n"
        "o##o................................o##o\n"
        "o##o................................o##o\n"
        "o##o................................o##o\n"
        "o##o...............................o###o\n"
        "o##o..............................o####o\n"
        "o##o.............................o#####o\n"
        "o##o..............................o####o\n"
        "o##o...............................o###o\n"
        "o##o.................................##o\n";
    // On failure the actual picture is streamed, so it can be compared row by row with the golden
    // text.
    EXPECT_EQ(picture(50, 100, 40, 30), golden) << picture(50, 100, 40, 30);
}

}  // namespace
}  // namespace yx::ui::widgets
