// The LED matrix on a headless window: row masks, drawing only what changes, pressing and
// painting, the step highlight, the scaled LED size and the hit test.
#include <gtest/gtest.h>

#include "app/ui/widgets/tests/widget_fixture.h"

namespace yx::ui::widgets {
namespace {

constexpr gdi::ColorRef kOff = gdi::rgb(0, 0, 120), kOn = gdi::rgb(0, 220, 0), kLit = gdi::rgb(230, 0, 0);

// A sheet of the three looks of a 16 x 16 matrix of 4 x 4 LEDs on a 16-pixel pitch, stacked:
// off, on, highlighted.
gdi::SurfacePtr matrixSheet() {
    gdi::SurfacePtr s = gdi::makeSurface(256, 768, 24);
    const gdi::ColorRef bands[] = {kOff, kOn, kLit};
    for (int32_t y = 0; y < 768; ++y)
        for (int32_t x = 0; x < 256; ++x) s->setColor(x, y, bands[y / 256]);
    return s;
}

class LedMatrixTest : public testing::WidgetFixture {
  protected:
    static constexpr int32_t kX = 100, kY = 120;
    void SetUp() override {
        WidgetFixture::SetUp();
        area.ZielX = kX;
        area.ZielY = kY;
        area.AusschnittPassivX = 0;
        area.AusschnittPassivY = 0;
        area.AusschnittAktivX = 0;
        area.AusschnittAktivY = 256;
        area.AusschnittAktiv2X = 0;
        area.AusschnittAktiv2Y = 512;
        area.Umrechnungsfaktor = 40;
        area.AusschnittHDC = keepDC(gdi::createSurfaceDC(matrixSheet()));
        area.Ziel1HDC = area.Ziel2HDC = gui::backingDC(win);
        area.ZielHWND = win;
        area.LedBreite = area.LedHoehe = 4;
        area.Breite = area.Hoehe = 256;
        widgets->MatrixInit(area);
    }
    // Draws into a surface that counts its blits instead of the window.
    void countBlits() {
        area.Ziel1HDC = area.Ziel2HDC = keepDC(gdi::createWindowDC(gdi::makeSurface(400, 400, 24), [this](const gdi::Rect&) { ++blits; }));
        widgets->MatrixInit(area);
    }
    gdi::ColorRef cellLook(int32_t column, int32_t row) const { return backing(kX + 16 * column + 1, kY + 16 * row + 1); }
    // The centre of a cell.
    static int32_t cx(int32_t column) { return kX + 16 * column + 2; }
    static int32_t cy(int32_t row) { return kY + 16 * row + 2; }

    MatrixArea area;
    int blits = 0;
};

TEST_F(LedMatrixTest, RowMasksReadAndLoadExactlyTheirColumns) {
    for (int32_t c : {0, 4, 15}) widgets->MatrixSetWert(c + 16 * 3, 1);
    MatrixRows rows{};
    widgets->MatrixGetLeds(rows);
    EXPECT_EQ(rows[3], -32751);
    for (int r = 0; r < 16; ++r) {
        if (r != 3) {
            EXPECT_EQ(rows[static_cast<size_t>(r)], 0) << r;
        }
    }

    countBlits();
    MatrixRows load{};
    load[5] = -32751;
    widgets->MatrixSetLeds(load);
    EXPECT_EQ(blits, 3) << "only the changed cells are drawn";
    for (int32_t n = 0; n < 256; ++n) {
        const bool on = n == 5 * 16 || n == 5 * 16 + 4 || n == 5 * 16 + 15;
        EXPECT_EQ(widgets->MatrixGetWert(n), on ? 1 : 0) << n;
    }
    blits = 0;
    widgets->MatrixSetLeds(load);
    EXPECT_EQ(blits, 0) << "an equal bar draws nothing";
    load[5] = 1;
    widgets->MatrixSetLeds(load);
    EXPECT_EQ(blits, 2) << "columns 4 and 15 go off";
}

TEST_F(LedMatrixTest, CellsAreDrawnInTheLookOfTheirValueAndInvalidated) {
    gui::validateRect(win);
    widgets->MatrixSetWert(2 + 16 * 7, 1);
    EXPECT_EQ(cellLook(2, 7), kOn);
    EXPECT_EQ(gui::invalidArea(win), (gdi::Rect{kX + 32, kY + 112, kX + 36, kY + 116}));
    widgets->MatrixSetWert(2 + 16 * 7, 0);
    EXPECT_EQ(cellLook(2, 7), kOff);
}

TEST_F(LedMatrixTest, APressTogglesAndADragPaintsThePressedValue) {
    // A press on an off cell paints: the drag turns what it crosses on.
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, cx(0), cy(0)), 0);
    EXPECT_EQ(widgets->MatrixGetWert(0), 1);
    EXPECT_EQ(widgets->MatrixMouseMove(1, 0, cx(0), cy(2)), 0);
    EXPECT_EQ(widgets->MatrixMouseMove(1, 0, cx(0), cy(3)), 0);
    EXPECT_EQ(widgets->MatrixGetWert(32), 1);
    EXPECT_EQ(widgets->MatrixGetWert(48), 1);
    EXPECT_EQ(cellLook(0, 3), kOn);
    // A press on an on cell clears it, and the drag clears.
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, cx(0), cy(2)), 32);
    EXPECT_EQ(widgets->MatrixGetWert(32), 0);
    EXPECT_EQ(widgets->MatrixMouseMove(1, 0, cx(0), cy(3)), 0);
    EXPECT_EQ(widgets->MatrixGetWert(48), 0);
    EXPECT_EQ(cellLook(0, 3), kOff);
    // Other buttons never paint.
    for (int button : {2, 3, 0}) {
        EXPECT_EQ(widgets->MatrixMouseMove(button, 0, cx(0), cy(0)), -1);
        EXPECT_EQ(widgets->MatrixGetWert(0), 1);
    }
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, 5, 5), -1) << "beside the matrix";
    EXPECT_EQ(widgets->MatrixMouseMove(1, 0, 5, 5), -1);
    EXPECT_EQ(widgets->MatrixMouseDown(2, 0, cx(0), cy(0)), 0) << "any button presses";
}

TEST_F(LedMatrixTest, TheStepHighlightShowsOnScreenWhileTheCellsStayOn) {
    widgets->MatrixSetWert(2, 1);
    widgets->MatrixSetWert(2 + 16 * 9, 1);
    widgets->MatrixDrawGrünToRot(3);
    EXPECT_EQ(cellLook(2, 0), kLit);
    EXPECT_EQ(cellLook(2, 9), kLit);
    EXPECT_EQ(cellLook(2, 1), kPage) << "off cells are not drawn";
    EXPECT_EQ(widgets->MatrixGetWert(2), 1);
    MatrixRows rows{};
    widgets->MatrixGetLeds(rows);
    EXPECT_EQ(rows[0], 4);
    EXPECT_EQ(rows[9], 4);
    widgets->MatrixDrawRotToGrün(3);
    EXPECT_EQ(cellLook(2, 9), kOn);
    // A highlighted value counts as off, and loading its bit draws it on again.
    widgets->MatrixSetWert(5, 2);
    widgets->MatrixGetLeds(rows);
    EXPECT_EQ(rows[0], 4);
    rows[0] = 4 | 32;
    widgets->MatrixSetLeds(rows);
    EXPECT_EQ(widgets->MatrixGetWert(5), 1);
    EXPECT_EQ(cellLook(5, 0), kOn);
    // A row whose on cells already match still clears a highlighted cell without its bit.
    widgets->MatrixSetWert(7, 2);
    widgets->MatrixSetLeds(rows);
    EXPECT_EQ(widgets->MatrixGetWert(7), 0);
    EXPECT_EQ(cellLook(7, 0), kOff);
}

TEST_F(LedMatrixTest, TheLedSizeAndClickMarginsScaleWithTheLayout) {
    area.Umrechnungsfaktor = 32;
    area.LedBreite = area.LedHoehe = 15;
    widgets->MatrixInit(area);
    const MatrixStruct& m = widgets->cell(17);
    EXPECT_EQ(m.ZeichnenBreite, 12);
    EXPECT_EQ(m.ZeichnenHoehe, 12);
    EXPECT_EQ(m.KlickBreite, 15) << "clicks use the size as given";
    EXPECT_EQ(m.KlickOffsetX, 10);
    EXPECT_EQ(m.KlickOffsetY, 2);
    EXPECT_EQ(m.DrawX, kX + 16);
    EXPECT_EQ(m.DrawY, kY + 16);
    EXPECT_EQ(m.DeltaX, 16);
    EXPECT_EQ(m.XPos, 1);
    EXPECT_EQ(m.YPos, 1);
}

TEST_F(LedMatrixTest, OverlappingClickRectanglesGoToTheLowerCell) {
    // At the full scale the margins are 12 and 3: the left edge of cell 1 also lies in the
    // rectangle of cell 0.
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, kX + 16, cy(0)), 0);
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, kX + 17, cy(0)), 1);
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, cx(0), kY + 7), 0) << "three pixels below the LED";
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, cx(0), kY + 10), -1) << "between the rows";
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, kX - 12, kY - 3), 0) << "the margins are inclusive";
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, kX - 13, kY), -1);
    EXPECT_EQ(widgets->lastPressedCell(), 0);
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, cx(0), kY + 13), 16);
}

TEST_F(LedMatrixTest, CellNumbersOutsideTheTableAreRefused) {
    for (int32_t bad : {257, 1000, -1}) {
        EXPECT_EQ(widgets->MatrixGetWert(bad), -1) << bad;
        widgets->MatrixSetWert(bad, 1);  // no change, no fault
    }
    EXPECT_EQ(widgets->MatrixGetWert(256), 0);
    widgets->MatrixSetWert(256, 1);  // draws from an empty context: nothing
    EXPECT_EQ(widgets->MatrixGetWert(256), 1);
    EXPECT_EQ(widgets->MatrixMouseDown(1, 0, 0, 0), -1) << "cell 256 takes no press";
}

}  // namespace
}  // namespace yx::ui::widgets
