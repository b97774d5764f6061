// The drag picture and the dotted frame as child windows of a headless main window.
#include <gtest/gtest.h>

#include "app/song/ui/picture_windows.h"

namespace yx::song::ui {
namespace {

class PictureWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        // The headless backend composes frames in memory, so pixels can be read back.
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::CreateParams p;
        p.rect = gdi::Rect{0, 0, 300, 200};
        main = gui::createWindow(p);
        ASSERT_NE(main, 0);
        // A distinct back colour lets every check tell drawn pixels from the background.
        gui::setBackColor(main, kBack);
    }
    void TearDown() override { gui::shutdown(); }
    gdi::ColorRef at(int32_t x, int32_t y) const {
        // The window is updated and a frame composed on every read, so each check sees the current
        // state. With no frame, 0xFFFFFFFF is returned, which never equals kBack.
        gui::updateWindow(main);
        const gdi::SurfacePtr f = gui::composeFrame(main);
        return f ? f->getColor(x, y) : 0xFFFFFFFFu;
    }

    static constexpr gdi::ColorRef kBack = gdi::rgb(10, 120, 10);
    gui::HWND main = 0;
};

TEST_F(PictureWindows, FrameIsADottedOutlineThatLeavesItsInsideVisible) {
    FrameWindow frame(main);
    frame.place(gdi::Rect{20, 30, 80, 60});
    // Placing alone does not show the frame.
    EXPECT_FALSE(frame.visible());
    EXPECT_EQ(at(20, 30), kBack);
    frame.show(true);
    EXPECT_TRUE(frame.visible());
    EXPECT_EQ(frame.rect(), (gdi::Rect{20, 30, 80, 60}));
    const gdi::ColorRef a = at(20, 30), b = at(21, 30);
    EXPECT_NE(a, kBack);
    EXPECT_NE(b, kBack);
    // The outline uses two colours, and both differ from the background.
    EXPECT_NE(a, b);                  // alternating dots
    EXPECT_EQ(at(22, 30), a);
    EXPECT_EQ(at(79, 59), at(79, 59) == a ? a : b);
    EXPECT_NE(at(20, 45), kBack);     // left edge
    EXPECT_NE(at(79, 45), kBack);     // right edge
    EXPECT_EQ(at(50, 45), kBack);     // the inside shows the rows beneath
    // x 81 lies past the right edge at 80.
    EXPECT_EQ(at(81, 45), kBack);

    frame.place(gdi::Rect{100, 100, 100, 100});  // an empty band still has a valid window
    // After the move, the old outline at (50, 30) is gone.
    EXPECT_EQ(at(50, 30), kBack);
    frame.show(false);
    EXPECT_EQ(at(100, 100), kBack);
}

TEST_F(PictureWindows, PictureBoxShowsWhatIsDrawnIntoIt) {
    ChildPictureBox box(main);
    box.place(gdi::Rect{40, 50, 72, 70});
    // Drawing happens before the box is shown, and the content must last until it is shown.
    gdi::fillSolid(box.dc(), gdi::Rect{0, 0, 32, 20}, gdi::rgb(200, 0, 0));
    EXPECT_EQ(at(45, 55), kBack);
    box.show(true);
    EXPECT_EQ(at(45, 55), gdi::rgb(200, 0, 0));
    // x 72 is the box's exclusive right edge.
    EXPECT_EQ(at(72, 55), kBack);
    box.place(gdi::Rect{140, 50, 172, 70});
    // Moving the box carries its content along and leaves the background visible at the old place.
    EXPECT_EQ(at(145, 55), gdi::rgb(200, 0, 0));
    EXPECT_EQ(at(45, 55), kBack);
}

}  // namespace
}  // namespace yx::song::ui
