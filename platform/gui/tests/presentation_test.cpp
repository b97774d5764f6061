// Presenting frames: a frame is composed again only where something changed, it always
// equals the whole composition, and nothing is presented while nothing changes (the refresh
// period's pacing is in gui_threads_test.cpp).
#include <random>

#include "platform/gui/screen_state.h"
#include "platform/gui/tests/gui_fixture.h"

namespace yx::gui {
namespace {

using testing::HeadlessGui;
using Presentation = HeadlessGui;

// Pixels that differ between two frames of the same size (all of them when the sizes differ).
size_t differing(const gdi::Surface& a, const gdi::Surface& b) {
    if (a.width != b.width || a.height != b.height) return size_t(a.width) * size_t(a.height) + 1;
    size_t n = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) n += a.getColor(x, y) != b.getColor(x, y);
    return n;
}

// Random changes of every kind to a window tree, each followed by a pass: the presented frame
// is the whole composition every time, whether the last frame was kept by a reader (the
// next one is then brought up to date from the one before) or not (drawn over in place).
TEST_F(Presentation, FramesComposedWhereTheyChangedEqualTheWholeComposition) {
    for (bool keepFrames : {false, true}) {
        HWND top = topLevel({0, 0, 160, 120});
        paint(top, gdi::rgb(20, 20, 20));
        std::vector<HWND> kids;
        for (int i = 0; i < 4; ++i) kids.push_back(child(top, {10 + 30 * i, 10 + 20 * i, 60 + 30 * i, 50 + 20 * i}));
        kids.push_back(child(kids[1], {5, 5, 25, 25}));
        std::mt19937 random(7);
        auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        std::vector<gdi::SurfacePtr> kept;
        for (int step = 0; step < 300; ++step) {
            const HWND w = kids[size_t(pick(int(kids.size())))];
            const gdi::ColorRef colour = gdi::rgb(uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256)));
            switch (pick(7)) {
                case 0: paint(w, colour); break;
                case 1: {  // straight onto the screen picture, as a render thread draws
                    const int32_t x = pick(40), y = pick(30);
                    gdi::fillSolid(screenDC(w), {x, y, x + 1 + pick(20), y + 1 + pick(20)}, colour);
                    break;
                }
                case 2: moveWindow(w, pick(140) - 20, pick(100) - 20, 10 + pick(60), 10 + pick(50)); break;
                case 3: showWindow(w, pick(3) == 0 ? SW_HIDE : SW_SHOW); break;
                case 4: setWindowPos(w, pick(2) ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); break;
                case 5: {
                    const Rect part{pick(20), pick(20), 20 + pick(30), 20 + pick(30)};
                    gdi::fillSolid(backingDC(w), {0, 0, 200, 200}, colour);
                    invalidateRect(w, &part);
                    break;
                }
                default:
                    // Outside the top-level's region the frame shows nothing.
                    setWindowRegion(pick(3) == 0 ? top : w,
                                    pick(2) ? std::optional<std::vector<Rect>>{} :
                                              std::optional<std::vector<Rect>>{{{0, 0, 80, 60}, {10, 10, 130, 100}}});
                    break;
            }
            pumpOnce();
            const gdi::SurfacePtr shown = headless::presentedFrame(top);
            ASSERT_TRUE(shown);
            const gdi::SurfacePtr whole = composeFrame(top);
            ASSERT_EQ(differing(*shown, *whole), 0u) << "step " << step << (keepFrames ? ", frames kept" : "");
            if (keepFrames && step % 3 == 0) kept.push_back(shown);
        }
        destroyWindow(top);
    }
}

TEST_F(Presentation, NothingIsPresentedWhileNothingChanges) {
    HWND top = topLevel({0, 0, 100, 80});
    HWND tip = topLevel({-500, 0, -400, 20});
    paint(top, gdi::rgb(0, 0, 200));
    pumpAll();
    const int before = headless::presentCount(top), tipBefore = headless::presentCount(tip);
    for (int i = 0; i < 50; ++i) {
        // Kept on top of every other window each pass, as the main loop keeps its tooltip.
        setWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        pumpOnce();
    }
    EXPECT_EQ(headless::presentCount(top), before);
    EXPECT_EQ(headless::presentCount(tip), tipBefore);
    gdi::fillSolid(screenDC(top), {1, 1, 2, 2}, gdi::rgb(255, 255, 255));
    pumpOnce();
    EXPECT_EQ(headless::presentCount(top), before + 1);
    EXPECT_EQ(headless::presentedFrame(top)->getColor(1, 1), gdi::rgb(255, 255, 255));
}

// The screen shows a window as it is drawn only once it is shown and its latest change has
// been presented; a hidden window is not on the screen.
TEST_F(Presentation, TheScreenShowsAWindowOnceItsLatestChangeIsPresented) {
    HWND top = topLevel({0, 0, 100, 80});
    paint(top, gdi::rgb(0, 0, 200));
    EXPECT_FALSE(shownOnScreen(top)) << "the first frame is not presented yet";
    pumpOnce();
    EXPECT_TRUE(shownOnScreen(top));
    gdi::fillSolid(screenDC(top), {1, 1, 2, 2}, gdi::rgb(255, 255, 255));
    EXPECT_FALSE(shownOnScreen(top)) << "the change is not presented yet";
    pumpOnce();
    EXPECT_TRUE(shownOnScreen(top));
    showWindow(top, SW_HIDE);
    pumpOnce();
    EXPECT_FALSE(shownOnScreen(top));
}

}  // namespace
}  // namespace yx::gui
