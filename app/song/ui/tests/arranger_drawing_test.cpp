// The rows on screen: placements from the sample tiles, the page picture in the gaps,
// clipping at both ends of the view, which tracks are redrawn.
#include <gtest/gtest.h>

#include "app/song/ui/tests/arranger_fakes.h"

namespace yx::song::ui::testing {
namespace {

// The screen is cleared to this colour, so any pixel that still has it was not drawn.
constexpr gdi::ColorRef kCleared = gdi::rgb(1, 2, 3);

class ArrangerDrawing : public ArrangerFixture {
  protected:
    ArrangerDrawing() { clearScreen(); }

    // Colour runs of one row's middle line over the view: (first x, colour) at each change.
    std::vector<std::pair<int32_t, gdi::ColorRef>> runs(int32_t y, int32_t from = 100, int32_t to = 804) const {
        std::vector<std::pair<int32_t, gdi::ColorRef>> out;
        for (int32_t x = from; x < to; ++x) {
            const gdi::ColorRef c = pixel(x, y);
            if (out.empty() || out.back().second != c) out.emplace_back(x, c);
        }
        return out;
    }
    void setBarWidth(int32_t tb) {
        SpurenAnsicht a = view.trackView();
        a.TaktBreite = tb;
        // The view is set up again with the new bar width, because changing the copy alone has no
        // effect.
        view.SpurenAnsichtInit(a);
    }
    using Runs = std::vector<std::pair<int32_t, gdi::ColorRef>>;
};

const gdi::ColorRef kTile = FakeList::colourOf(kSample, false);
const gdi::ColorRef kOtherTile = FakeList::colourOf(kOtherSample, false);

TEST_F(ArrangerDrawing, PlacementFillsItsBarAndThePagePictureTheRest) {
    drawAll();
    // Row 2 sits 50+2*24 = 98 pixels down and is 20 pixels high. The placement starts at bar 2
    // (100+2*32 = 164) and is one bar wide (32 pixels).
    EXPECT_EQ(runs(108), (Runs{{100, rowColour(2)}, {164, kTile}, {196, rowColour(2)}}));
    EXPECT_EQ(pixel(164, 98), kTile);
    EXPECT_EQ(pixel(164, 117), kTile);
    EXPECT_EQ(pixel(164, 118), kCleared);  // the gap between rows is not touched
    EXPECT_EQ(runs(60), (Runs{{100, rowColour(0)}}));  // an empty row is the page picture
    EXPECT_EQ(pixel(804, 108), kCleared);             // nothing right of 22 bars
}

TEST_F(ArrangerDrawing, TrimsAndSuccessorsShortenThePicture) {
    struct Case {
        const char* what;
        int32_t links, successorPos;
        Runs expected;
    };
    const std::vector<Case> cases = {
        {"start trim of 32 ticks", 32, -1, {{100, rowColour(2)}, {164, kTile}, {188, rowColour(2)}}},
        {"successor overlaps", 0, 320, {{100, rowColour(2)}, {164, kTile}, {180, kOtherTile}, {212, rowColour(2)}}},
        {"successor after a gap", 0, 512, {{100, rowColour(2)}, {164, kTile}, {196, rowColour(2)}, {228, kOtherTile}, {260, rowColour(2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScreen();
        song.Spuren[2].Anzahl = 1;
        slot(2, 0).Links = c.links;
        if (c.successorPos >= 0) place(2, c.successorPos, kOtherSample);
        drawAll();
        EXPECT_EQ(runs(108), c.expected);
        // The trim is reset after each case, so the next case starts from an untrimmed placement.
        slot(2, 0).Links = 0;
    }
}

TEST_F(ArrangerDrawing, PlacementFromFarLeftReachesIntoTheView) {
    addSample(kOtherSample, 40);
    place(4, 0, kOtherSample);  // bars 0 to 40
    view.setFirstBar(30);
    drawAll();
    // The 40-bar placement covers bars 0 to 40. With the view starting at bar 30, 10 bars show,
    // from 100 to 100+10*32 = 420.
    EXPECT_EQ(runs(150), (Runs{{100, kOtherTile}, {420, rowColour(4)}}));
    EXPECT_EQ(runs(108), (Runs{{100, rowColour(2)}}));  // the bar-2 placement is out of view
}

TEST_F(ArrangerDrawing, LongPlacementsClippedFarLeftStayInsideTheirPictures) {
    setBarWidth(64);
    song.library.Takte[kOtherSample] = 1100;
    song.library.Breite[kOtherSample] = 70000;
    struct Case {
        int32_t clip, firstBar;
    };
    for (const Case& c : {Case{600, 30}, Case{5000, 100}, Case{59000, 977}}) {
        SCOPED_TRACE(c.clip);
        clearScreen();
        Spur& s = song.Spuren[6];
        s.Anzahl = 0;
        // At 64 pixels and 128 ticks per bar there are 2 ticks per pixel. The placement therefore
        // starts clip pixels left of the view: for clip 600 and bar 30 the start tick is
        // (1920-600)*2 = 2640.
        place(6, (c.firstBar * 64 - c.clip) * 2, kOtherSample);
        view.setFirstBar(c.firstBar);
        drawAll();
        // Row 6's middle line is 50+6*24+5 = 199. Both ends of the row must show the tile, however
        // far left it begins.
        EXPECT_EQ(pixel(100, 50 + 6 * 24 + 5), kOtherTile);
        EXPECT_EQ(pixel(999, 50 + 6 * 24 + 5), kOtherTile);
    }
}

TEST_F(ArrangerDrawing, WalkStopsAtTheFirstPlacementBeyondTheView) {
    for (int32_t bar : {10, 25, 26, 27}) place(5, bar * 128, kOtherSample);
    drawAll();
    list.tiles = 0;
    song.SpurNeu[5] = -1;
    view.SpurenZeichnen();
    // Of the four placements, only bar 10 lies inside the 22-bar view. Redrawing track 5 draws
    // exactly one tile, so nothing after bar 25 is visited.
    EXPECT_EQ(list.tiles, 1);
}

TEST_F(ArrangerDrawing, RowLeftOfAViewStartIsRestoredBehindEarlierPlacements) {
    addSample(kOtherSample, 40);
    place(6, 0, kOtherSample);    // cut at its successor
    place(6, 640, kSample);       // bar 5, one bar long
    view.setFirstBar(30);
    drawAll();
    // The 40-bar tile is cut at the bar-5 placement, so nothing reaches bar 30 and the whole
    // visible row is the page picture.
    EXPECT_EQ(runs(50 + 6 * 24 + 5), (Runs{{100, rowColour(6)}}));
}

TEST_F(ArrangerDrawing, OnlyFlaggedTracksAreRedrawnAndAScrollFlagsAll) {
    drawAll();
    page.invalidated.clear();
    song.SpurNeu[2] = -1;
    view.SpurenZeichnen();
    // A SpurNeu of -1 marks track 2 for redraw, so only that row's rectangle (x 100 to 804, y 98
    // to 118) is invalidated.
    EXPECT_EQ(page.invalidated, (std::vector<gdi::Rect>{{100, 98, 804, 118}}));

    page.invalidated.clear();
    view.setFirstBar(1);
    view.SpurenZeichnen();
    EXPECT_EQ(page.invalidated.size(), 17u);  // 16 rows and the drum row; tracks out of view are not
    // The last rectangle, at y 450 to 470, is the drum row.
    EXPECT_EQ(page.invalidated.back(), (gdi::Rect{100, 450, 804, 470}));
}

TEST_F(ArrangerDrawing, DrumRowAndItsOwnPicture) {
    place(song.ed().DrumSpur, 128, kOtherSample);
    drawAll();
    // The drum row's middle line is y 455. A placement at tick 128 is bar 1, so it runs from 132
    // to 164. rowColour(99) is the drum row's picture.
    EXPECT_EQ(runs(455), (Runs{{100, rowColour(99)}, {132, kOtherTile}, {164, rowColour(99)}}));
    EXPECT_TRUE(song.DrumSpurGeaendert);
}

TEST_F(ArrangerDrawing, MatrixPageDrawsOnlyTheDrumRowAndOtherPagesNothing) {
    page.pages = kMatrixPage;
    drawAll();
    // On the matrix page row 2 stays cleared while the drum row is drawn. On the effect page even
    // the drum row stays cleared.
    EXPECT_EQ(pixel(170, 108), kCleared);
    EXPECT_EQ(pixel(110, 455), rowColour(99));
    page.pages = kEffectPage;
    clearScreen();
    drawAll();
    EXPECT_EQ(pixel(110, 455), kCleared);
}

TEST_F(ArrangerDrawing, ExtremeWidthsAndTrimsFromAFileDrawNothingWrong) {
    struct Case {
        int32_t breite, links, rechts;
    };
    // Extreme widths and trims must neither paint over the picture left of the placement nor draw
    // past the view's right edge.
    for (const Case& c : {Case{INT32_MAX, 0, 0}, Case{32, INT32_MAX, INT32_MAX}, Case{32, INT32_MIN, INT32_MIN},
                          Case{-5000, 0, 0}}) {
        SCOPED_TRACE(c.breite);
        clearScreen();
        song.library.Breite[kSample] = c.breite;
        slot(2, 0).Links = c.links;
        slot(2, 0).Rechts = c.rechts;
        drawAll();
        EXPECT_EQ(pixel(120, 108), rowColour(2));  // left of the placement: the page picture
        EXPECT_EQ(pixel(804, 108), kCleared);      // nothing beyond the view
    }
}

TEST_F(ArrangerDrawing, HiddenSampleIsStillDrawnFromItsWidth) {
    // Library state 0 and group 11 take the sample off the drawn page, yet its placement is still
    // drawn at its width.
    song.library.setLibraryState(kSample, 0);
    song.library.Gruppe[kSample] = 11;
    drawAll();
    EXPECT_EQ(pixel(170, 108), kTile);
}

class ArrangerDrawingRilo4 : public ArrangerFixture {
  protected:
    // Builds the fixture with the Rilo4 edition; the test below replaces that edition's page
    // picture with an alternative surface.
    ArrangerDrawingRilo4() : ArrangerFixture(core::BuildEdition(core::EditionKind::Rilo4)) { clearScreen(); }
};

TEST_F(ArrangerDrawingRilo4, AlternativeBackgroundIsUsedWhenLoaded) {
    drawAll();
    EXPECT_EQ(pixel(120, 60), rowColour(0));
    const gdi::HDC alt = gdi::createSurfaceDC(gdi::makeSurface(kScreenW, kScreenH, 32));
    // The alternative surface is filled green, so it is easy to tell apart from the normal row
    // pictures.
    gdi::fillSolid(alt, gdi::Rect{0, 0, kScreenW, kScreenH}, gdi::rgb(0, 200, 0));
    page.alternative = alt;
    drawAll();
    EXPECT_EQ(pixel(120, 60), gdi::rgb(0, 200, 0));
    EXPECT_EQ(pixel(120, 455), gdi::rgb(0, 200, 0));
    // The alternative is unset before its DC is deleted, so the page no longer refers to a deleted
    // surface.
    page.alternative = 0;
    gdi::deleteDC(alt);
}

TEST_F(ArrangerDrawing, PlayingInvalidatesTheCursorColumnOverAllRows) {
    transport.isPlaying = true;
    transport.column = 40;
    view.ZSpuren();
    ASSERT_FALSE(page.invalidated.empty());
    // With the cursor at column 40 the invalidated rectangle is x 140 to 141. It spans y 50 to
    // 50+17*24+20 = 478, which covers all 16 rows and the drum row.
    EXPECT_EQ(page.invalidated.front(), (gdi::Rect{140, 50, 141, 50 + 17 * 24 + 20}));
}

}  // namespace
}  // namespace yx::song::ui::testing
