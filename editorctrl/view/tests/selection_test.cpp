// Selecting with the mouse on a drawn view: presses, drags (normalised and clamped as the
// control hands them over), presses with Ctrl, select-all, and the band kept up to date by
// toggling only the columns that changed.
#include <gtest/gtest.h>

#include <random>

#include "editorctrl/view/tests/view_test_support.h"

namespace yx::editor::testing {
namespace {

// A 4-bar document (302400 frames) on 512 columns: column x starts at bar x / 128 exactly.
class Selecting : public ViewFixture {
protected:
    static constexpr int32_t kWidth = 512, kHeight = 60;
    void SetUp() override {
        ViewFixture::SetUp();
        distinctColors();
        showMono(barsToFrames(4.0), kWidth, kHeight);
    }
    // What the control does: the rectangle from the press point to the clamped pointer.
    void dragTo(int32_t pressX, int32_t x, int32_t y = 30) {
        x = std::clamp(x, 0, kWidth - 1);
        mouse.drag(std::min(pressX, x), std::min(30, y), std::max(pressX, x), std::max(30, y), x, y);
    }
    double barsAtColumn(int32_t x) const { return framesToBars(view.pixelToFrame(x)); }
    // The buffer after a full redraw of the same state.
    std::vector<uint8_t> redrawn() {
        const std::vector<uint8_t> now = pixels;
        view.forceRender();
        std::vector<uint8_t> full = pixels;
        pixels = now;
        return full;
    }
    void selectBars(double a, double b) { engine.selection() = Selection{a, b, 0, 0, 0, -1, 0}; }
};

TEST_F(Selecting, AClickWithoutMovementSelectsNothingAndShowsTheCursorThere) {
    mouse.press(120, 30);
    EXPECT_FALSE(engine.selection().exists());
    EXPECT_TRUE(engine.cursor().visible);
    EXPECT_DOUBLE_EQ(engine.cursor().position, view.pixelToBars(120));
    EXPECT_EQ(at(120, 30), bgr(0x808080));
    EXPECT_NE(at(119, 30), bgr(0x808080));
}

TEST_F(Selecting, DragsSelectWholeColumnsInEitherDirection) {
    struct Case {
        int32_t press, to;
        int32_t first, last;  // selected columns
    };
    const Case cases[] = {
        {100, 99, 99, 100},           // leftwards: the rectangle is normalised
        {100, 100, 100, 100},         // a move on the spot selects the press column
        {10, 200, 10, 200},
        {300, 5000, 300, kWidth - 1},  // past the right edge: up to the last column
        {50, -40, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.press << " -> " << c.to);
        mouse.press(c.press, 30);
        dragTo(c.press, c.to);
        const Selection& s = engine.selection();
        EXPECT_TRUE(s.hasTrackRange());
        EXPECT_DOUBLE_EQ(s.selStart, barsAtColumn(c.first));
        EXPECT_DOUBLE_EQ(s.selEnd, std::min(barsAtColumn(c.last + 1), engine.totals().bars));
        EXPECT_FALSE(engine.cursor().visible);
        EXPECT_EQ(pixels, redrawn());
    }
}

TEST_F(Selecting, CtrlPressMovesTheNearerEdgeAndTheDragContinuesFromTheOther) {
    selectBars(1.0, 2.0);
    view.forceRender();
    mouse.setCtrl(true);
    mouse.press(150, 30);  // bar 1.17: nearer the start
    EXPECT_TRUE(mouse.extended());
    EXPECT_DOUBLE_EQ(engine.selection().selStart, barsAtColumn(150));
    EXPECT_DOUBLE_EQ(engine.selection().selEnd, 2.0);
    EXPECT_EQ(mouse.anchor().x, 255);  // the last column of the old end
    EXPECT_FALSE(engine.cursor().visible);
    dragTo(mouse.anchor().x, 100);
    EXPECT_DOUBLE_EQ(engine.selection().selStart, barsAtColumn(100));
    EXPECT_DOUBLE_EQ(engine.selection().selEnd, 2.0);
    EXPECT_EQ(pixels, redrawn());

    // Exactly midway (bar 1.5, column 192): the end moves.
    selectBars(1.0, 2.0);
    mouse.press(192, 30);
    EXPECT_DOUBLE_EQ(engine.selection().selStart, 1.0);
    EXPECT_DOUBLE_EQ(engine.selection().selEnd, barsAtColumn(193));
    EXPECT_EQ(mouse.anchor().x, 128);

    // Without a selection Ctrl changes nothing: a plain press.
    engine.selection().lastTrack = -1;
    mouse.press(70, 30);
    EXPECT_FALSE(mouse.extended());
    EXPECT_FALSE(engine.selection().exists());
    EXPECT_TRUE(engine.cursor().visible);
    EXPECT_EQ(mouse.anchor().x, 70);
}

TEST_F(Selecting, SelectAllBandsTheWholeWidthAndHidesTheCursor) {
    const std::vector<uint8_t> before = redrawn();
    mouse.selectAll();
    EXPECT_DOUBLE_EQ(engine.selection().selStart, 0);
    EXPECT_DOUBLE_EQ(engine.selection().selEnd, 4.0);
    EXPECT_FALSE(engine.cursor().visible);
    engine.selection().lastTrack = -1;
    const std::vector<uint8_t> plain = redrawn();
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = buffer.stride * size_t(y) + size_t(x) * 3;
            ASSERT_EQ(pixels[i], uint8_t(plain[i] ^ 0x80)) << x << "," << y;
            ASSERT_EQ(pixels[i + 1], plain[i + 1]);
        }
    EXPECT_NE(before, plain);  // the cursor was there before
}

TEST_F(Selecting, SeededDragsLeaveTheBufferAsAFullRedrawDrawsIt) {
    std::mt19937 rng(54);
    std::uniform_int_distribution<int32_t> column(-30, kWidth + 30);
    for (int round = 0; round < 20; ++round) {
        const int32_t press = std::clamp(column(rng), 0, kWidth - 1);
        mouse.setCtrl(round % 4 == 3);
        mouse.press(press, 30);
        const int32_t from = mouse.extended() ? mouse.anchor().x : press;
        for (int step = 0; step < 40; ++step) dragTo(from, column(rng));
        ASSERT_EQ(pixels, redrawn()) << "round " << round;
    }
}

TEST_F(Selecting, PointsOutsideTheAreaAreIgnoredAndShortViewsSnapToFrames) {
    mouse.press(40, 30);
    mouse.drag(40, 30, 60, 80, 60, 80);  // below the area: nothing happens
    EXPECT_FALSE(engine.selection().exists());
    // 20 frames on 512 columns: a press lands on the pixel of the nearest frame.
    zoom = 399;
    draw();
    ASSERT_EQ(view.viewLength(), 20);
    mouse.press(103, 30);
    const int32_t x = view.barsToPixel(engine.cursor().position);
    EXPECT_EQ(x, view.frameToPixel(barsToFrames(engine.cursor().position)));
    EXPECT_LE(std::abs(x - 103), kWidth / 20 / 2 + 1);
}

}  // namespace
}  // namespace yx::editor::testing
