// Owned windows, modal windows, the focus and the popup menu's two gestures, as a user on a
// desktop meets them: a box stays with the program's main window, a click on the main window
// while it waits brings the box forward, the keys come back to the main window when a box,
// menu or dialog goes, and the rest of a double click that closed a dialog reaches nothing.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/input_state.h"
#include "platform/gui/tests/gui_fixture.h"

namespace yx::gui {
namespace {

using Owned = testing::HeadlessGui;

// A shown top-level window that records the messages it is sent (the record outlives the
// test: the fixture's shut-down still sends the window its last messages).
struct Recorder {
    std::shared_ptr<std::vector<uint32_t>> seen = std::make_shared<std::vector<uint32_t>>();
    std::vector<uint32_t>& messages = *seen;
    WndProc proc() {
        return [seen = seen](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
            if (m != WM_PAINT && m != WM_SETFOCUS && m != WM_KILLFOCUS) seen->push_back(m);
            return defaultProc(h, m, wp, lp);
        };
    }
    bool got(uint32_t m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
};

HWND popup(Rect r, uint32_t exStyle = 0, HWND owner = 0, WndProc proc = {}) {
    CreateParams p;
    p.rect = r;
    p.owner = owner;
    p.style = WS_POPUP | WS_VISIBLE;
    p.exStyle = exStyle;
    p.proc = std::move(proc);
    return createWindow(p);
}

TEST_F(Owned, WindowsOpenedAfterTheMainWindowBelongToItAndHiddenOwnersPassItOn) {
    const HWND main = topLevel({0, 0, 800, 600});
    const HWND early = popup({10, 10, 50, 50});
    setApplicationWindow(main);
    EXPECT_EQ(applicationWindow(), main);
    const HWND box = popup({100, 100, 300, 200});
    EXPECT_EQ(getOwner(early), 0) << "made before the main window was named";
    EXPECT_EQ(getOwner(box), main);
    EXPECT_EQ(headless::nativeWindow(box).owner, main) << "the window manager is told";

    // A dialog owned by a hidden host window stays above the main window all the same.
    CreateParams host;
    host.rect = {0, 0, 1, 1};
    host.style = WS_POPUP;
    const HWND hidden = createWindow(host);
    const HWND dialog = popup({100, 100, 400, 300}, 0, hidden);
    EXPECT_EQ(getOwner(dialog), hidden);
    EXPECT_EQ(headless::nativeWindow(dialog).owner, main);

    // Menus, tooltips and drag pictures are left alone by the window manager.
    const HWND menu = popup({0, 0, 80, 40}, WS_EX_NOACTIVATE);
    EXPECT_TRUE(headless::nativeWindow(menu).noActivate);
    EXPECT_FALSE(headless::nativeWindow(box).noActivate);

    EXPECT_FALSE(setOwner(main, box)) << "no owner cycles";
    EXPECT_TRUE(setOwner(box, 0));
    EXPECT_EQ(getOwner(box), 0);
    destroyWindow(main);
    EXPECT_EQ(applicationWindow(), 0);
    EXPECT_EQ(getOwner(dialog), hidden);
    EXPECT_EQ(getOwner(hidden), 0) << "the windows a destroyed window owned belong to nobody";
}

TEST_F(Owned, AModalBoxKeepsTheMainWindowWaitingAndAClickThereBringsTheBoxForward) {
    Recorder mainSeen;
    const HWND main = topLevel({0, 0, 800, 600}, mainSeen.proc());
    setApplicationWindow(main);
    setFocus(main);
    bool answered = false;
    HWND box = 0;
    box = popup({300, 200, 500, 300}, 0, 0, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == WM_LBUTTONUP) answered = true;
        return defaultProc(h, m, wp, lp);
    });
    setFocus(box);
    const int activationsBefore = headless::nativeWindow(box).activations;
    // The user clicks the main window first, presses a key, then answers the box.
    headless::click(50, 50);
    headless::pressKey(VK_SPACE);
    headless::click(400, 250);
    bool enabledWhileWaiting = true;
    ASSERT_TRUE(runModalWindow(box, [&] {
        enabledWhileWaiting = enabledWhileWaiting && isEnabled(main);
        return answered;
    }));
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_FALSE(mainSeen.got(WM_LBUTTONDOWN)) << "the main window waits for the box";
    EXPECT_FALSE(mainSeen.got(WM_KEYDOWN)) << "keys go to the box";
    EXPECT_GT(headless::nativeWindow(box).activations, activationsBefore) << "the click raised the box";
    EXPECT_TRUE(isEnabled(main));
    destroyWindow(box);
    EXPECT_EQ(getFocus(), main) << "the focus comes back when the box goes";
    headless::pressKey(VK_SPACE);
    pumpAll();
    EXPECT_TRUE(mainSeen.got(WM_KEYDOWN));
}

// The page's tooltip lies under every box, dialog and tool window that opens over the page:
// it hides as one opens, and does not show again while a modal box runs or where one lies.
TEST_F(Owned, ATooltipHidesUnderABoxOrToolWindowThatOpensAndDoesNotShowOverOne) {
    const HWND main = topLevel({0, 0, 800, 600});
    setApplicationWindow(main);
    setFocus(main);
    constexpr uint32_t kTip = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_YX_TOOLTIP;
    const HWND tip = popup({320, 220, 420, 240}, kTip);
    ASSERT_EQ(getOwner(tip), main);
    ASSERT_TRUE(isVisible(tip));
    const auto showTipAt = [&](int32_t x, int32_t y) {
        setWindowPos(tip, HWND_TOPMOST, x, y, 100, 20, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        return isVisible(tip) && headless::nativeWindow(tip).shown;
    };

    // A box opens over the page: the tooltip goes, and stays away while the box waits.
    bool answered = false, shownWhileWaiting = false;
    HWND box = 0;
    box = popup({300, 200, 500, 300}, 0, 0, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == WM_LBUTTONUP) answered = true;
        return defaultProc(h, m, wp, lp);
    });
    EXPECT_FALSE(isVisible(tip)) << "the tooltip lies over the box";
    EXPECT_FALSE(headless::nativeWindow(tip).shown);
    EXPECT_FALSE(showTipAt(320, 220)) << "the tooltip showed over the box";
    ASSERT_TRUE(showTipAt(20, 20)) << "beside the box, before it waits, the tooltip shows";
    headless::click(400, 250);
    ASSERT_TRUE(runModalWindow(box, [&] {
        shownWhileWaiting = shownWhileWaiting || showTipAt(20, 20);
        return answered;
    }));
    EXPECT_FALSE(shownWhileWaiting) << "the tooltip showed while the box waited";
    destroyWindow(box);
    EXPECT_TRUE(showTipAt(320, 220)) << "after the box the tooltip shows again";

    // A tool window, top-level or placed on the page, hides it as it opens; where a shown
    // tool window lies the tooltip does not show, beside it it does.
    const HWND tool = popup({600, 400, 780, 580}, WS_EX_TOOLWINDOW);
    EXPECT_FALSE(isVisible(tip));
    EXPECT_FALSE(showTipAt(560, 390)) << "the tooltip showed over the tool window";
    EXPECT_TRUE(showTipAt(20, 20));
    CreateParams f;
    f.parent = main;
    f.rect = {10, 300, 200, 500};
    f.style = WS_CHILD;
    f.exStyle = WS_EX_TOOLWINDOW;
    const HWND form = createWindow(f);
    ASSERT_TRUE(isVisible(tip));
    showWindow(form, SW_SHOW);
    EXPECT_FALSE(isVisible(tip)) << "a tool form shown on the page left the tooltip over it";
    destroyWindow(tool);
    EXPECT_FALSE(showTipAt(150, 450)) << "the tooltip showed over the tool form on the page";
    EXPECT_TRUE(showTipAt(300, 450));
    // Menus and drag pictures, which never take the focus, leave it alone.
    EXPECT_TRUE(showTipAt(320, 220));
    popup({300, 200, 380, 260}, WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    EXPECT_TRUE(isVisible(tip));
}

// The tooltip never takes a press: a press where it lies reaches the window under it, as the
// pointer's moves there do, and any press hides it, on the page or beside it. A menu, which
// takes its own presses, is not transparent.
TEST_F(Owned, APressOverTheTooltipReachesTheWindowUnderItAndHidesIt) {
    Recorder mainSeen, tipSeen, menuSeen;
    const HWND main = topLevel({0, 0, 800, 600}, mainSeen.proc());
    setApplicationWindow(main);
    setFocus(main);
    constexpr uint32_t kTip = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_YX_TOOLTIP;
    const HWND tip = popup({320, 220, 420, 240}, kTip, 0, tipSeen.proc());
    ASSERT_TRUE(isVisible(tip));
    EXPECT_EQ(windowFromPoint({330, 230}), main);
    headless::mouseMove(330, 230);
    pumpAll();
    EXPECT_TRUE(mainSeen.got(WM_MOUSEMOVE)) << "a move over the tooltip went nowhere";
    headless::click(330, 230);
    pumpAll();
    EXPECT_TRUE(mainSeen.got(WM_LBUTTONDOWN)) << "the press stayed with the tooltip";
    EXPECT_TRUE(mainSeen.got(WM_LBUTTONUP));
    for (uint32_t m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) EXPECT_FALSE(tipSeen.got(m)) << "the tooltip got " << m;
    EXPECT_FALSE(isVisible(tip)) << "the press left the tooltip shown";
    EXPECT_FALSE(headless::nativeWindow(tip).shown);

    // A press far from it hides it too.
    showWindow(tip, SW_SHOW);
    ASSERT_TRUE(isVisible(tip));
    headless::click(700, 500);
    pumpAll();
    EXPECT_FALSE(isVisible(tip));

    const HWND menu = popup({320, 220, 420, 260}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, 0, menuSeen.proc());
    EXPECT_EQ(windowFromPoint({330, 230}), menu);
    headless::click(330, 230);
    pumpAll();
    EXPECT_TRUE(menuSeen.got(WM_LBUTTONDOWN));
}

TEST_F(Owned, KeysComeBackToTheMainWindowWhenTheWindowThatHadThemGoes) {
    Recorder mainSeen;
    const HWND main = topLevel({0, 0, 800, 600}, mainSeen.proc());
    setApplicationWindow(main);
    // A box that had the focus and was unloaded without handing it back.
    const HWND box = popup({300, 200, 500, 300});
    setFocus(box);
    destroyWindow(box);
    EXPECT_EQ(foregroundWindow(), main);
    headless::pressKey('Z');
    pumpAll();
    EXPECT_TRUE(mainSeen.got(WM_KEYDOWN));

    // A hidden host window made the foreground window (as a dialog's owner is) and a hidden
    // window with the focus do not swallow the keys either.
    mainSeen.messages.clear();
    CreateParams host;
    host.rect = {0, 0, 1, 1};
    host.style = WS_POPUP;
    const HWND hidden = createWindow(host);
    setFocus(hidden);
    setForegroundWindow(hidden);
    headless::pressKey(VK_SPACE);
    pumpAll();
    EXPECT_TRUE(mainSeen.got(WM_KEYDOWN));

    // A shown window that is hidden with the focus hands it to its owner.
    const HWND tool = popup({10, 10, 200, 200});
    setFocus(tool);
    const int before = headless::nativeWindow(main).activations;
    showWindow(tool, SW_HIDE);
    EXPECT_EQ(getFocus(), main);
    EXPECT_GT(headless::nativeWindow(main).activations, before) << "natively too";
}

TEST_F(Owned, TheRestOfADoubleClickThatClosedADialogReachesNothingBelow) {
    Recorder below;
    const HWND main = topLevel({0, 0, 800, 600}, below.proc());
    setApplicationWindow(main);
    HWND dialog = 0;
    dialog = popup({100, 100, 400, 400}, 0, 0, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == WM_LBUTTONDBLCLK) {
            destroyWindow(h);  // the second click chose the file
            return 0;
        }
        return defaultProc(h, m, wp, lp);
    });
    headless::mouseButton(1, true, 200, 200);
    headless::mouseButton(1, false, 200, 200);
    headless::mouseButton(1, true, 200, 200, 2);
    headless::mouseMove(210, 210);
    headless::mouseButton(1, false, 210, 210);
    pumpAll();
    ASSERT_FALSE(isWindow(dialog));
    EXPECT_FALSE(below.got(WM_LBUTTONUP));
    EXPECT_FALSE(below.got(WM_MOUSEMOVE));
    // The next click is the main window's again.
    headless::click(220, 220);
    pumpAll();
    EXPECT_TRUE(below.got(WM_LBUTTONDOWN));
    EXPECT_TRUE(below.got(WM_LBUTTONUP));
}

// A window with a button that opens the menu on its press, as the program's disk button does;
// a press elsewhere on it is counted (and whether a menu handed it on).
class MenuGestures : public testing::HeadlessGui {
  protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        headless::setDrawnDialogs(true);
        main = topLevel({0, 0, 800, 600}, [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
            const Point at = clientToScreen(h, pointFromParam(lp));
            const bool onButton = at.x >= 90 && at.x < 110 && at.y >= 90 && at.y < 110;
            if ((m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) && onButton) {
                chosen.push_back(popupMenu(h, items, at, style));
                return 0;
            }
            if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) {
                pressesBelow.push_back(at);
                handedBack.push_back(routingHandedBackFrom() != 0);
            }
            if (m == WM_LBUTTONUP) releasesBelow++;
            return defaultProc(h, m, wp, lp);
        });
        setApplicationWindow(main);
    }
    // The centre of item i of a menu opened at (x, y).
    static Point item(int32_t x, int32_t y, int i) { return {x + 20, y + 2 + i * 20 + 10}; }

    HWND main = 0;
    std::vector<MenuItem> items = {{"Open song"}, {"Save song"}, {"Import sample"}, {"Export song"}, {"Export video"}};
    MenuStyle style;
    std::vector<int> chosen;
    int releasesBelow = 0;
    std::vector<Point> pressesBelow;
    std::vector<bool> handedBack;
};

TEST_F(MenuGestures, AClickOpensTheMenuAndItStaysUntilAnItemIsClicked) {
    headless::click(100, 100);  // opens it; its release lands on the first item
    const Point last = item(100, 100, 4);
    headless::mouseMove(last.x, last.y);
    headless::click(last.x, last.y);
    pumpAll();
    EXPECT_EQ(chosen, std::vector<int>{4});
}

TEST_F(MenuGestures, AQuestionHeadsItsChoicesAndReturnTakesTheCheckedOne) {
    style.title = "Video format";
    style.startOnChecked = true;
    items = {{"Full frames", false}, {"Motion JPEG", true}};
    constexpr int32_t kHeading = 24;  // one item's height and a rule
    headless::click(100, 100);
    headless::pressKey(VK_RETURN);  // the checked choice is ready
    pumpAll();
    EXPECT_EQ(chosen, std::vector<int>{1});
    headless::click(100, 100);
    headless::click(120, 100 + 2 + 10);  // on the heading: no choice, the menu stays
    const Point first = item(100, 100 + kHeading, 0);
    headless::mouseMove(first.x, first.y);
    headless::click(first.x, first.y);
    pumpAll();
    EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
}

TEST_F(MenuGestures, APressDraggedOntoAnItemAndReleasedThereChoosesIt) {
    headless::mouseButton(1, true, 100, 100);
    const Point third = item(100, 100, 2);
    headless::mouseMove(third.x, third.y);
    headless::mouseButton(1, false, third.x, third.y);
    pumpAll();
    EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(MenuGestures, ADoubleClickOnTheButtonLeavesTheMenuOpenAsAClickDoes) {
    // The second press lands where the first did, where the menu opened; a real window reports
    // it as a plain press (the menu under the pointer did not take the first click).
    for (const int secondClicks : {2, 1}) {
        SCOPED_TRACE(secondClicks);
        chosen.clear();
        headless::mouseButton(1, true, 100, 100);
        headless::mouseButton(1, false, 100, 100);
        headless::mouseButton(1, true, 100, 100, secondClicks);
        headless::mouseButton(1, false, 100, 100);
        // Still open: a click on an item chooses it (an Esc after it closes any menu left open).
        const Point fourth = item(100, 100, 3);
        headless::mouseMove(fourth.x, fourth.y);
        headless::click(fourth.x, fourth.y);
        headless::pressKey(VK_ESCAPE);
        pumpAll();
        EXPECT_EQ(chosen, std::vector<int>{3}) << "the double click chose or closed instead";
        EXPECT_EQ(releasesBelow, 0);
    }
}

// Escape closes the menu without a choice; so does a click outside it, which then acts on
// the window under it as if the menu had not been there: its press and its release arrive.
TEST_F(MenuGestures, EscapeOrAClickOutsideClosesItWithoutAChoice) {
    headless::click(100, 100);
    headless::pressKey(VK_ESCAPE);
    pumpAll();
    EXPECT_TRUE(pressesBelow.empty());
    headless::click(100, 100);
    headless::click(700, 500);  // outside the menu
    pumpAll();
    EXPECT_EQ(chosen, (std::vector<int>{-1, -1}));
    EXPECT_EQ(pressesBelow, (std::vector<Point>{{700, 500}})) << "the click that closed the menu did not reach the window below";
    EXPECT_EQ(handedBack, std::vector<bool>{true});
    EXPECT_EQ(releasesBelow, 1);
    // The next click below is a plain one.
    headless::click(600, 400);
    pumpAll();
    EXPECT_EQ(handedBack, (std::vector<bool>{true, false}));
    EXPECT_EQ(releasesBelow, 2);
    // A right press opens it the same way and a right click on an item chooses it.
    headless::mouseButton(2, true, 100, 100);
    headless::mouseButton(2, false, 100, 100);
    const Point second = item(100, 100, 1);
    headless::mouseMove(second.x, second.y);
    headless::mouseButton(2, true, second.x, second.y);
    headless::mouseButton(2, false, second.x, second.y);
    pumpAll();
    EXPECT_EQ(chosen, (std::vector<int>{-1, -1, 1}));
}

}  // namespace
}  // namespace yx::gui
