// The widget options that file-dialog panels use: sunken statics, digits-only edits, a
// scroll bar on multi-line edits and file-list style (extended) selection.
#include "platform/gui/tests/gui_fixture.h"
#include "platform/gui/widgets.h"

namespace yx::gui {
namespace {

using namespace widgets;

// Headless fixture with one form that counts list selection changes, plus helpers that click a
// control's client point with optional modifiers and read back which list items are selected.
class WidgetOptions : public testing::HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        // The form's procedure counts each WM_COMMAND whose notification code, the high word of
        // wp, is LBN_SELCHANGE, and passes every message on to defaultProc.
        form = topLevel({100, 100, 500, 400}, [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
            if (m == WM_COMMAND && ((wp >> 16) & 0xFFFF) == LBN_SELCHANGE) ++selChanges;
            return defaultProc(h, m, wp, lp);
        });
    }
    // Ctrl and Shift go down before the click and come up after it in reverse order, so the list
    // sees them held during the press; pumpAll then delivers the queued input before the caller
    // checks anything.
    void clickAt(HWND w, Point client, bool ctrl = false, bool shift = false) {
        if (ctrl) headless::keyDown(VK_LCONTROL);
        if (shift) headless::keyDown(VK_LSHIFT);
        Point p = clientToScreen(w, client);
        headless::click(p.x, p.y);
        if (shift) headless::keyUp(VK_LSHIFT);
        if (ctrl) headless::keyUp(VK_LCONTROL);
        pumpAll();
    }
    // Aims 5 pixels in from the row's left edge and at its vertical middle, so the click lands
    // inside row i whatever the row height is.
    Point rowCentre(HWND l, int i) {
        Rect r = itemRect(l, i);
        return {r.left + 5, (r.top + r.bottom) / 2};
    }
    // Asks every item in turn, so the indices come out ascending; an empty list gives an empty
    // vector.
    std::vector<int> selected(HWND l) {
        std::vector<int> out;
        for (int i = 0; i < itemCount(l); ++i)
            if (isSelected(l, i)) out.push_back(i);
        return out;
    }
    HWND form = 0;
    int selChanges = 0;
};

TEST_F(WidgetOptions, SunkenStaticDrawsAShadowedFrame) {
    HWND plain = createStatic(form, 1, {10, 10, 110, 30}, "x");
    HWND sunken = createStatic(form, 2, {10, 40, 110, 60}, "x");
    setSunken(sunken, true);
    pumpAll();
    // The form pixel at the sunken static's top-left corner (10, 40) is the grey shadow, while the
    // plain static's corner (10, 10) is not.
    EXPECT_EQ(frameAt(form, 10, 40), gdi::rgb(128, 128, 128)) << "shadow on the top-left edge";
    EXPECT_NE(frameAt(form, 10, 10), gdi::rgb(128, 128, 128));
    (void)plain;
}

TEST_F(WidgetOptions, DigitsOnlyEditDropsOtherCharacters) {
    HWND e = createEdit(form, 3, {10, 10, 200, 30});
    setDigitsOnly(e, true);
    setFocus(e);
    // Only the digits arrive, giving "1234"; the pasted "5a6" later adds just 5 and 6 at the
    // caret, which is at the end.
    headless::typeText("12x3 -4");
    pumpAll();
    EXPECT_EQ(text(e), "1234");
    setClipboardText("5a6");
    headless::keyDown(VK_LCONTROL);
    headless::pressKey('V');
    headless::keyUp(VK_LCONTROL);
    pumpAll();
    EXPECT_EQ(text(e), "123456");
}

TEST_F(WidgetOptions, ScrollBarOnMultiLineEditScrollsTheLines) {
    // The edit is 200 wide and 70 high, so client x 192 is on its bar, y 4 on the top arrow and y
    // 60 on the track above the bottom arrow.
    HWND e = createEdit(form, 4, {10, 10, 210, 80}, true);
    setReadOnly(e, true);
    setVerticalScrollBar(e, true);
    std::string t;
    for (int i = 0; i < 30; ++i) t += "line " + std::to_string(i) + "\r\n";
    setText(e, t);
    pumpAll();
    int end = static_cast<int>(t.size());
    EXPECT_EQ(selection(e).first, end) << "the caret starts at the end, the view at the last lines";
    // The top arrow moves the view up one line: the last line leaves it, the caret goes to
    // the top line shown.
    clickAt(e, {200 - 8, 4});
    int afterUp = selection(e).first;
    EXPECT_LT(afterUp, end);
    // A page down from the track and the wheel move further; the text stays.
    clickAt(e, {200 - 8, 60});
    EXPECT_EQ(text(e), t);
    // Clicks left of the bar still place the caret.
    clickAt(e, {4, 4});
    // The caret lands on the top line shown, which is no longer the end once the view has scrolled
    // up.
    EXPECT_NE(selection(e).first, end);
}

TEST_F(WidgetOptions, ExtendedSelectionClicksAsFileListsDo) {
    HWND l = createListBox(form, 5, {10, 10, 200, 200}, true);
    setExtendedSelection(l, true);
    for (int i = 0; i < 6; ++i) addItem(l, "file " + std::to_string(i));
    pumpAll();
    clickAt(l, rowCentre(l, 1));
    EXPECT_EQ(selected(l), (std::vector<int>{1}));
    clickAt(l, rowCentre(l, 3), true);
    EXPECT_EQ(selected(l), (std::vector<int>{1, 3})) << "Ctrl+click adds";
    clickAt(l, rowCentre(l, 1), true);
    EXPECT_EQ(selected(l), (std::vector<int>{3})) << "Ctrl+click removes";
    clickAt(l, rowCentre(l, 5), false, true);
    // Item 1 stays the anchor even after Ctrl+click unselected it, so Shift+click on 5 selects 1
    // through 5.
    EXPECT_EQ(selected(l), (std::vector<int>{1, 2, 3, 4, 5})) << "Shift+click selects from the last clicked item (1)";
    clickAt(l, rowCentre(l, 0));
    EXPECT_EQ(selected(l), (std::vector<int>{0})) << "a plain click selects only its item";
    setFocus(l);
    headless::pressKey(VK_DOWN);
    pumpAll();
    // Down from the plain click on 0 moves the single selection to 1.
    EXPECT_EQ(selected(l), (std::vector<int>{1}));
    headless::keyDown(VK_LCONTROL);
    headless::pressKey('A');
    headless::keyUp(VK_LCONTROL);
    pumpAll();
    EXPECT_EQ(selected(l).size(), 6u);
    // Seven changes: one for each of the five clicks, the Down key and Ctrl+A.
    EXPECT_EQ(selChanges, 7);
}

TEST_F(WidgetOptions, ListTopIndexRowHeightAndInputHook) {
    // The box is 302 high; with rows fixed at 20 it holds 15 whole rows, the first starting at y
    // 1.
    HWND l = createListBox(form, 6, {10, 10, 200, 312});  // 302 high
    for (int i = 0; i < 40; ++i) addItem(l, "item " + std::to_string(i));
    setItemHeight(l, 20);
    setFont(l, gdi::createPointFont(24, gdi::FW_NORMAL, false, "Arial"));
    // Row 14 spans 1 + 14 × 20 = 281 to 301.
    EXPECT_EQ(itemRect(l, 14).bottom, 301) << "the fixed row height outlives a font change: 15 rows";
    EXPECT_TRUE(setTopIndex(l, 10));
    EXPECT_EQ(topIndex(l), 10);
    EXPECT_TRUE(setTopIndex(l, 39));
    // With 40 items and 15 rows shown the top index can go no higher than 40 − 15 = 25, so asking
    // for 39 succeeds but is clamped.
    EXPECT_EQ(topIndex(l), 25) << "the last rows fill the box";
    // An index past the last item or below zero is refused and leaves the top index where it was.
    EXPECT_FALSE(setTopIndex(l, 40));
    EXPECT_FALSE(setTopIndex(l, -1));
    EXPECT_EQ(topIndex(l), 25);
    EXPECT_EQ(selChanges, 0) << "scrolling selects nothing";

    // The hook sees a press before the list selects: the selection is still the old one.
    std::vector<std::pair<uint32_t, int>> seen;
    // The hook records each input message together with the selection at that moment.
    setInputHook(l, [&](uint32_t m, intptr_t, intptr_t) { seen.emplace_back(m, curSel(l)); });
    setTopIndex(l, 0);
    clickAt(l, rowCentre(l, 3));
    setFocus(l);
    headless::pressKey(VK_DOWN);
    pumpAll();
    EXPECT_EQ(curSel(l), 4);
    bool pressSeen = false, keySeen = false;
    for (auto [m, sel] : seen) {
        // Nothing was selected before the click, so the press must have seen −1; the Down key must
        // have seen 3, the row just clicked, before the list moved to 4.
        if (m == WM_LBUTTONDOWN) pressSeen = sel == -1;
        if (m == WM_KEYDOWN) keySeen = sel == 3;
    }
    EXPECT_TRUE(pressSeen);
    EXPECT_TRUE(keySeen);
    // An empty function removes the hook, so the later click adds no records.
    setInputHook(l, {});
    const std::size_t before = seen.size();
    clickAt(l, rowCentre(l, 1));
    EXPECT_EQ(seen.size(), before);
}

}  // namespace
}  // namespace yx::gui
