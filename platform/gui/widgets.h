// The standard controls, drawn by the layer: static text, single- and multi-line edit
// box, list box (single or multiple selection, owner-drawn items), drop-down combo box,
// push button, check box, scroll bar and progress bar. They take the keyboard focus on a
// click, move it with Tab / Shift+Tab in tab order (creation order among siblings with
// WS_TABSTOP), and tell their parent what happened:
//   WM_COMMAND   wParam = (notification << 16) | control id, lParam = control window
//   WM_HSCROLL / WM_VSCROLL (scroll bars)  wParam = (position << 16) | SB_ code, lParam = control
// Return in a control clicks the parent's default button, Escape sends IDCANCEL.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::gui::widgets {

enum : int { BN_CLICKED = 0, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, CBN_SELCHANGE = 1, EN_CHANGE = 0x300 };
enum : int { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8 };

// The colours and font every widget is drawn in: a process-wide look, the classic grey one
// until a program sets its own. Widgets take their text and ground colours from the look
// when they are made (setColors changes them after); faces, edges, selections and the
// font follow the look whenever a widget paints.
struct Look {
    gdi::ColorRef face = 0xC8D0D4;       // buttons, statics, dialog grounds
    gdi::ColorRef text = 0;              // on the face
    gdi::ColorRef field = 0xFFFFFF;      // edit, list and combo boxes, check boxes
    gdi::ColorRef fieldText = 0;
    gdi::ColorRef light = 0xFFFFFF;      // the lit edge of a bevel
    gdi::ColorRef shadow = gdi::rgb(128, 128, 128);  // the dark edge, disabled text
    gdi::ColorRef selection = gdi::rgb(10, 36, 106);
    gdi::ColorRef selectionText = 0xFFFFFF;
    gdi::ColorRef track = gdi::rgb(224, 224, 224);  // scroll bar tracks
    std::string fontFace = "MS Sans Serif";
    double fontPoints = 8;
    bool operator==(const Look&) const = default;
};
void setLook(const Look& look);
Look look();
// The look's font (the layer's own; made again when the look names another).
gdi::HFONT lookFont();

HWND createStatic(HWND parent, int id, Rect r, std::string_view text, uint32_t drawTextFlags = gdi::DT_LEFT);
HWND createEdit(HWND parent, int id, Rect r, bool multiLine = false);
HWND createListBox(HWND parent, int id, Rect r, bool multiSelect = false);
HWND createComboBox(HWND parent, int id, Rect r);
HWND createButton(HWND parent, int id, Rect r, std::string_view caption, bool isDefault = false);
HWND createCheckBox(HWND parent, int id, Rect r, std::string_view caption);
HWND createScrollBar(HWND parent, int id, Rect r, bool vertical);
HWND createProgressBar(HWND parent, int id, Rect r);

int controlId(HWND w);
// Text of statics, buttons, check boxes, edit boxes and the combo box's shown item.
void setText(HWND w, std::string_view text);
std::string text(HWND w);
void setFont(HWND w, gdi::HFONT font);  // not owned
void setColors(HWND w, gdi::ColorRef text, gdi::ColorRef back);

// Edit boxes.
void setSelection(HWND edit, int start, int end);  // -1 end = to the end
std::pair<int, int> selection(HWND edit);
void setReadOnly(HWND edit, bool on);
void setMaxLength(HWND edit, int n);

// List and combo boxes.
int addItem(HWND list, std::string_view text);  // index of the new item
bool insertItem(HWND list, int index, std::string_view text);
bool removeItem(HWND list, int index);
void clearItems(HWND list);
int itemCount(HWND list);
std::string itemText(HWND list, int index);
void setItemData(HWND list, int index, intptr_t data);
intptr_t itemData(HWND list, int index);
bool setCurSel(HWND list, int index);  // -1 clears
int curSel(HWND list);
bool setSelected(HWND list, int index, bool on);  // multi-selection lists
bool isSelected(HWND list, int index);
int topIndex(HWND list);
// Makes `index` the first shown item, as far as the items below it fill the box (the top
// stays within 0 .. count - rows); false for an index outside the list.
bool setTopIndex(HWND list, int index);
// A fixed row height in pixels for a list's items, kept when the font changes; 0 returns
// to the font's line height.
void setItemHeight(HWND list, int pixels);
// An item's rectangle in the list's client coordinates (empty when it is not shown).
Rect itemRect(HWND list, int index);
struct DrawItem {
    gdi::HDC dc;
    Rect rect;
    int index;
    bool selected;
    bool focused;
};
// Owner-drawn items: the callback paints each visible item into dc within rect.
void setOwnerDraw(HWND list, std::function<void(const DrawItem&)> draw, int itemHeight = 0);

// Check boxes.
void setChecked(HWND check, bool on);
bool isChecked(HWND check);

// Scroll and progress bars.
void setRange(HWND bar, int min, int max);
void setPos(HWND bar, int pos);
int pos(HWND bar);
void setPage(HWND scroll, int smallChange, int largeChange);

// Options.
void setSunken(HWND staticControl, bool on);    // a sunken frame around a static's text
void setDigitsOnly(HWND edit, bool on);         // typed and pasted characters other than 0-9 are dropped
// A multi-line edit box with a vertical scroll bar along its right edge: the arrows move
// one line, the track a page, the wheel three lines.
void setVerticalScrollBar(HWND edit, bool on);
// A multi-selection list selecting as file lists do: a click selects only its item,
// Ctrl+click toggles one, Shift+click selects the range from the last clicked item,
// Ctrl+A selects all, the arrow keys move a single selection.
void setExtendedSelection(HWND list, bool on);

// Sees the keyboard and mouse messages of a control (WM_KEYDOWN .. WM_CHAR, WM_MOUSEMOVE and
// the button messages) before the control handles them; empty removes it.
void setInputHook(HWND w, std::function<void(uint32_t msg, intptr_t wp, intptr_t lp)> hook);

// Focus order.
HWND nextTabStop(HWND from, bool backwards = false);

// A small modal dialog of the widgets' look that asks for one of a few choices: its title,
// the choices in a list with the preselected one selected, OK and Cancel. OK or Return takes
// the selected choice, a double click the one clicked; Cancel, Escape or the close box
// cancel. Returns the index chosen, -1 when cancelled (also when quit was asked or there is
// no window layer). The headless screen answers it from the script (headless::answerChoice),
// cancelled without an answer, unless drawn dialogs are on.
struct ChoiceQuestion {
    std::string title;
    std::vector<std::string> choices;
    int preselected = 0;
};
int askChoice(HWND owner, const ChoiceQuestion& question);
// The dialog's control ids.
enum : int { kChoiceList = 100, kChoiceOk = gui::IDOK, kChoiceCancel = gui::IDCANCEL };

}  // namespace yx::gui::widgets
