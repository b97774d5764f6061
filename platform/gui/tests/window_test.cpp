/*
 * Checks the window layer on the headless backend: how child windows are composed into presented
 * frames, when drawing reaches the screen, how input is routed to windows, how key state is read,
 * and how message boxes, menus, quit requests, drops, cursors and the full-screen surface behave.
 * Each test makes its windows with the HeadlessGui fixture's topLevel and child helpers, paints
 * them, and reads the result back either as composed pixels through frameAt or as the frame the
 * headless display last received. Scripted input waits in a queue and reaches window procedures
 * only when it is pumped, or inside the modal loop of a box or menu. Where a user must act inside
 * such a loop, a timer on the owner window plays the user, since timers fire within that loop.
 */
#include <filesystem>
#include <random>
#include <set>

#include "platform/gui/backend.h"
#include "platform/gui/widgets.h"
#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/paths.h"

namespace yx::gui {
namespace {

using testing::HeadlessGui;
using Windows = HeadlessGui;

const gdi::ColorRef kRed = gdi::rgb(255, 0, 0), kBlue = gdi::rgb(0, 0, 255), kGreen = gdi::rgb(0, 255, 0),
                    kGrey = gdi::rgb(50, 50, 50), kWhite = 0xFFFFFF;

TEST_F(Windows, ReparentedChildPaintsInsideItsNewWindowInZOrder) {
    HWND a = topLevel({0, 0, 200, 100}), b = topLevel({300, 0, 600, 200});
    paint(a, kGrey);
    paint(b, kWhite);
    HWND c = child(a, {10, 10, 50, 40});
    paint(c, kRed);
    EXPECT_EQ(frameAt(a, 20, 20), kRed);
    // setParent returns the previous parent, a.
    EXPECT_EQ(setParent(c, b), a);
    EXPECT_EQ(getParent(c), b);
    // Places c at (50, 60) in b's client area, 40 × 30, so it covers x 50 to 89 and y 60 to 89:
    // (89, 89) is its last pixel and (90, 60) is b's.
    moveWindow(c, 50, 60, 40, 30);
    EXPECT_EQ(frameAt(a, 20, 20), kGrey) << "gone from the old window";
    EXPECT_EQ(frameAt(b, 50, 60), kRed);
    EXPECT_EQ(frameAt(b, 89, 89), kRed);
    EXPECT_EQ(frameAt(b, 90, 60), kWhite);
    // Screen coordinates: b's origin (300, 0) plus (50, 60).
    EXPECT_EQ(windowRect(c), (Rect{350, 60, 390, 90}));
    EXPECT_EQ(clientRect(c), (Rect{0, 0, 40, 30}));
    // Screen (360, 70) is b's client (60, 70), inside c.
    EXPECT_EQ(windowFromPoint({360, 70}), c);
    // A newer sibling overlapping it is on top until the child is raised.
    HWND d = child(b, {70, 70, 120, 120});
    paint(d, kBlue);
    EXPECT_EQ(frameAt(b, 80, 80), kBlue);
    // HWND_TOP with SWP_NOMOVE | SWP_NOSIZE changes only the z order.
    setWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(frameAt(b, 80, 80), kRed);
    // Screen (380, 80) is b's client (80, 80), where c and d overlap; hit testing follows the
    // raised order.
    EXPECT_EQ(windowFromPoint({380, 80}), c);
    setWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(frameAt(b, 80, 80), kBlue);
    // Hidden children are not drawn; a child is clipped to its parent.
    showWindow(d, SW_HIDE);
    EXPECT_EQ(frameAt(b, 80, 80), kRed);
    // e sits at (30, 20) in c, which is b's (80, 80), and is 70 × 80, but c ends at x 90 and y 90,
    // so only 10 × 10 of it shows.
    HWND e = child(c, {30, 20, 100, 100});
    paint(e, kGreen);
    EXPECT_EQ(frameAt(b, 85, 85), kGreen);
    EXPECT_EQ(frameAt(b, 95, 85), kWhite) << "grandchild clipped to its parent";
    // e is c's child, so making c a child of e would form a loop; setParent refuses and returns 0.
    EXPECT_EQ(setParent(c, e), 0) << "no cycles";
}

TEST_F(Windows, InvalidationRepaintsFromTheBackingImage) {
    HWND w = topLevel({0, 0, 100, 100});
    paint(w, kWhite);
    // The backing DC draws into the persistent image the window is repainted from, not onto the
    // screen.
    gdi::HDC dc = backingDC(w);
    gdi::fillSolid(dc, {0, 0, 100, 100}, kGreen);
    EXPECT_EQ(frameAt(w, 50, 50), kWhite) << "persistent drawing shows only once invalidated";
    Rect part{10, 10, 30, 30};
    // Only the invalidated square from 10 to 30 picks up the green.
    invalidateRect(w, &part);
    EXPECT_EQ(frameAt(w, 15, 15), kGreen);
    EXPECT_EQ(frameAt(w, 50, 50), kWhite);
    invalidateRect(w);
    // validateRect cancels the whole repaint that invalidateRect had just asked for.
    validateRect(w);
    EXPECT_EQ(frameAt(w, 50, 50), kWhite) << "validated areas are not repainted";
    // refresh repaints the whole window from the backing image.
    refresh(w);
    EXPECT_EQ(frameAt(w, 50, 50), kGreen);
}

TEST_F(Windows, DirectDrawingIsOverwrittenByTheNextRepaint) {
    HWND w = topLevel({0, 0, 100, 100});
    paint(w, kWhite);
    // With persistence off, getDC hands out the screen DC itself.
    setPersistent(w, false);
    gdi::HDC dc = getDC(w);
    EXPECT_EQ(dc, screenDC(w));
    gdi::fillSolid(dc, {0, 0, 50, 50}, kBlue);
    EXPECT_EQ(frameAt(w, 10, 10), kBlue) << "direct drawing shows at once";
    invalidateRect(w);
    // The repaint paints the window's colour over the direct drawing, which was never put into a
    // backing image.
    EXPECT_EQ(frameAt(w, 10, 10), kWhite);
    setPersistent(w, true);
    // With persistence back on, getDC returns the backing DC again.
    EXPECT_EQ(getDC(w), backingDC(w));
}

// The frame before last is drawn over again for the next frame once nothing holds it, so a
// frame a caller keeps never changes, and a frame drawn again starts as clear as a fresh one.
TEST_F(Windows, KeptFramesStayAsTheyWereAndFramesDrawnAgainStartClear) {
    HWND w = topLevel({0, 0, 40, 30});
    paint(w, kWhite);
    ASSERT_EQ(frameAt(w, 5, 5), kWhite);
    // Holding the SurfacePtr keeps this frame from being drawn over.
    const gdi::SurfacePtr kept = headless::presentedFrame(w);
    ASSERT_TRUE(kept);
    std::set<const gdi::Surface*> frames;
    for (gdi::ColorRef c : {kGreen, kBlue, kGreen, kBlue, kGreen}) {
        paint(w, c);
        EXPECT_EQ(frameAt(w, 5, 5), c);
        // Frames are collected by address, so the set's size counts distinct surfaces.
        frames.insert(headless::presentedFrame(w).get());
    }
    EXPECT_EQ(kept->getColor(5, 5), kWhite) << "a kept frame is not drawn over";
    EXPECT_EQ(kept->getColor(39, 29), kWhite);
    EXPECT_FALSE(frames.count(kept.get()));
    // Five repaints used at most three surfaces, so released frames were reused.
    EXPECT_LE(frames.size(), 3u) << "frames nothing holds are drawn again";
    // Outside a window's region a frame drawn again shows nothing, as a fresh one does.
    ASSERT_TRUE(setWindowRegion(w, std::vector<Rect>{{0, 0, 10, 10}}));
    for (int i = 0; i < 3; ++i) {
        paint(w, i % 2 ? kGreen : kBlue);
        EXPECT_EQ(frameAt(w, 5, 5), i % 2 ? kGreen : kBlue);
        EXPECT_EQ(frameAt(w, 20, 20), 0u) << i;
    }
}

TEST_F(Windows, ResizeKeepsContentAndReportsSizes) {
    std::vector<std::pair<uint32_t, intptr_t>> seen;
    HWND w = topLevel({5, 5, 45, 45}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        // Records lp of each WM_SIZE and WM_MOVE.
        if (m == WM_SIZE || m == WM_MOVE) seen.emplace_back(m, lp);
        return defaultProc(h, m, wp, lp);
    });
    paint(w, kRed);
    // moveWindow takes x, y, width and height, giving the rect (10, 20, 90, 80).
    moveWindow(w, 10, 20, 80, 60);
    EXPECT_EQ(windowRect(w), (Rect{10, 20, 90, 80}));
    ASSERT_EQ(seen.size(), 2u);
    // Exactly two messages; the second carries the client size 80 × 60 in lp.
    EXPECT_EQ(pointFromParam(seen[1].second), (Point{80, 60}));
    // The red drawn before the resize is still there.
    EXPECT_EQ(frameAt(w, 30, 30), kRed);
    headless::setScreenSize(800, 600);
    showWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(isMaximized(w));
    EXPECT_EQ(windowRect(w), (Rect{0, 0, 800, 600}));
    // 0xFF3FFFFF clears the bits 0x00C00000; the next check shows that these cover WS_CAPTION.
    setStyle(w, getStyle(w) & 0xFF3FFFFF);  // caption bar removed
    EXPECT_EQ(getStyle(w) & WS_CAPTION, 0u);
    EXPECT_EQ(kTwipsPerPixel, 15);
}

// A screen shown twice as large: the program sees half the display, the display shows each
// window at twice its place and size with its drawing enlarged, and a press on the display
// reaches the window under it at the program's coordinates.
TEST_F(Windows, AScaledScreenShowsWindowsEnlargedAndMapsInputBack) {
    const gdi::Size before = screenSize();
    // The display is 1600 × 1200; at scale 2 the program sees 800 × 600.
    headless::setScreenSize(1600, 1200);
    setScreenScale(2.0);
    EXPECT_EQ(screenSize().cx, 800);
    EXPECT_EQ(screenSize().cy, 600);
    std::vector<Point> presses;
    HWND top = topLevel({100, 50, 300, 150});
    paint(top, kRed);
    HWND c = child(top, {40, 20, 80, 60}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == WM_LBUTTONDOWN) presses.push_back(pointFromParam(lp));
        return defaultProc(h, m, wp, lp);
    });
    paint(c, kBlue);
    pumpAll();
    const gdi::SurfacePtr shown = headless::presentedFrame(top);
    ASSERT_TRUE(shown);
    // top is 200 × 100 program pixels, so its presented frame is 400 × 200.
    EXPECT_EQ(shown->width, 400);
    EXPECT_EQ(shown->height, 200);
    // Frame pixel (40, 20) is program pixel (20, 10) of top, outside the child.
    EXPECT_EQ(shown->getColor(40, 20), kRed);
    // The child at (40, 20), 40 × 40, covers frame pixels 80 to 159 by 40 to 119: (100, 60) and
    // (155, 115) are inside, (165, 125) outside.
    EXPECT_EQ(shown->getColor(100, 60), kBlue) << "the child at twice its place";
    EXPECT_EQ(shown->getColor(155, 115), kBlue);
    EXPECT_EQ(shown->getColor(165, 125), kRed) << "and twice its size, no more";
    EXPECT_EQ(windowRect(top), (Rect{100, 50, 300, 150})) << "the program's own coordinates stay";
    // Display point (300, 160) halves to program (150, 80), which is top's client (50, 30) and the
    // child's client (10, 10).
    headless::click(2 * (100 + 50), 2 * (50 + 30));
    pumpAll();
    EXPECT_EQ(cursorPos(), (Point{150, 80}));
    EXPECT_EQ(presses, (std::vector<Point>{Point{10, 10}}));
    // A change shows on the display without a whole new frame.
    const gdi::SurfacePtr old = shown;
    // Green in the child's top-left 10 × 10, which shows at frame pixels 80 to 99 by 40 to 59,
    // hence (85, 45).
    gdi::fillSolid(backingDC(c), {0, 0, 10, 10}, kGreen);
    invalidateRect(c);
    updateWindow(c);
    pumpAll();
    const gdi::SurfacePtr next = headless::presentedFrame(top);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->getColor(85, 45), kGreen);
    EXPECT_EQ(next->getColor(40, 20), kRed);
    // The older frame still reads blue there: the change went into a new frame.
    EXPECT_EQ(old->getColor(85, 45), kBlue) << "a frame already shown is not changed under its holder";
    // Restores scale and display size so later tests see the previous screen.
    setScreenScale(1.0);
    EXPECT_EQ(screenSize().cx, 1600);
    headless::setScreenSize(before.cx, before.cy);
}

TEST_F(Windows, KeyStateHighBitWhileHeldLowBitOncePerPress) {
    headless::keyDown('A');
    // 0x8000 while the key is held, plus 0x0001 for a press since the last query.
    EXPECT_EQ(getAsyncKeyState('A'), static_cast<int16_t>(0x8001));
    EXPECT_EQ(getAsyncKeyState('A'), static_cast<int16_t>(0x8000)) << "low bit cleared by the query";
    EXPECT_LT(getAsyncKeyState('A'), 0) << "held keys read negative";
    headless::keyUp('A');
    EXPECT_EQ(getAsyncKeyState('A'), 0);
    // The key is already released by the query, so only the low bit is set.
    headless::pressKey(VK_SPACE);  // pressed and released between two queries
    EXPECT_EQ(getAsyncKeyState(VK_SPACE), 1);
    EXPECT_EQ(getAsyncKeyState(VK_SPACE), 0);
    // Two callers share the low bit: only the first sees the press.
    headless::pressKey(VK_F1);
    // The first query clears the low bit, so the second reads 0.
    int16_t first = getAsyncKeyState(VK_F1), second = getAsyncKeyState(VK_F1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    headless::keyDown(VK_LSHIFT);
    // The generic VK_SHIFT reads down while the left Shift is held.
    EXPECT_TRUE(isKeyDown(VK_SHIFT));
    headless::keyUp(VK_LSHIFT);
    EXPECT_FALSE(isKeyDown(VK_SHIFT));
    // A code outside the key range reads 0.
    EXPECT_EQ(getAsyncKeyState(999), 0);
}

TEST_F(Windows, KeysReachTheFocusAfterThePreviewingForm) {
    std::vector<std::pair<uint32_t, intptr_t>> form, field;
    HWND f = topLevel({0, 0, 200, 200}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        // wp points at the key code; writing 0 into it swallows the key before the focus sees it.
        if (m == WM_YX_PREVIEW_KEYDOWN) {
            auto* code = reinterpret_cast<int32_t*>(wp);
            form.emplace_back(m, *code);
            if (*code == (VK_F1 + 1)) *code = 0;  // swallowed
        }
        return defaultProc(h, m, wp, lp);
    });
    HWND c = child(f, {0, 0, 50, 20}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == WM_KEYDOWN || m == WM_CHAR) field.emplace_back(m, wp);
        return defaultProc(h, m, wp, lp);
    });
    setKeyPreview(f, true);
    setFocus(c);
    headless::pressKey((VK_F1 + 1));
    headless::pressKey('B');
    headless::keyDown(VK_LCONTROL);
    headless::pressKey('C');
    headless::keyUp(VK_LCONTROL);
    headless::typeText("x");
    headless::pressKey(VK_RETURN);
    pumpAll();
    ASSERT_GE(form.size(), 2u);
    // The swallowed key is previewed first and never appears in the field's list.
    EXPECT_EQ(form[0].second, (VK_F1 + 1));
    // 'B' gives only its key-down; Ctrl arrives as VK_CONTROL; Ctrl+C gives key-down C and char 3;
    // typeText gives only the char 'x'; Return gives both a key-down and a char.
    std::vector<std::pair<uint32_t, intptr_t>> want = {{WM_KEYDOWN, 'B'},       {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'},
                                                       {WM_CHAR, 3},            {WM_CHAR, 'x'},           {WM_KEYDOWN, VK_RETURN},
                                                       {WM_CHAR, VK_RETURN}};
    EXPECT_EQ(field, want);
}

// A tool form attached to the main form, its field holding the focus, is hidden and detached:
// keys then go to the main form (the foreground), not to the field nobody sees.
TEST_F(Windows, KeysLeaveAFocusInAHiddenWindowForTheForeground) {
    std::vector<int32_t> mainKeys, fieldKeys;
    HWND mainForm = topLevel({0, 0, 400, 300}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == WM_YX_PREVIEW_KEYDOWN) mainKeys.push_back(*reinterpret_cast<int32_t*>(wp));
        return defaultProc(h, m, wp, lp);
    });
    setKeyPreview(mainForm, true);
    HWND tool = topLevel({0, 0, 200, 100});
    HWND field = child(tool, {0, 0, 50, 20}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == WM_KEYDOWN) fieldKeys.push_back(static_cast<int32_t>(wp));
        return defaultProc(h, m, wp, lp);
    });
    // Attached to the main form, the tool form's field takes the 'A', which the main form also
    // previews.
    setParent(tool, mainForm);
    setFocus(field);
    headless::pressKey('A');
    pumpAll();
    showWindow(tool, SW_HIDE);
    // After hiding and detaching, the focus left in the hidden tool form is passed over, so the
    // Escape reaches only the main form.
    setParent(tool, 0);
    headless::pressKey(VK_ESCAPE);
    pumpAll();
    EXPECT_EQ(fieldKeys, std::vector<int32_t>{'A'});
    EXPECT_EQ(mainKeys, (std::vector<int32_t>{'A', VK_ESCAPE}));
}

TEST_F(Windows, MouseGoesToTheWindowUnderThePointerOrTheCapture) {
    std::vector<std::tuple<HWND, uint32_t, Point>> got;
    // Records every message from WM_MOUSEMOVE to WM_MBUTTONUP with its client point.
    auto rec = [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP) got.emplace_back(h, m, pointFromParam(lp));
        return defaultProc(h, m, wp, lp);
    };
    HWND top = topLevel({100, 100, 300, 300}, rec);
    HWND c = child(top, {20, 30, 80, 90}, rec);
    // Screen (130, 140) is top's client (30, 40) and the child's client (10, 10).
    headless::click(130, 140);
    headless::mouseButton(1, true, 130, 140, 2);
    pumpAll();
    // Four records; the press is the second, and the later press, flagged as a second click,
    // arrives as WM_LBUTTONDBLCLK.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], std::make_tuple(c, uint32_t(WM_LBUTTONDOWN), Point{10, 10}));
    EXPECT_EQ(std::get<1>(got[3]), uint32_t(WM_LBUTTONDBLCLK));
    EXPECT_EQ(cursorPos(), (Point{130, 140}));
    got.clear();
    setCapture(c);
    // The capture makes the child take the move in its own coordinates: its origin on screen is
    // (120, 130), so (10, 10) becomes (−110, −120).
    headless::mouseMove(10, 10);  // outside every window
    pumpAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_tuple(c, uint32_t(WM_MOUSEMOVE), Point{-110, -120}));
    releaseCapture();
    // The second press was never released, so the button still reads down after the capture ends.
    EXPECT_EQ(getAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
    // Releases the button so no press is left held.
    headless::mouseButton(1, false, 10, 10);
    pumpAll();
}

// The backend counts a second press within its time and radius as a double click, whatever
// happened between and on whichever window: a press right after a drag and drop (the same
// tile dragged again) and a click on a box that opened over the place of the last click must
// reach their windows as presses; a second click that wobbled a pixel is a double click.
TEST_F(Windows, ASecondPressIsADoubleClickOnlyAfterAClickInPlaceOnTheSameWindow) {
    struct Case {
        const char* what;
        Point carriedTo;     // where the first press is released
        Point secondAt;      // where the second press lands
        bool boxOpensBetween;
        // The message the second press must arrive as.
        uint32_t second;
    };
    const Case cases[] = {
        {"dragged away and back", {260, 280}, {130, 140}, false, WM_LBUTTONDOWN},
        {"wobbled within a click", {132, 141}, {131, 139}, false, WM_LBUTTONDBLCLK},
        {"moved between the presses", {130, 140}, {160, 140}, false, WM_LBUTTONDOWN},
        {"a box opened under the second", {130, 140}, {131, 140}, true, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<HWND, uint32_t>> presses;
        auto rec = [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) presses.emplace_back(h, m);
            return defaultProc(h, m, wp, lp);
        };
        HWND top = topLevel({100, 100, 300, 300}, rec);
        // The first press is always at (130, 140); it is carried to carriedTo and released there.
        headless::mouseButton(1, true, 130, 140);
        headless::mouseMove(c.carriedTo.x, c.carriedTo.y);
        headless::mouseButton(1, false, c.carriedTo.x, c.carriedTo.y);
        pumpAll();
        // When the case opens a box, a new top-level window over (131, 140) takes the second
        // press.
        HWND box = c.boxOpensBetween ? topLevel({120, 120, 200, 200}, rec) : top;
        headless::mouseButton(1, true, c.secondAt.x, c.secondAt.y, 2);
        headless::mouseButton(1, false, c.secondAt.x, c.secondAt.y);
        pumpAll();
        EXPECT_EQ(presses, (std::vector<std::pair<HWND, uint32_t>>{{top, WM_LBUTTONDOWN}, {box, c.second}})) << c.what;
        // Each case destroys its windows so the next starts fresh.
        if (box != top) destroyWindow(box);
        destroyWindow(top);
    }
}

TEST_F(Windows, DialogsAnswerFromTheScriptOrTheirDrawnButtons) {
    // The scripted answer is used by the first box only.
    headless::answerMessageBox(IDNO);
    EXPECT_EQ(messageBox(0, "Save the mix?", "Yx", MB_YESNOCANCEL), IDNO);
    // With no script left, the box returns its default button, which MB_DEFBUTTON2 makes No.
    EXPECT_EQ(messageBox(0, "Really?", "Yx", MB_YESNO | MB_DEFBUTTON2), IDNO) << "default button without a script";
    auto shown = headless::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save the mix?");
    // Drawn: keys move between the buttons and choose.
    headless::setDrawnDialogs(true);
    HWND owner = topLevel({0, 0, 400, 300});
    headless::pressKey(VK_RIGHT);
    headless::pressKey(VK_RETURN);
    EXPECT_EQ(messageBox(owner, "Retry the device?", "Yx", MB_RETRYCANCEL), IDCANCEL);
    headless::pressKey(VK_ESCAPE);
    EXPECT_EQ(messageBox(owner, "Go on?", "Yx", MB_OKCANCEL), IDCANCEL);
    // Menus: scripted, then drawn with keys and with a click.
    std::vector<MenuItem> items = {{"&Copy", false, true}, {"-", false, true}, {"Paste", true, true}, {"Off", false, false}};
    headless::answerMenu(2);
    headless::setDrawnDialogs(false);
    // The scripted 2 answers the first menu; the second, with no script and nothing drawn, gives
    // −1.
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), 2);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), -1);
    headless::setDrawnDialogs(true);
    // The second Down passes over the separator at index 1 to land on 2.
    headless::pressKey(VK_DOWN);
    headless::pressKey(VK_DOWN);
    headless::pressKey(VK_RETURN);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), 2) << "the separator is skipped";
    // Menu top 10, a 2-pixel border, then 5 pixels into the first row.
    headless::click(20, 10 + 2 + 5);  // first item
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), 0);
    headless::click(390, 290);  // outside
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), -1);
    // Five menus were opened in this test.
    EXPECT_EQ(headless::shownMenus().size(), 5u);
}

// The drawn message box (the one used where the program's own box cannot be) wears the
// widgets' look: a program that sets a dark look gets a dark box, its title in the
// selection colours and its text in the look's text colour.
TEST_F(Windows, TheDrawnMessageBoxWearsTheWidgetsLook) {
    // Kept so the look is restored after the box.
    const widgets::Look before = widgets::look();
    widgets::Look dark;
    dark.face = gdi::rgb(30, 34, 40);
    dark.text = gdi::rgb(230, 235, 240);
    dark.shadow = gdi::rgb(70, 78, 90);
    dark.selection = gdi::rgb(46, 196, 182);
    dark.selectionText = gdi::rgb(10, 12, 14);
    widgets::setLook(dark);
    headless::setDrawnDialogs(true);
    struct Seen {
        gdi::ColorRef ground = 0, title = 0;
        int textPixels = 0, greyPixels = 0;
        bool painted = false;
    } seen;
    int ticks = 0;
    HWND owner = 0;
    // While the box is open it holds the focus, so the handler inspects whatever focused window is
    // not the owner.
    owner = topLevel({0, 0, 400, 300}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m != WM_TIMER) return defaultProc(h, m, wp, lp);
        const HWND box = getFocus();
        if (!box || box == owner) return 0;
        const gdi::HDC dc = backingDC(box);
        const Rect r = clientRect(box);
        // Painted: the body's corner shows the face (the box paints on its first pass).
        if (gdi::getPixel(dc, 3, r.bottom - 3) != dark.face && ++ticks < 200) return 0;
        seen.painted = true;
        seen.ground = gdi::getPixel(dc, 3, r.bottom - 3);
        // The top-right corner lies in the title bar.
        seen.title = gdi::getPixel(dc, r.right - 3, 3);
        for (int32_t y = 0; y < r.bottom; ++y)
            for (int32_t x = 0; x < r.right; ++x) {
                const gdi::ColorRef c = gdi::getPixel(dc, x, y);
                seen.textPixels += c == dark.text;
                // Counts pixels in the classic grey face and the classic blue title colours; none
                // may appear.
                seen.greyPixels += c == gdi::rgb(0xD4, 0xD0, 0xC8) || c == gdi::rgb(10, 36, 106);
            }
        killTimer(owner, 1);
        // Return chooses OK, which ends messageBox with IDOK.
        headless::pressKey(VK_RETURN);
        return 0;
    });
    ASSERT_TRUE(setTimer(owner, 1, 5));
    EXPECT_EQ(messageBox(owner, "The file could not be read.", "Yaxo", MB_OK), IDOK);
    widgets::setLook(before);
    headless::setDrawnDialogs(false);
    ASSERT_TRUE(seen.painted);
    EXPECT_EQ(seen.ground, dark.face);
    EXPECT_EQ(seen.title, dark.selection);
    EXPECT_GT(seen.textPixels, 20) << "the message and the OK button in the look's text colour";
    EXPECT_EQ(seen.greyPixels, 0) << "nothing of the classic grey face or blue title";
}

TEST_F(Windows, ASubmenuItemIsChosenByItsPath) {
    HWND owner = topLevel({0, 0, 400, 300});
    const std::vector<MenuItem> items = {
        {"Plain", false, true}, {"Sub", false, true, {{"A", false, true}, {"-", false, true}, {"B", true, true}}}};
    int child = 7;
    // Scripts item 1 and, inside its submenu, child 2.
    headless::answerMenu(1, 2);
    // The submenu index comes back through the pointer while the result is the top-level item.
    EXPECT_EQ(popupMenu(owner, items, {10, 10}, {}, &child), 1);
    EXPECT_EQ(child, 2);
    headless::answerMenu(0);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}, {}, &child), 0);
    // A plain item sets the child index to −1.
    EXPECT_EQ(child, -1) << "a plain item has no submenu path";
    headless::answerMenu(1);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}, {}, &child), -1) << "a submenu's own item is no choice";
    headless::answerMenu(1, 1);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}, {}, &child), -1) << "nor is its separator";
    const auto shown = headless::shownMenus();
    ASSERT_EQ(shown.size(), 4u);
    // The record keeps the submenu's three children, including the checked "B".
    ASSERT_EQ(shown[0][1].children.size(), 3u) << "the record keeps the submenu";
    EXPECT_TRUE(shown[0][1].children[2].checked);
}

TEST_F(Windows, ADrawnSubmenuOpensBesideItsItemAndItsChildIsChosenThere) {
    headless::setDrawnDialogs(true);
    const std::vector<MenuItem> items = {
        {"Plain", false, true}, {"Sub", false, true, {{"A", false, true}, {"-", false, true}, {"B", true, true}}}};
    // The owner's timer plays the user: in the first menu it clicks "Sub", in the submenu
    // (another window) it notes where that opened and clicks "B".
    std::vector<Rect> menus;
    HWND owner = 0;
    owner = topLevel({0, 0, 400, 300}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m != WM_TIMER) return defaultProc(h, m, wp, lp);
        const HWND menu = getFocus();
        if (menu == owner || !menu) return 0;
        const Rect r = windowRect(menu);
        // A rect equal to the last one means the same menu is still open and the earlier click has
        // not been handled yet.
        if (!menus.empty() && menus.back() == r) return 0;  // the click is still on its way
        menus.push_back(r);
        // 2 for the border, 20 for row 0 and 5 into row 1 reach "Sub"; in the submenu 2 + 2 × 20 +
        // 5 reaches row 2, "B".
        if (menus.size() == 1) headless::click(r.left + 10, r.top + 2 + 20 + 5);
        else {
            killTimer(owner, 1);
            headless::click(r.left + 10, r.top + 2 + 2 * 20 + 5);
        }
        return 0;
    });
    ASSERT_TRUE(setTimer(owner, 1, 5));
    int child = -1;
    EXPECT_EQ(popupMenu(owner, items, {10, 10}, {}, &child), 1);
    EXPECT_EQ(child, 2);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].left, menus[0].right) << "the submenu opens at the menu's right edge";
    // The submenu's top is the menu's top plus the 2-pixel border and one 20-pixel row.
    EXPECT_EQ(menus[1].top, menus[0].top + 2 + 20) << "level with its item";

    // Escape in the submenu cancels the whole menu.
    menus.clear();
    killTimer(owner, 1);
    // A fresh timer id and a fresh procedure for the second run.
    ASSERT_TRUE(setTimer(owner, 2, 5));
    setProc(owner, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m != WM_TIMER) return defaultProc(h, m, wp, lp);
        const HWND menu = getFocus();
        if (menu == owner || !menu) return 0;
        const Rect r = windowRect(menu);
        if (!menus.empty() && menus.back() == r) return 0;
        menus.push_back(r);
        if (menus.size() == 1) headless::click(r.left + 10, r.top + 2 + 20 + 5);
        else {
            killTimer(owner, 2);
            headless::pressKey(VK_ESCAPE);
        }
        return 0;
    });
    EXPECT_EQ(popupMenu(owner, items, {10, 10}, {}, &child), -1);
    EXPECT_EQ(child, -1);
    // Both menus opened before the Escape cancelled them.
    EXPECT_EQ(menus.size(), 2u);
}

TEST_F(Windows, ADrawnMenuTakesItsStylesColours) {
    headless::setDrawnDialogs(true);
    MenuStyle style;
    style.fill = gdi::rgb(20, 30, 40);
    style.highlight = gdi::rgb(200, 10, 10);
    style.fontFace = "Courier New";
    // A start value unequal to style.fill, so the check fails if no frame was ever read.
    gdi::ColorRef seenFill = 0xFFFFFFFF;
    HWND owner = 0;
    owner = topLevel({0, 0, 400, 300}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m != WM_TIMER) return defaultProc(h, m, wp, lp);
        const HWND menu = getFocus();
        // Reads the presented frame of the focused menu, waiting until it is wider than 5 pixels.
        gdi::SurfacePtr f = menu != owner ? headless::presentedFrame(menu) : nullptr;
        if (f && f->width > 5) {
            // Near the right end of the top row, where no item text lies.
            seenFill = f->getColor(f->width - 4, 3);
            killTimer(owner, 1);
            headless::pressKey(VK_ESCAPE);
        }
        return 0;
    });
    ASSERT_TRUE(setTimer(owner, 1, 10));
    EXPECT_EQ(popupMenu(owner, {{"One", false, true}, {"Two", false, true}}, {10, 10}, style), -1);
    EXPECT_EQ(seenFill, style.fill);
    ASSERT_EQ(headless::shownMenuStyles().size(), 1u);
    // The recorded style equals the one passed.
    EXPECT_EQ(headless::shownMenuStyles()[0], style);
}

TEST_F(Windows, QuitClosesAnOpenBoxAsCancelledAndLaterBoxesAndMenusAnswerCancelled) {
    // The quit arrives while the box is open: a timer of another window posts it.
    HWND owner = topLevel({0, 0, 400, 300}, [](HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == WM_TIMER) {
            // Killing the timer makes each arming post the quit once.
            killTimer(w, static_cast<uintptr_t>(wp));
            postQuitMessage(0);
            return 0;
        }
        return defaultProc(w, msg, wp, lp);
    });
    headless::setDrawnDialogs(true);
    struct Case {
        uint32_t type;
        int answer;
    };
    // A Yes/No box has no Cancel and Yes as its default button: it answers No.
    for (const Case c : {Case{MB_YESNO, IDNO}, Case{MB_YESNOCANCEL, IDCANCEL}, Case{MB_OKCANCEL, IDCANCEL},
                         Case{MB_OK, IDOK}}) {
        SCOPED_TRACE(c.type);
        clearQuit();
        // Re-armed for every case, since the handler kills it.
        ASSERT_TRUE(setTimer(owner, 7, 1));
        EXPECT_EQ(messageBox(owner, "Quit?", "Yx", c.type), c.answer);
        EXPECT_TRUE(quitRequested());
        ASSERT_FALSE(headless::shownMessageBoxes().empty()) << "the box was open when the quit came";
        EXPECT_EQ(headless::shownMessageBoxes().back().result, c.answer);
    }
    // Asked while quit stands: nothing opens, a scripted answer waits for later.
    headless::setDrawnDialogs(false);
    // Clears the records so empty lists show that nothing opened.
    headless::clearRecords();
    headless::answerMessageBox(IDYES);
    headless::answerMenu(0);
    const std::vector<MenuItem> items = {{"Copy", false, true}};
    // While the quit stands, a Yes/No box returns IDNO and a menu −1 without opening; the scripted
    // answers stay queued.
    EXPECT_EQ(messageBox(owner, "Quit?", "Yx", MB_YESNO), IDNO);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), -1);
    EXPECT_TRUE(headless::shownMessageBoxes().empty());
    EXPECT_TRUE(headless::shownMenus().empty());
    clearQuit();
    // After clearQuit the waiting scripted answers IDYES and 0 are used.
    EXPECT_EQ(messageBox(owner, "Quit?", "Yx", MB_YESNO), IDYES);
    EXPECT_EQ(popupMenu(owner, items, {10, 10}), 0);
}

TEST_F(Windows, TheScriptedCloseButtonSendsCloseToTheWindowInInputOrder) {
    std::vector<std::string> seen;
    HWND top = topLevel({0, 0, 200, 100}, [&](HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == WM_CLOSE) seen.push_back("close");
        if (msg == WM_KEYDOWN) seen.push_back("key");
        // Returning 0 without defaultProc keeps the window.
        if (msg == WM_CLOSE) return 0;  // the window decides; it stays
        return defaultProc(w, msg, wp, lp);
    });
    setFocus(top);
    headless::keyDown('A');
    headless::closeWindow(top);
    EXPECT_TRUE(seen.empty()) << "nothing before the queue is pumped";
    pumpOnce();
    // The key and the close arrive in the order they were queued.
    EXPECT_EQ(seen, (std::vector<std::string>{"key", "close"}));
    EXPECT_TRUE(isWindow(top));
    EXPECT_FALSE(quitRequested()) << "a close is no quit";
}

TEST_F(Windows, ShutdownClearsTheQuit) {
    postQuitMessage(0);
    // shutdown drops the pending quit.
    shutdown();
    EXPECT_FALSE(quitRequested());
    // Starts the headless layer again after the shutdown.
    ASSERT_TRUE(initialize(BackendKind::Headless));
}

TEST_F(Windows, DropsClipboardCursorsAndFullScreen) {
    // A random suffix keeps the directory name unique per run.
    auto root = std::filesystem::temp_directory_path() / ("yx_gui_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    // With root configured, a file under it is reported as "c:\\" plus its path below root.
    ASSERT_TRUE(sys::configureRoot(root.string()));
    std::vector<std::string> files;
    std::vector<std::string> dragged;
    std::string draggedText;
    HWND top = topLevel({0, 0, 100, 100});
    HWND target = child(top, {0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        // lp points at a DropData whose files the handler copies.
        if (m == WM_DROPFILES) files = reinterpret_cast<const DropData*>(lp)->files;
        if (m == WM_YX_DRAGOVER) {
            auto* d = reinterpret_cast<DropData*>(lp);
            dragged = d->files;
            draggedText = d->text;
            // The handler sets the effect to 0 after reading the drag.
            d->effect = 0;
        }
        return defaultProc(h, m, wp, lp);
    });
    HWND inner = child(target, {0, 0, 20, 20});
    setDropTarget(target, true);
    // (5, 5) lies inside inner, a child of the drop target, and the drop still reaches the target.
    headless::drop(5, 5, {(root / "Loop.wav").string()});
    pumpAll();
    ASSERT_EQ(files.size(), 1u) << "dropped on a child of the drop target";
    EXPECT_EQ(files[0], "c:\\Loop.wav");
    // A scripted drag-over reaches the drop target as our own message, not as a drop.
    files.clear();
    headless::dragOver(5, 5, {(root / "Other.wav").string()}, "text");
    pumpAll();
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(dragged, std::vector<std::string>{"c:\\Other.wav"});
    EXPECT_EQ(draggedText, "text");
    EXPECT_TRUE(isWindow(inner));
    setClipboardText("Tempo \xB0");
    EXPECT_EQ(clipboardText(), "Tempo \xB0");
    HCURSOR wait = loadCursor(IDC_WAIT);
    // setCursor returns the previous cursor, 0 at the start.
    EXPECT_EQ(setCursor(wait), 0);
    EXPECT_EQ(currentCursor(), wait);
    // Loading the same id again returns the same handle.
    EXPECT_EQ(loadCursor(IDC_WAIT), wait);
    // showCursor returns the display count: −1 after hiding, 0 after showing again.
    EXPECT_EQ(showCursor(false), -1);
    EXPECT_EQ(showCursor(true), 0);
    // A missing file gives no cursor.
    EXPECT_EQ(loadCursorFromFile("c:\\missing.cur"), 0);
    // A cursor drawn in code keeps its pixels and hot spot; sizes that disagree give none.
    std::vector<uint32_t> drawn(6 * 4, 0);
    // Pixel (5, 2) of the 6-wide image is at index 2 × 6 + 5 = 17; it is also the hot spot.
    drawn[2 * 6 + 5] = 0xFF102030u;
    const HCURSOR pen = createCursor(6, 4, drawn, 5, 2);
    ASSERT_NE(pen, 0);
    int32_t hotX = -1, hotY = -1;
    const gdi::Surface* shape = detail::cursorImage(pen, &hotX, &hotY);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(hotX, 5);
    EXPECT_EQ(hotY, 2);
    EXPECT_EQ(shape->width, 6);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(shape->row(2))[5], 0xFF102030u);
    // 6 × 5 needs 30 pixels but 24 are given; a zero width also gives no cursor.
    EXPECT_EQ(createCursor(6, 5, drawn, 0, 0), 0);
    EXPECT_EQ(createCursor(0, 4, {}, 0, 0), 0);
    ASSERT_TRUE(openFullScreen(640, 480, 32));
    FullScreenLock lk;
    ASSERT_TRUE(lockFullScreen(lk));
    // 32 bits at 640 pixels make a pitch of 2560 bytes.
    EXPECT_EQ(lk.pitch, 640 * 4);
    // pitch × 10 + 4 × 20 is the start of pixel (20, 10); the write goes to its byte 2.
    lk.bits[static_cast<size_t>(lk.pitch) * 10 + 4 * 20 + 2] = 0xFF;  // red at (20, 10)
    unlockFullScreen();
    presentFullScreen();
    auto shown = headless::presentedFullScreen();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->getColor(20, 10), gdi::rgb(255, 0, 0));
    closeFullScreen();
    EXPECT_FALSE(fullScreenOpen());
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    std::filesystem::remove_all(root, ec);
}

TEST_F(Windows, DestroyedWindowsLeaveNoTraces) {
    // The DC count before any window exists here.
    size_t dcs = gdi::liveDCCount();
    HWND top = topLevel({0, 0, 50, 50});
    HWND c = child(top, {0, 0, 10, 10});
    setFocus(c);
    setCapture(c);
    EXPECT_TRUE(setTimer(c, 7, 100));
    EXPECT_TRUE(postMessage(c, WM_USER, 0, 0));
    // Destroying top takes its child along with the focus, capture, timer and posted message.
    destroyWindow(top);
    EXPECT_FALSE(isWindow(c));
    EXPECT_EQ(getFocus(), 0);
    EXPECT_EQ(getCapture(), 0);
    EXPECT_EQ(gdi::liveDCCount(), dcs);
    EXPECT_FALSE(postMessage(c, WM_USER, 0, 0));
    EXPECT_EQ(sendMessage(c, WM_USER, 0, 0), 0);
    // pumpOnce returns 0: the posted message and the timer went with the window.
    EXPECT_EQ(pumpOnce(), 0);
}

TEST_F(Windows, FullScreenDepthsTheHeadlessDisplayRefusesFailToOpen) {
    // The headless display now refuses 32-bit modes.
    headless::refuseFullScreenDepths({32});
    EXPECT_FALSE(openFullScreen(640, 480, 32));
    EXPECT_FALSE(fullScreenOpen());
    ASSERT_TRUE(openFullScreen(640, 480, 24));
    FullScreenLock lk;
    ASSERT_TRUE(lockFullScreen(lk));
    EXPECT_EQ(lk.bitCount, 24);
    // 24 bits at 640 pixels make a pitch of 640 × 3 = 1920 bytes.
    EXPECT_EQ(lk.pitch, 1920);
    // A close while the pixels are locked leaves them to the writer until it unlocks.
    closeFullScreen();
    // The last row, 479, is still writable after the close because the pixels stay locked until
    // the unlock.
    lk.bits[static_cast<size_t>(lk.pitch) * 479] = 0x7F;
    unlockFullScreen();
    headless::refuseFullScreenDepths({32, 24});
    // With both depths refused, no mode opens.
    EXPECT_FALSE(openFullScreen(640, 480, 24));
    EXPECT_FALSE(fullScreenOpen());
    // A new start of the layer accepts every depth again.
    shutdown();
    ASSERT_TRUE(initialize(BackendKind::Headless));
    EXPECT_TRUE(openFullScreen(640, 480, 32));
    closeFullScreen();
}

}  // namespace
}  // namespace yx::gui
