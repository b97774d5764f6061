/*
 * Drives the stock widgets through a headless form as a user would, with scripted keys, clicks and
 * clipboard text, and checks what each control then holds and which notifications reach the form.
 * The fixture's form records every WM_COMMAND, WM_VSCROLL and WM_HSCROLL it receives, and count()
 * filters that record by message and by the high and low words of wp. Each test creates its
 * controls on that form, pumps the queue after the input and only then reads control state. The
 * last test answers a modal choice dialog from a timer that fires inside the dialog's own loop.
 */
#include "platform/gui/widgets.h"

#include <cstdlib>
#include <functional>

#include "platform/gui/tests/gui_fixture.h"

namespace yx::gui {
namespace {

using namespace widgets;

// A form that records what its controls tell it.
class Widgets : public testing::HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        // Records only notifications and scroll reports; everything else goes straight to
        // defaultProc.
        form = topLevel({100, 100, 500, 400}, [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
            if (m == WM_COMMAND || m == WM_VSCROLL || m == WM_HSCROLL) events.push_back({m, wp, lp});
            return defaultProc(h, m, wp, lp);
        });
    }
    struct Event {
        uint32_t msg;
        intptr_t wp, lp;
    };
    // For WM_COMMAND the high word of wp is the notification code and the low word the control id;
    // for scroll messages the same split holds the position and the scroll code, so a scroll check
    // passes the position as code and the scroll code as id.
    int count(uint32_t msg, int code, int id) const {
        int n = 0;
        for (const Event& e : events)
            if (e.msg == msg && ((e.wp >> 16) & 0xFFFF) == code && (e.wp & 0xFFFF) == id) ++n;
        return n;
    }
    // Presses the keys in order and pumps once after the last.
    void keys(std::initializer_list<int> vks) {
        for (int vk : vks) headless::pressKey(vk);
        pumpAll();
    }
    // Screen point of a control's client point.
    Point at(HWND w, int32_t x, int32_t y) { return clientToScreen(w, {x, y}); }
    HWND form = 0;
    std::vector<Event> events;
};

TEST_F(Widgets, EditBoxTypesSelectsCutsAndPastes) {
    HWND e = createEdit(form, 10, {10, 10, 200, 30});
    setFocus(e);
    headless::typeText("Hello");
    pumpAll();
    EXPECT_EQ(text(e), "Hello");
    // One EN_CHANGE per typed character, five for "Hello".
    EXPECT_EQ(count(WM_COMMAND, EN_CHANGE, 10), 5);
    headless::pressKey(VK_LEFT);
    headless::keyDown(VK_LSHIFT);
    headless::pressKey(VK_LEFT);
    headless::pressKey(VK_LEFT);
    headless::keyUp(VK_LSHIFT);
    pumpAll();
    // Left puts the caret at 4; Shift+Left twice extends back to 2, selecting "ll" as the pair (2,
    // 4).
    EXPECT_EQ(selection(e), (std::pair<int, int>{2, 4}));
    headless::keyDown(VK_LCONTROL);
    headless::pressKey('X');  // cut "ll"
    headless::keyUp(VK_LCONTROL);
    pumpAll();
    EXPECT_EQ(text(e), "Heo");
    EXPECT_EQ(clipboardText(), "ll");
    headless::pressKey(VK_END);
    headless::keyDown(VK_LCONTROL);
    headless::pressKey('V');
    headless::keyUp(VK_LCONTROL);
    headless::pressKey(VK_BACK);
    pumpAll();
    // End then paste gives "Heoll"; Backspace removes the last l.
    EXPECT_EQ(text(e), "Heol");
    headless::keyDown(VK_LCONTROL);
    headless::pressKey('A');
    headless::keyUp(VK_LCONTROL);
    headless::typeText("\xE9!");
    headless::pressKey(VK_RETURN);  // single line: no line break
    pumpAll();
    // Ctrl+A selects everything, so the two typed characters replace it.
    EXPECT_EQ(text(e), "\xE9!");
    setMaxLength(e, 3);
    headless::typeText("abc");
    pumpAll();
    // With a limit of 3 and two characters already held, only "a" fits; "b" and "c" are dropped.
    EXPECT_EQ(text(e), "\xE9!a");
    setReadOnly(e, true);
    headless::pressKey(VK_BACK);
    pumpAll();
    // A read-only edit ignores the Backspace.
    EXPECT_EQ(text(e), "\xE9!a");
}

TEST_F(Widgets, MultiLineEditBreaksLinesAndMovesBetweenThem) {
    HWND e = createEdit(form, 11, {10, 10, 200, 100}, true);
    setFocus(e);
    headless::typeText("one");
    headless::pressKey(VK_RETURN);
    headless::typeText("two");
    pumpAll();
    // Return inserts the two-character "\r\n" break.
    EXPECT_EQ(text(e), "one\r\ntwo");
    headless::pressKey(VK_UP);
    headless::typeText("!");
    pumpAll();
    // Up from the end of "two" lands at column 3 of "one", its end, where "!" goes.
    EXPECT_EQ(text(e), "one!\r\ntwo");
    headless::pressKey(VK_DOWN);
    headless::pressKey(VK_HOME);
    headless::pressKey(VK_BACK);  // joins the lines
    pumpAll();
    // Home puts the caret at the start of "two" and Backspace removes the whole "\r\n" pair.
    EXPECT_EQ(text(e), "one!two");
}

TEST_F(Widgets, ListBoxSelectsByKeyClickAndDrawsOwnerItems) {
    // The list box is 140 wide and 80 high.
    HWND l = createListBox(form, 20, {10, 10, 150, 90});
    for (int i = 0; i < 20; ++i) addItem(l, "Sample " + std::to_string(i));
    setFocus(l);
    keys({VK_DOWN, VK_DOWN, VK_DOWN});
    // The first Down selects item 0 and each further Down moves one on, so three give 2 and three
    // LBN_SELCHANGE.
    EXPECT_EQ(curSel(l), 2);
    EXPECT_EQ(count(WM_COMMAND, LBN_SELCHANGE, 20), 3);
    keys({VK_END});
    EXPECT_EQ(curSel(l), 19);
    EXPECT_GT(topIndex(l), 10) << "scrolled to keep the selection visible";
    keys({VK_HOME});
    EXPECT_EQ(topIndex(l), 0);
    // Click on the second row; double click reports too.
    int32_t row = 0;
    {
        // Owner draw with 18-pixel rows: the callback records the row height it is given and
        // paints selected rows 0x0000FF, the value the later check compares with gdi::rgb(255, 0,
        // 0), and other rows white.
        setOwnerDraw(l, [&](const DrawItem& d) { row = d.rect.height(); gdi::fillSolid(d.dc, d.rect, d.selected ? 0x0000FF : 0xFFFFFF); }, 18);
        pumpAll();
    }
    EXPECT_EQ(row, 18);
    // Client y 1 + 18 + 5 = 24 is past the 1-pixel border and row 0 (y 1 to 19), 5 pixels into row
    // 1.
    Point p = at(l, 20, 1 + 18 + 5);
    headless::mouseButton(1, true, p.x, p.y, 1);
    headless::mouseButton(1, false, p.x, p.y, 1);
    // The last argument 2 marks this press as a second click, so the pair counts as one double
    // click and one LBN_DBLCLK.
    headless::mouseButton(1, true, p.x, p.y, 2);
    headless::mouseButton(1, false, p.x, p.y, 1);
    pumpAll();
    EXPECT_EQ(curSel(l), 1);
    EXPECT_EQ(count(WM_COMMAND, LBN_DBLCLK, 20), 1);
    // Form point (30, 34) is client point (20, 24) of the list at (10, 10), inside the selected
    // row 1.
    EXPECT_EQ(frameAt(form, 10 + 20, 10 + 1 + 18 + 5), gdi::rgb(255, 0, 0)) << "owner-drawn selected row";
    // The scroll bar along the right edge pages through the list.
    Point bar = at(l, 140 - 8, 80 - 4);
    headless::click(bar.x, bar.y);
    pumpAll();
    EXPECT_EQ(topIndex(l), 1) << "bottom arrow scrolls one row";
    EXPECT_EQ(curSel(l), 1) << "scrolling keeps the selection";
    // Removing item 0 shifts the selected item up, and the selection follows it to 0.
    EXPECT_TRUE(removeItem(l, 0));
    EXPECT_EQ(curSel(l), 0);
    EXPECT_EQ(itemText(l, 0), "Sample 1");
    // Multiple selection toggles items.
    HWND m = createListBox(form, 21, {200, 10, 350, 90}, true);
    for (int i = 0; i < 5; ++i) addItem(m, "Take " + std::to_string(i));
    setFocus(m);
    // In a multiple-selection list Down moves the focus without selecting and Space toggles the
    // focused item: Down reaches 0, Space selects it, two Downs reach 2, Space selects that.
    keys({VK_DOWN, VK_SPACE, VK_DOWN, VK_DOWN, VK_SPACE});
    EXPECT_TRUE(isSelected(m, 0));
    EXPECT_FALSE(isSelected(m, 1));
    EXPECT_TRUE(isSelected(m, 2));
    setItemData(m, 2, 77);
    EXPECT_EQ(itemData(m, 2), 77);
}

TEST_F(Widgets, ButtonsCheckBoxesAndTheDefaultButton) {
    // The last argument makes this the default button, which Return in the edit clicks later.
    HWND ok = createButton(form, IDOK, {10, 10, 90, 33}, "&OK", true);
    HWND check = createCheckBox(form, 31, {10, 40, 150, 60}, "Loop");
    HWND edit = createEdit(form, 32, {10, 70, 150, 90});
    Point p = at(ok, 5, 5);
    headless::click(p.x, p.y);
    pumpAll();
    EXPECT_EQ(count(WM_COMMAND, BN_CLICKED, IDOK), 1);
    // A click also gives the button the focus.
    EXPECT_EQ(getFocus(), ok);
    // Pressing inside and releasing outside does not click.
    headless::mouseButton(1, true, p.x, p.y);
    headless::mouseButton(1, false, p.x + 200, p.y);
    pumpAll();
    EXPECT_EQ(count(WM_COMMAND, BN_CLICKED, IDOK), 1);
    Point c = at(check, 3, 10);
    headless::click(c.x, c.y);
    pumpAll();
    // The click toggles the box on and gives it the focus, so the Space that follows toggles it
    // off.
    EXPECT_TRUE(isChecked(check));
    keys({VK_SPACE});
    EXPECT_FALSE(isChecked(check));
    setFocus(edit);
    keys({VK_RETURN});
    EXPECT_EQ(count(WM_COMMAND, BN_CLICKED, IDOK), 2) << "Return clicks the default button";
    keys({VK_ESCAPE});
    ASSERT_FALSE(events.empty());
    // Escape sends the form a WM_COMMAND whose whole wp is IDCANCEL: id IDCANCEL with notification
    // code 0.
    EXPECT_EQ(events.back().wp, IDCANCEL);
}

TEST_F(Widgets, TabMovesFocusInCreationOrder) {
    HWND a = createEdit(form, 1, {0, 0, 50, 20});
    createStatic(form, 2, {0, 30, 50, 50}, "Name");
    HWND b = createButton(form, 3, {0, 60, 50, 80}, "Go");
    HWND c = createListBox(form, 4, {0, 90, 50, 150});
    HWND d = createCheckBox(form, 5, {0, 160, 50, 180}, "Off");
    enableWindow(d, false);
    setFocus(a);
    keys({VK_TAB});
    EXPECT_EQ(getFocus(), b);
    keys({VK_TAB});
    EXPECT_EQ(getFocus(), c);
    keys({VK_TAB});
    // From a the focus goes to b past the static, then to c, and wraps to a past the disabled box
    // d.
    EXPECT_EQ(getFocus(), a) << "static and disabled controls are skipped";
    headless::keyDown(VK_LSHIFT);
    keys({VK_TAB});
    headless::keyUp(VK_LSHIFT);
    // Shift+Tab from a goes backwards to c.
    EXPECT_EQ(getFocus(), c);
}

TEST_F(Widgets, ComboScrollAndProgressBars) {
    HWND combo = createComboBox(form, 40, {10, 10, 150, 31});
    for (const char* s : {"44100", "48000", "96000"}) addItem(combo, s);
    // Scripts index 1 as the answer to the drop-down that the click opens.
    headless::answerMenu(1);
    // x 130 of the 140-wide combo is its drop arrow.
    Point p = at(combo, 130, 10);
    EXPECT_EQ(windowFromPoint(p), combo);
    EXPECT_EQ(itemCount(combo), 3);
    headless::click(p.x, p.y);
    pumpAll();
    EXPECT_EQ(curSel(combo), 1);
    EXPECT_EQ(text(combo), "48000");
    EXPECT_EQ(count(WM_COMMAND, CBN_SELCHANGE, 40), 1);
    // Down on the closed combo steps to the next item.
    keys({VK_DOWN});
    EXPECT_EQ(text(combo), "96000");
    HWND sb = createScrollBar(form, 41, {200, 10, 216, 210}, true);
    setRange(sb, 0, 100);
    // A line step of 1 and a page step of 10: the arrow gives 1, the track click 1 + 10 = 11.
    setPage(sb, 1, 10);
    // The bar is 200 high, so y 196 is on its bottom arrow.
    Point down = at(sb, 8, 200 - 4);
    headless::click(down.x, down.y);
    pumpAll();
    EXPECT_EQ(pos(sb), 1);
    EXPECT_EQ(count(WM_VSCROLL, 1, SB_LINEDOWN), 1);  // position 1, line down
    Point page = at(sb, 8, 150);
    headless::click(page.x, page.y);
    pumpAll();
    EXPECT_EQ(pos(sb), 11);
    setPos(sb, 500);
    // A position past the range is clamped to its maximum.
    EXPECT_EQ(pos(sb), 100);
    HWND bar = createProgressBar(form, 42, {10, 250, 210, 270});
    setRange(bar, 0, 200);
    setPos(bar, 100);
    pumpAll();
    // The bar spans x 10 to 210 at 100 of 200: form x 60 is in the filled half, x 160 in the empty
    // one.
    gdi::ColorRef left = frameAt(form, 10 + 50, 260), right = frameAt(form, 10 + 150, 260);
    EXPECT_NE(left, right) << "half filled";
}

// The choice dialog, drawn, answered from inside its own loop as a user answers it.
TEST_F(Widgets, AChoiceDialogAsksOverItsOwnerAndAnswersByKeysClicksAndItsCloseBox) {
    headless::setDrawnDialogs(true);
    setFocus(form);
    const ChoiceQuestion question{"Pick one", {"first", "second", "third"}, 1};
    struct Seen {
        std::string caption;
        HWND owner = 0, nativeOwner = 0;
        Rect rect;
        int selected = -1;
    };
    const auto screenRectOf = [](HWND c, Rect r) {
        const Point o = clientToScreen(c, {r.left, r.top});
        return Rect{o.x, o.y, o.x + r.width(), o.y + r.height()};
    };
    const auto centre = [](Rect r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    // Asks the question; `answer` runs once the dialog is up, with the dialog and its list.
    const auto ask = [&](std::function<void(HWND dialog, HWND list)> answer, Seen& seen) {
        CreateParams p;
        p.style = WS_POPUP;  // never shown
        p.proc = [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
            if (m != WM_TIMER) return defaultProc(h, m, wp, lp);
            killTimer(h, 1);
            const HWND dialog = topLevelOf(getFocus());
            HWND list = 0;
            for (HWND c : children(dialog))
                if (className(c) == "ListBox") list = c;
            // Aggregate initialisation in field order: caption, owner, native owner, window rect,
            // selection.
            seen = {getCaption(dialog), getOwner(dialog), headless::nativeWindow(dialog).owner, windowRect(dialog), curSel(list)};
            answer(dialog, list);
            return 0;
        };
        const HWND helper = createWindow(p);
        setTimer(helper, 1, 1);
        const int r = askChoice(form, question);
        destroyWindow(helper);
        return r;
    };
    // Screen rect of the dialog's Button whose text matches, or an empty Rect when there is none.
    const auto button = [&](HWND dialog, const std::string& text) {
        for (HWND c : children(dialog))
            if (className(c) == "Button" && widgets::text(c) == text) return screenRectOf(c, clientRect(c));
        return Rect{};
    };

    Seen seen;
    EXPECT_EQ(ask([](HWND, HWND) { headless::pressKey(VK_RETURN); }, seen), 1) << "Return takes the preselected choice";
    EXPECT_EQ(seen.caption, "Pick one");
    EXPECT_EQ(seen.owner, form);
    EXPECT_EQ(seen.nativeOwner, form) << "the window manager keeps it above its owner";
    EXPECT_EQ(seen.selected, 1);
    const Point middle = centre(windowRect(form));
    // Rounding of odd widths allows the dialog's centre to sit up to a pixel off the owner's.
    EXPECT_LE(std::abs(centre(seen.rect).x - middle.x), 1);
    EXPECT_LE(std::abs(centre(seen.rect).y - middle.y), 1);

    EXPECT_EQ(ask(
                  [](HWND, HWND) {
                      // Down from the preselected 1 moves to 2 before Return.
                      headless::pressKey(VK_DOWN);
                      headless::pressKey(VK_RETURN);
                  },
                  seen),
              2);
    EXPECT_EQ(ask([](HWND, HWND) { headless::pressKey(VK_ESCAPE); }, seen), -1) << "Escape cancels";
    EXPECT_EQ(ask([&](HWND, HWND list) {
                  const Point at = centre(screenRectOf(list, itemRect(list, 0)));
                  headless::mouseButton(1, true, at.x, at.y);
                  headless::mouseButton(1, false, at.x, at.y);
                  // The second press, flagged as a second click on item 0, makes a double click
                  // that takes the item without OK.
                  headless::mouseButton(1, true, at.x, at.y, 2);
                  headless::mouseButton(1, false, at.x, at.y);
              }, seen),
              0)
        << "a double click takes the choice clicked";
    EXPECT_EQ(ask([&](HWND dialog, HWND list) {
                  const Point at = centre(screenRectOf(list, itemRect(list, 2)));
                  headless::click(at.x, at.y);
                  const Point ok = centre(button(dialog, "OK"));
                  headless::click(ok.x, ok.y);
              }, seen),
              2)
        << "a click on a choice and OK";
    EXPECT_EQ(ask([&](HWND dialog, HWND) {
                  const Point cancel = centre(button(dialog, "Cancel"));
                  headless::click(cancel.x, cancel.y);
              }, seen),
              -1);
    EXPECT_EQ(ask([](HWND dialog, HWND) { headless::closeWindow(dialog); }, seen), -1) << "the close box cancels";
    // Seven questions were asked and each is recorded once.
    EXPECT_EQ(headless::shownChoices().size(), 7u);
    EXPECT_EQ(getFocus(), form) << "the focus comes back to the owner";
    headless::setDrawnDialogs(false);
}

}  // namespace
}  // namespace yx::gui
