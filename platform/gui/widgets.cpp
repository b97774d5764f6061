/*
 * Implements self-drawn child controls: static text, edit boxes, list boxes, combo boxes, push
 * buttons, check boxes, scroll bars and progress bars. Each control's state lives in a Widget
 * record, kept in a mutex-guarded map keyed by window handle. The create functions build a record
 * with widget() and register it in make() once the window exists. From then on, proc dispatches
 * painting, mouse and keyboard handling by kind and reports changes to the parent as WM_COMMAND or
 * scroll messages. Most public setters and getters look the record up by handle and do nothing, or
 * return a neutral value, for unknown windows. A shared Look, under its own mutex, supplies
 * colours and the default font.
 */
#include "platform/gui/widgets.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace yx::gui::widgets {

namespace {

// Selects painting and input handling in proc: Button and Check share paintButton and click, and
// Scroll and Progress share paintBar.
enum class Kind { Static, Edit, List, Combo, Button, Check, Scroll, Progress };

// One entry of a list or combo box; its selected flag is read only by multi-select lists, while
// single-select lists go by cur alone.
struct Item {
    std::string text;
    // Opaque value stored by setItemData and returned by itemData; nothing here interprets it.
    intptr_t data = 0;
    bool selected = false;
};

// One record type serves every kind, and fields unrelated to a kind keep their defaults; it is
// held by shared_ptr so that proc's local pointer keeps it alive even if WM_DESTROY erases it from
// the registry mid-message.
struct Widget {
    Kind kind = Kind::Static;
    int id = 0;
    // Creation sequence number from g_tabCounter; nextTabStop sorts by it, so tab order follows
    // creation order, not the parent's child order.
    int tabOrder = 0;
    std::string text;
    // Passed to drawText, combined with DT_WORDBREAK, when a static is painted.
    uint32_t align = 0;
    gdi::HFONT font = 0;
    // These defaults are replaced by widget() with colours from the current look.
    gdi::ColorRef fg = 0, bg = 0xFFFFFF;
    // pressed is set on button-down and cleared on button-up; isDefault marks the button that
    // Enter in a sibling clicks.
    bool focused = false, pressed = false, isDefault = false, checked = false;
    // edit
    bool multiLine = false, readOnly = false;
    // Length cap in bytes, enforced by replaceSelection and setText.
    int maxLength = 32767;
    // caret and anchor are byte offsets into text, and the selection is [min, max) of the two;
    // scrollX is a pixel offset for single-line boxes, and scrollLine the first shown line for
    // multi-line ones.
    int caret = 0, anchor = 0, scrollX = 0, scrollLine = 0;
    // lists
    std::vector<Item> items;
    // When set, selection lives in each Item's selected flag instead of only in cur.
    bool multi = false;
    // cur is the current item or -1; top is the first visible row; itemHeight is recomputed from
    // the font unless fixedItemHeight is positive.
    int cur = -1, top = 0, itemHeight = 16, fixedItemHeight = 0;
    // When set, paintList hands each visible row to this callback instead of drawing text.
    std::function<void(const DrawItem&)> ownerDraw;
    // bars
    bool vertical = false;
    // value stays within [min, max]; small is the arrow step, and large is the page step that also
    // sizes the thumb.
    int min = 0, max = 100, value = 0, small = 1, large = 10;
    // True between a button-down on the thumb and the following button-up.
    bool dragging = false;
    // options
    bool sunken = false, digitsOnly = false, editBar = false, extended = false;
    // Item that shift-clicks extend from; -1 until the first plain or ctrl click in an extended
    // list.
    int rangeAnchor = -1;
    // Called by proc before built-in handling of key and mouse messages.
    std::function<void(uint32_t, intptr_t, intptr_t)> inputHook;
};

// Guards the registry map and g_tabCounter only; the fields of a Widget record are read and
// written without it.
std::mutex g_lock;
// A function-local static, so the map is built on first use.
std::map<HWND, std::shared_ptr<Widget>>& registry() {
    static std::map<HWND, std::shared_ptr<Widget>> m;
    return m;
}
int g_tabCounter = 0;

// Returns a shared_ptr copy, so the caller's record survives a concurrent erase; returns null for
// windows that were never registered.
std::shared_ptr<Widget> get(HWND w) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = registry().find(w);
    return it == registry().end() ? nullptr : it->second;
}

std::mutex g_lookLock;
// Shared look written by setLook; read it through lookNow, which takes g_lookLock.
Look& currentLook() {
    static Look l;
    return l;
}
// Returns a copy made under the lock, so a caller works with one consistent look even if setLook
// runs meanwhile.
Look lookNow() {
    std::lock_guard<std::mutex> g(g_lookLock);
    return currentLook();
}

// The look's font, made again when the look names another one.
gdi::HFONT defaultFont() {
    // The cached font and the face and size it was made for are plain function statics, not
    // covered by any lock; when the look changes, the old font is deleted, so a handle returned
    // earlier goes stale.
    static gdi::HFONT f = 0;
    static std::string face;
    static double points = 0;
    const Look l = lookNow();
    if (!f || face != l.fontFace || points != l.fontPoints) {
        if (f) gdi::deleteObject(f);
        f = gdi::createPointFont(l.fontPoints, gdi::FW_NORMAL, false, l.fontFace);
        face = l.fontFace;
        points = l.fontPoints;
    }
    return f;
}

// wParam carries the code in the high word and the id's low 16 bits below it; for example, code 1
// with id 0x1234 gives 0x00011234. The control's handle goes as lParam, and nothing is sent when
// there is no parent.
void notify(HWND w, const Widget& s, int code) {
    HWND parent = getParent(w);
    if (parent) sendMessage(parent, WM_COMMAND, (static_cast<intptr_t>(code) << 16) | (s.id & 0xFFFF), w);
}

// Every painter and measurement goes through this first, so text extents use the same font that is
// drawn; disabled controls draw their text in the look's shadow colour.
gdi::HDC prepare(HWND w, const Widget& s) {
    gdi::HDC dc = backingDC(w);
    gdi::selectObject(dc, s.font ? s.font : defaultFont());
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, isEnabled(w) ? s.fg : lookNow().shadow);
    return dc;
}

// Height of "Ag" in the control's font, at least 1 so that the callers' divisions by it never
// divide by zero.
int32_t lineHeight(HWND w, const Widget& s) {
    gdi::HDC dc = prepare(w, s);
    return std::max(gdi::textExtent(dc, "Ag").cy, 1);
}

// One-pixel frame: raised puts light on top and left and shadow on bottom and right, and sunken
// swaps the two.
void bevel(gdi::HDC dc, const Rect& r, bool sunken) {
    const Look l = lookNow();
    gdi::ColorRef a = sunken ? l.shadow : l.light, b = sunken ? l.light : l.shadow;
    gdi::fillSolid(dc, {r.left, r.top, r.right, r.top + 1}, a);
    gdi::fillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, a);
    gdi::fillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, b);
    gdi::fillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, b);
}

// ---- edit helpers ----
constexpr int32_t kEditBar = 16;
// Splits on '\n' and drops a '\r' just before it from the length, so "ab\r\ncd" gives (0,2),(4,2).
// An empty text gives one (0,0) entry, and a trailing newline gives an empty last line. The result
// is never empty, which the callers' lines[...] indexing relies on.
std::vector<std::pair<int, int>> editLines(const std::string& t) {
    std::vector<std::pair<int, int>> lines;  // start, length (without the line break)
    int start = 0;
    for (int i = 0; i <= static_cast<int>(t.size()); ++i) {
        if (i == static_cast<int>(t.size()) || t[static_cast<size_t>(i)] == '\n') {
            int end = i;
            if (end > start && t[static_cast<size_t>(end) - 1] == '\r') --end;
            lines.emplace_back(start, end - start);
            start = i + 1;
        }
    }
    return lines;
}

int lineOf(const std::vector<std::pair<int, int>>& lines, int pos) {
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (pos < lines[i + 1].first) return static_cast<int>(i);
    return static_cast<int>(lines.size()) - 1;
}

// Filters the inserted text first: line breaks are removed for single-line boxes and non-digits
// when digitsOnly is set. Then it is truncated to room = maxLength minus the bytes that remain
// after removing the selection; for example, maxLength 10, 8 bytes of text and 2 selected leave
// room for 4. The caret collapses to just after the insertion, and EN_CHANGE is sent.
void replaceSelection(HWND w, Widget& s, std::string_view with) {
    int a = std::min(s.caret, s.anchor), b = std::max(s.caret, s.anchor);
    std::string ins(with);
    if (!s.multiLine) ins.erase(std::remove_if(ins.begin(), ins.end(), [](char c) { return c == '\r' || c == '\n'; }), ins.end());
    if (s.digitsOnly) ins.erase(std::remove_if(ins.begin(), ins.end(), [](char c) { return c < '0' || c > '9'; }), ins.end());
    int room = s.maxLength - (static_cast<int>(s.text.size()) - (b - a));
    if (room < static_cast<int>(ins.size())) ins.resize(static_cast<size_t>(std::max(room, 0)));
    // Nothing selected and nothing left to insert means no change, so no repaint and no EN_CHANGE.
    if (a == b && ins.empty()) return;
    s.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), ins);
    s.caret = s.anchor = a + static_cast<int>(ins.size());
    invalidateRect(w);
    notify(w, s, EN_CHANGE);
}

// Besides drawing, this moves scrollLine and scrollX to keep the caret in view; scrollEditTo and
// the mouse handling rely on that caret-follow taking place at paint time.
void paintEdit(HWND w, Widget& s) {
    gdi::HDC dc = prepare(w, s);
    Rect all = clientRect(w);
    gdi::fillSolid(dc, all, s.readOnly ? lookNow().face : s.bg);
    bevel(dc, all, true);
    int32_t lh = lineHeight(w, s);
    auto lines = editLines(s.text);
    int a = std::min(s.caret, s.anchor), b = std::max(s.caret, s.anchor);
    int caretLine = lineOf(lines, s.caret);
    if (s.multiLine) {
        // Whole lines that fit inside the 2-pixel borders; for example, a height of 100 with
        // 16-pixel lines gives 6.
        int visible = std::max((all.height() - 4) / lh, 1);
        if (caretLine < s.scrollLine) s.scrollLine = caretLine;
        if (caretLine >= s.scrollLine + visible) s.scrollLine = caretLine - visible + 1;
    }
    // Pixel width of the text from the caret's line start up to the caret.
    int32_t caretX = gdi::textExtent(dc, s.text.substr(static_cast<size_t>(lines[static_cast<size_t>(caretLine)].first),
                                                      static_cast<size_t>(s.caret - lines[static_cast<size_t>(caretLine)].first)))
                         .cx;
    if (!s.multiLine) {
        // The inner width leaves 3 pixels on each side; scrollX moves just enough to keep caretX
        // within [scrollX, scrollX + inner].
        int32_t inner = all.width() - 6;
        if (caretX - s.scrollX > inner) s.scrollX = caretX - inner;
        if (caretX < s.scrollX) s.scrollX = caretX;
    }
    // Reserves kEditBar + 1 pixels at the right for the drawn scroll bar.
    const int32_t textRight = s.editBar && s.multiLine ? all.right - kEditBar - 1 : all.right - 2;
    gdi::setClipRect(dc, Rect{2, 2, textRight, all.bottom - 2});
    for (size_t i = static_cast<size_t>(s.multiLine ? s.scrollLine : 0); i < lines.size(); ++i) {
        int32_t y = 2 + (static_cast<int32_t>(i) - (s.multiLine ? s.scrollLine : 0)) * lh;
        // A single-line box draws its only line centred vertically.
        if (!s.multiLine) y = (all.height() - lh) / 2;
        if (y > all.bottom) break;
        auto [start, len] = lines[i];
        int32_t x = 3 - s.scrollX;
        // Selected part highlighted, drawn in three runs.
        int sa = std::clamp(a, start, start + len), sb = std::clamp(b, start, start + len);
        std::string before = s.text.substr(static_cast<size_t>(start), static_cast<size_t>(sa - start));
        std::string sel = s.text.substr(static_cast<size_t>(sa), static_cast<size_t>(sb - sa));
        std::string after = s.text.substr(static_cast<size_t>(sb), static_cast<size_t>(start + len - sb));
        gdi::textOut(dc, x, y, before);
        x += gdi::textExtent(dc, before).cx;
        // The highlight is drawn only while focused; an unfocused selection is drawn as plain
        // text.
        if (!sel.empty() && s.focused) {
            int32_t wsel = gdi::textExtent(dc, sel).cx;
            gdi::fillSolid(dc, {x, y, x + wsel, y + lh}, lookNow().selection);
            gdi::setTextColor(dc, lookNow().selectionText);
            gdi::textOut(dc, x, y, sel);
            gdi::setTextColor(dc, s.fg);
            x += wsel;
        } else {
            gdi::textOut(dc, x, y, sel);
            x += gdi::textExtent(dc, sel).cx;
        }
        gdi::textOut(dc, x, y, after);
        // The caret is a 1-pixel-wide bar in the text colour at caretX, drawn only on the caret's
        // line.
        if (s.focused && static_cast<int>(i) == caretLine)
            gdi::fillSolid(dc, {3 - s.scrollX + caretX, y, 4 - s.scrollX + caretX, y + lh}, s.fg);
    }
    gdi::setClipRect(dc, std::nullopt);
    if (s.editBar && s.multiLine) {
        int visible = std::max((all.height() - 4) / lh, 1);
        int n = static_cast<int>(lines.size());
        Rect track{textRight, 1, all.right - 1, all.bottom - 1};
        gdi::fillSolid(dc, track, lookNow().track);
        int32_t len = std::max(track.height() - 2 * kEditBar, 1);
        // The thumb length is proportional to visible/n, at least 8, and fills the track when
        // everything fits; for example, len 68, visible 6 and n 24 give 17.
        int32_t thumb = n > visible ? std::max<int32_t>(len * visible / n, 8) : len;
        // The thumb offset is proportional to how far scrollLine sits between 0 and n - visible.
        int32_t at = track.top + kEditBar + (n > visible ? (len - thumb) * s.scrollLine / (n - visible) : 0);
        for (const Rect& r : {Rect{track.left, track.top, track.right, track.top + kEditBar},
                              Rect{track.left, track.bottom - kEditBar, track.right, track.bottom}, Rect{track.left, at, track.right, at + thumb}}) {
            gdi::fillSolid(dc, r, lookNow().face);
            bevel(dc, r, false);
        }
    }
}

// Scrolls a multi-line edit box to a top line: the caret goes to that line's start so the
// caret-follow of the next paint keeps the view.
void scrollEditTo(HWND w, Widget& s, int top) {
    auto lines = editLines(s.text);
    int visible = std::max((clientRect(w).height() - 4) / lineHeight(w, s), 1);
    int n = static_cast<int>(lines.size());
    // Clamps so the last page stays full; with 20 lines and 6 visible, the top is at most 14.
    top = std::clamp(top, 0, std::max(n - visible, 0));
    int caretLine = lineOf(lines, s.caret);
    s.scrollLine = top;
    // A caret already inside the new view stays put; otherwise it jumps, and the selection
    // collapses with it.
    if (caretLine < top || caretLine >= top + visible) s.caret = s.anchor = lines[static_cast<size_t>(top)].first;
    invalidateRect(w);
}

// A click on a multi-line edit box's scroll bar; false when the click is elsewhere.
bool editBarClick(HWND w, Widget& s, Point p) {
    Rect all = clientRect(w);
    // The bar covers the rightmost kEditBar + 1 pixels and exists only for multi-line boxes with
    // editBar set.
    if (!s.editBar || !s.multiLine || p.x < all.right - kEditBar - 1) return false;
    int visible = std::max((all.height() - 4) / lineHeight(w, s), 1);
    // Top arrow, bottom arrow, else a page by visible lines; the track is split at half the window
    // height, not at the thumb.
    if (p.y < 1 + kEditBar) scrollEditTo(w, s, s.scrollLine - 1);
    else if (p.y >= all.bottom - 1 - kEditBar) scrollEditTo(w, s, s.scrollLine + 1);
    else scrollEditTo(w, s, s.scrollLine + (p.y < all.height() / 2 ? -visible : visible));
    return true;
}

// Computes a target offset for navigation keys; without shift, the anchor follows, collapsing the
// selection.
void editKey(HWND w, Widget& s, int vk, bool shift) {
    auto lines = editLines(s.text);
    int line = lineOf(lines, s.caret);
    int col = s.caret - lines[static_cast<size_t>(line)].first;
    int n = static_cast<int>(s.text.size());
    int to = s.caret;
    switch (vk) {
        // Steps over a "\r\n" pair as one position, so the caret never lands between the two.
        case VK_LEFT: to = std::max(s.caret - 1, 0); if (to > 0 && s.text[static_cast<size_t>(to)] == '\n' && s.text[static_cast<size_t>(to) - 1] == '\r') --to; break;
        // Moving right onto the '\n' of a pair skips past it as well.
        case VK_RIGHT: to = std::min(s.caret + 1, n); if (to < n && s.text[static_cast<size_t>(to) - 1] == '\r') ++to; break;
        case VK_HOME: to = lines[static_cast<size_t>(line)].first; break;
        case VK_END: to = lines[static_cast<size_t>(line)].first + lines[static_cast<size_t>(line)].second; break;
        case VK_UP:
        case VK_DOWN: {
            int nl = line + (vk == VK_UP ? -1 : 1);
            // Up on the first line or down on the last does nothing, leaving the selection
            // untouched.
            if (nl < 0 || nl >= static_cast<int>(lines.size())) return;
            // Keeps the column, clamped to the target line's length; column 7 moving onto a 3-byte
            // line lands at its end.
            to = lines[static_cast<size_t>(nl)].first + std::min(col, lines[static_cast<size_t>(nl)].second);
            break;
        }
        case VK_DELETE:
            if (s.readOnly) return;
            // With nothing selected, the next character is selected, both bytes of a "\r\n" pair,
            // and then removed through replaceSelection.
            if (s.caret == s.anchor && s.caret < n) s.anchor = s.caret + ((s.text[static_cast<size_t>(s.caret)] == '\r') ? 2 : 1);
            replaceSelection(w, s, "");
            return;
        default: return;
    }
    s.caret = to;
    if (!shift) s.anchor = to;
    invalidateRect(w);
}

// Handles control characters by their effect and inserts printable ones; every edit goes through
// replaceSelection, so its filters and length cap apply.
void editChar(HWND w, Widget& s, int ch) {
    int a = std::min(s.caret, s.anchor), b = std::max(s.caret, s.anchor);
    switch (ch) {
        case 1: s.anchor = 0; s.caret = static_cast<int>(s.text.size()); invalidateRect(w); return;  // Ctrl+A
        // Copies the selection to the clipboard; allowed even when read-only.
        case 3: if (b > a) setClipboardText(s.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a))); return;
        // Cuts: copies the selection, then deletes it.
        case 24:
            if (b > a && !s.readOnly) {
                setClipboardText(s.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
                replaceSelection(w, s, "");
            }
            return;
        // Pastes the clipboard text over the selection, subject to the single-line and digits
        // filters.
        case 22: if (!s.readOnly) replaceSelection(w, s, clipboardText()); return;
        case 8:
            if (s.readOnly) return;
            // With nothing selected, the character before the caret is selected, both bytes if it
            // ends a "\r\n" pair, and then removed.
            if (a == b && a > 0) s.anchor = a - ((a >= 2 && s.text[static_cast<size_t>(a) - 1] == '\n' && s.text[static_cast<size_t>(a) - 2] == '\r') ? 2 : 1);
            replaceSelection(w, s, "");
            return;
        // Inserts a "\r\n" pair, only in multi-line boxes.
        case 13: if (s.multiLine && !s.readOnly) replaceSelection(w, s, "\r\n"); return;
        default:
            // Any other character from 32 up replaces the selection as a single byte.
            if (ch >= 32 && !s.readOnly) replaceSelection(w, s, std::string(1, static_cast<char>(ch)));
    }
}

// ---- lists ----
int listRows(HWND w, const Widget& s);

// Scrolls so cur lies in [top, top + rows), then clamps top to [0, n - rows]; when cur is -1, only
// the clamp applies.
void ensureVisible(HWND w, Widget& s) {
    int rows = listRows(w, s);
    if (s.cur >= 0 && s.cur < s.top) s.top = s.cur;
    if (s.cur >= s.top + rows) s.top = s.cur - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(static_cast<int>(s.items.size()) - rows, 0));
}

// Lists longer than their box get a scroll bar along the right edge.
constexpr int32_t kListBar = 16;
// Whole rows inside the 1-pixel border, at least 1; a 162-pixel height with 16-pixel rows gives
// 10.
int listRows(HWND w, const Widget& s) { return std::max((clientRect(w).height() - 2) / s.itemHeight, 1); }
// The bar appears only when there are more items than rows.
bool listHasBar(HWND w, const Widget& s) { return static_cast<int>(s.items.size()) > listRows(w, s); }

void paintList(HWND w, Widget& s) {
    gdi::HDC dc = prepare(w, s);
    Rect all = clientRect(w);
    gdi::fillSolid(dc, all, s.bg);
    bool bar = listHasBar(w, s);
    // Rows stop short of the scroll bar when one is shown.
    int32_t right = bar ? all.right - kListBar - 1 : all.right - 1;
    for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
        int32_t y = 1 + (i - s.top) * s.itemHeight;
        if (y >= all.bottom) break;
        Rect r{1, y, right, y + s.itemHeight};
        // Multi-select lists show the per-item flags; single-select lists highlight only cur.
        bool sel = s.multi ? s.items[static_cast<size_t>(i)].selected : i == s.cur;
        // The callback draws into a rect clipped to its row and learns whether the row is selected
        // and whether it holds the focus; the built-in text and focus frame are skipped.
        if (s.ownerDraw) {
            gdi::setClipRect(dc, r);
            s.ownerDraw(DrawItem{dc, r, i, sel, s.focused && i == s.cur});
            gdi::setClipRect(dc, std::nullopt);
            continue;
        }
        if (sel) gdi::fillSolid(dc, r, lookNow().selection);
        gdi::setTextColor(dc, sel ? lookNow().selectionText : s.fg);
        Rect t{r.left + 2, r.top, r.right, r.bottom};
        gdi::drawText(dc, s.items[static_cast<size_t>(i)].text, t, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
        // Focus frame around the current row, drawn only while the list has focus.
        if (s.focused && i == s.cur) gdi::frameRect(dc, r, gdi::rgb(96, 96, 96));
    }
    if (bar) {
        Rect track{right, 1, all.right - 1, all.bottom - 1};
        gdi::fillSolid(dc, track, lookNow().track);
        int32_t len = track.height() - 2 * kListBar;
        int n = static_cast<int>(s.items.size()), rows = listRows(w, s);
        // Reached only when n > rows, so the divisions below have nonzero divisors; the thumb is
        // at least 8 pixels.
        int32_t thumb = std::max<int32_t>(len * rows / n, 8);
        int32_t at = track.top + kListBar + (n > rows ? (len - thumb) * s.top / (n - rows) : 0);
        for (const Rect& r : {Rect{track.left, track.top, track.right, track.top + kListBar},
                              Rect{track.left, track.bottom - kListBar, track.right, track.bottom}, Rect{track.left, at, track.right, at + thumb}}) {
            gdi::fillSolid(dc, r, lookNow().face);
            bevel(dc, r, false);
        }
    }
    bevel(dc, all, true);
}

// A click on the list's scroll bar: arrows step one row, the track a page.
bool listBarClick(HWND w, Widget& s, Point p) {
    Rect all = clientRect(w);
    if (!listHasBar(w, s) || p.x < all.right - kListBar - 1) return false;
    int rows = listRows(w, s);
    if (p.y < 1 + kListBar) s.top -= 1;
    else if (p.y >= all.bottom - 1 - kListBar) s.top += 1;
    else s.top += p.y < all.height() / 2 ? -rows : rows;
    // Keeps the last page full, so with 30 items and 10 rows the top ends at most at 20.
    s.top = std::clamp(s.top, 0, std::max(static_cast<int>(s.items.size()) - rows, 0));
    invalidateRect(w);
    return true;
}

// Clamps i into range, so stepping past either end stays at the end item. In multi-select lists
// with toggle set, the item's flag flips. LBN_SELCHANGE is sent only if cur moved or a flag
// flipped, and an empty list does nothing.
void selectIndex(HWND w, Widget& s, int i, bool toggle) {
    int n = static_cast<int>(s.items.size());
    if (n == 0) return;
    i = std::clamp(i, 0, n - 1);
    bool changed = i != s.cur;
    s.cur = i;
    if (s.multi && toggle) {
        s.items[static_cast<size_t>(i)].selected = !s.items[static_cast<size_t>(i)].selected;
        changed = true;
    }
    ensureVisible(w, s);
    invalidateRect(w);
    if (changed) notify(w, s, LBN_SELCHANGE);
}

// A click on an item of a list with extended selection.
void extendedClick(HWND w, Widget& s, int i, bool ctrl, bool shift) {
    // Shift with an anchor selects anchor..i inclusive, clearing the rest unless ctrl is held; the
    // anchor does not move, so repeated shift-clicks pivot on the same item. The caller must pass
    // a valid index.
    if (shift && s.rangeAnchor >= 0) {
        if (!ctrl)
            for (Item& it : s.items) it.selected = false;
        int a = std::min(s.rangeAnchor, i), b = std::max(s.rangeAnchor, i);
        for (int k = a; k <= b; ++k) s.items[static_cast<size_t>(k)].selected = true;
    } else if (ctrl) {
        s.items[static_cast<size_t>(i)].selected = !s.items[static_cast<size_t>(i)].selected;
        s.rangeAnchor = i;
    } else {
        // A plain click makes the item the only selected one.
        for (Item& it : s.items) it.selected = false;
        s.items[static_cast<size_t>(i)].selected = true;
        s.rangeAnchor = i;
    }
    s.cur = i;
    ensureVisible(w, s);
    invalidateRect(w);
    // Always notifies, even if the selection did not change.
    notify(w, s, LBN_SELCHANGE);
}

void listKey(HWND w, Widget& s, int vk) {
    // In an extended list, navigation acts like a plain click on the target, so the selection
    // follows the cursor; space falls through to the toggle below.
    if (s.multi && s.extended && s.cur >= -1 && vk != VK_SPACE) {
        int n = static_cast<int>(s.items.size());
        int rows = listRows(w, s), c = s.cur;
        // -2 marks a key that is not handled; from cur -1, Down gives 0 and Up gives -1, which is
        // then clamped to 0.
        int to = vk == VK_UP ? c - 1 : vk == VK_DOWN ? c + 1 : vk == VK_HOME ? 0 : vk == VK_END ? n - 1 : vk == VK_PRIOR ? c - rows : vk == VK_NEXT ? c + rows : -2;
        if (to == -2 || n == 0) return;
        extendedClick(w, s, std::clamp(to, 0, n - 1), false, false);
        return;
    }
    int rows = listRows(w, s);
    // With no current item, Down starts at 0, and selectIndex clamps Up to 0 too.
    int c = s.cur < 0 ? -1 : s.cur;
    switch (vk) {
        case VK_UP: selectIndex(w, s, c - 1, false); break;
        case VK_DOWN: selectIndex(w, s, c + 1, false); break;
        case VK_HOME: selectIndex(w, s, 0, false); break;
        case VK_END: selectIndex(w, s, static_cast<int>(s.items.size()) - 1, false); break;
        case VK_PRIOR: selectIndex(w, s, c - rows, false); break;
        case VK_NEXT: selectIndex(w, s, c + rows, false); break;
        // Space toggles the current item's flag, only in multi-select lists.
        case VK_SPACE: if (s.multi && c >= 0) selectIndex(w, s, c, true); break;
        default: break;
    }
}

// ---- bars ----
int32_t barLength(HWND w, const Widget& s) { return s.vertical ? clientRect(w).height() : clientRect(w).width(); }
// The thickness also sizes the square arrow buttons at both ends.
int32_t barThickness(HWND w, const Widget& s) { return s.vertical ? clientRect(w).width() : clientRect(w).height(); }

// track = length - 2 * thickness; thumb = track * large / (span + large), clamped to [min(8,
// track), track]. For length 200 and thickness 20, the track is 160, and range 0..100 with large
// 10 gives a thumb of 14. The offset at value 50 is 20 + 146 * 50 / 100 = 93, computed in 64 bits
// to avoid overflow.
Rect thumbRect(HWND w, const Widget& s) {
    int32_t len = barLength(w, s), th = barThickness(w, s);
    int32_t track = std::max(len - 2 * th, 1);
    int32_t span = std::max(s.max - s.min, 0);
    int32_t thumb = std::clamp(span > 0 ? track * s.large / (span + s.large) : track, std::min(8, track), track);
    int32_t at = th + (span > 0 ? static_cast<int32_t>(static_cast<int64_t>(track - thumb) * (s.value - s.min) / span) : 0);
    return s.vertical ? Rect{0, at, th, at + thumb} : Rect{at, 0, at + thumb, th};
}

// Clamps to the range, repaints and reports to the parent. The message is sent on any change, and
// for SB_THUMBPOSITION and SB_ENDSCROLL even when the value is unchanged. wParam holds the value's
// low 16 bits in the high word and the code in the low word.
void scrollTo(HWND w, Widget& s, int v, int code) {
    int nv = std::clamp(v, s.min, std::max(s.min, s.max));
    bool changed = nv != s.value;
    s.value = nv;
    invalidateRect(w);
    if (HWND parent = getParent(w); parent && (changed || code == SB_THUMBPOSITION || code == SB_ENDSCROLL))
        sendMessage(parent, s.vertical ? WM_VSCROLL : WM_HSCROLL, (static_cast<intptr_t>(s.value & 0xFFFF) << 16) | code, w);
}

void paintBar(HWND w, Widget& s) {
    gdi::HDC dc = prepare(w, s);
    Rect all = clientRect(w);
    // The progress fill is proportional inside the 1-pixel border; a width of 102 with range
    // 0..100 and value 25 fills 25 pixels.
    if (s.kind == Kind::Progress) {
        gdi::fillSolid(dc, all, s.bg);
        int32_t span = std::max(s.max - s.min, 1);
        int32_t fill = static_cast<int32_t>(static_cast<int64_t>(all.width() - 2) * (std::clamp(s.value, s.min, s.max) - s.min) / span);
        gdi::fillSolid(dc, {1, 1, 1 + fill, all.bottom - 1}, lookNow().selection);
        bevel(dc, all, true);
        return;
    }
    gdi::fillSolid(dc, all, lookNow().track);
    int32_t th = barThickness(w, s), len = barLength(w, s);
    Rect a = s.vertical ? Rect{0, 0, th, th} : Rect{0, 0, th, th};
    Rect b = s.vertical ? Rect{0, len - th, th, len} : Rect{len - th, 0, len, th};
    // Both arrow buttons and the thumb are drawn raised over the track colour.
    for (const Rect& r : {a, b, thumbRect(w, s)}) {
        gdi::fillSolid(dc, r, lookNow().face);
        bevel(dc, r, false);
    }
}

void barMouse(HWND w, Widget& s, uint32_t msg, Point p) {
    int32_t along = s.vertical ? p.y : p.x, len = barLength(w, s), th = barThickness(w, s);
    Rect t = thumbRect(w, s);
    int32_t t0 = s.vertical ? t.top : t.left, t1 = s.vertical ? t.bottom : t.right;
    if (msg == WM_LBUTTONDOWN) {
        // Captures the mouse so that the drag and the matching button-up arrive even outside the
        // bar.
        setCapture(w);
        // Hit order: first arrow, last arrow, track before the thumb, track after it; a press on
        // the thumb itself starts a drag.
        if (along < th) scrollTo(w, s, s.value - s.small, SB_LINEUP);
        else if (along >= len - th) scrollTo(w, s, s.value + s.small, SB_LINEDOWN);
        else if (along < t0) scrollTo(w, s, s.value - s.large, SB_PAGEUP);
        else if (along >= t1) scrollTo(w, s, s.value + s.large, SB_PAGEDOWN);
        else s.dragging = true;
    } else if (msg == WM_MOUSEMOVE && s.dragging) {
        // Maps the pointer, taken as the thumb's centre, onto the range over the track less the
        // thumb; scrollTo clamps the result.
        int32_t track = std::max(len - 2 * th - (t1 - t0), 1);
        int v = s.min + static_cast<int>(static_cast<int64_t>(along - th - (t1 - t0) / 2) * (s.max - s.min) / track);
        scrollTo(w, s, v, SB_THUMBTRACK);
    } else if (msg == WM_LBUTTONUP) {
        // A drag ends with SB_THUMBPOSITION, and every release then sends SB_ENDSCROLL.
        if (s.dragging) scrollTo(w, s, s.value, SB_THUMBPOSITION);
        s.dragging = false;
        if (getCapture() == w) releaseCapture();
        scrollTo(w, s, s.value, SB_ENDSCROLL);
    }
}

// ---- buttons, statics, combo ----
void paintButton(HWND w, Widget& s) {
    gdi::HDC dc = prepare(w, s);
    Rect all = clientRect(w);
    // A 13-pixel box centred vertically, with a filled square inside when checked; the caption
    // sits to its right.
    if (s.kind == Kind::Check) {
        gdi::fillSolid(dc, all, lookNow().face);
        int32_t box = std::min<int32_t>(13, all.height());
        Rect bx{0, (all.height() - box) / 2, box, (all.height() - box) / 2 + box};
        gdi::fillSolid(dc, bx, lookNow().field);
        bevel(dc, bx, true);
        if (s.checked) gdi::fillSolid(dc, {bx.left + 3, bx.top + 3, bx.right - 3, bx.bottom - 3}, s.fg);
        Rect t{box + 4, 0, all.right, all.bottom};
        gdi::drawText(dc, s.text, t, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        if (s.focused) gdi::frameRect(dc, {box + 2, 1, all.right, all.bottom - 1}, lookNow().shadow);
        return;
    }
    gdi::fillSolid(dc, all, lookNow().face);
    // A pressed button is drawn sunken with its caption shifted by 1 pixel; a default button gets
    // an extra frame in the text colour.
    bevel(dc, all, s.pressed);
    if (s.isDefault) gdi::frameRect(dc, all, lookNow().text);
    Rect t = all;
    if (s.pressed) {
        t.left += 1;
        t.top += 1;
    }
    gdi::drawText(dc, s.text, t, 0x25);
    if (s.focused) gdi::frameRect(dc, {3, 3, all.right - 3, all.bottom - 3}, lookNow().shadow);
}

void paintStatic(HWND w, Widget& s) {
    gdi::HDC dc = prepare(w, s);
    Rect all = clientRect(w);
    gdi::fillSolid(dc, all, s.bg);
    // The text is inset 2 pixels horizontally and 1 vertically inside a sunken frame.
    if (s.sunken) {
        Rect inner{all.left + 2, all.top + 1, all.right - 2, all.bottom - 1};
        gdi::drawText(dc, s.text, inner, s.align | gdi::DT_WORDBREAK);
        bevel(dc, all, true);
        return;
    }
    gdi::drawText(dc, s.text, all, s.align | gdi::DT_WORDBREAK);
}

void paintCombo(HWND w, Widget& s) {
    gdi::HDC dc = prepare(w, s);
    Rect all = clientRect(w);
    gdi::fillSolid(dc, all, s.bg);
    bevel(dc, all, true);
    int32_t bw = std::min<int32_t>(16, all.width());
    Rect arrow{all.right - bw - 1, 1, all.right - 1, all.bottom - 1};
    gdi::fillSolid(dc, arrow, lookNow().face);
    bevel(dc, arrow, false);
    // Four strips, each 1 pixel lower and narrower on both sides, form the arrow inside the
    // button.
    for (int32_t k = 0; k < 4; ++k)
        gdi::fillSolid(dc, {arrow.left + 4 + k, all.height() / 2 - 2 + k, arrow.right - 4 - k, all.height() / 2 - 1 + k}, s.fg);
    Rect t{3, 0, arrow.left - 1, all.bottom};
    // While focused, the text field is filled with the selection colour and the text drawn in the
    // selection text colour.
    if (s.focused) gdi::fillSolid(dc, {2, 2, arrow.left - 1, all.bottom - 2}, lookNow().selection);
    gdi::setTextColor(dc, s.focused ? lookNow().selectionText : s.fg);
    gdi::drawText(dc, s.text, t, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
}

// Out-of-range indices, negative ones included, are ignored, leaving the selection as it was; a
// valid index copies the item's text into the box.
void comboSelect(HWND w, Widget& s, int i) {
    if (i < 0 || i >= static_cast<int>(s.items.size())) return;
    bool changed = i != s.cur;
    s.cur = i;
    s.text = s.items[static_cast<size_t>(i)].text;
    invalidateRect(w);
    if (changed) notify(w, s, CBN_SELCHANGE);
}

// Check boxes toggle before BN_CLICKED is sent, so the parent reads the new state.
void click(HWND w, Widget& s) {
    if (s.kind == Kind::Check) {
        s.checked = !s.checked;
        invalidateRect(w);
    }
    notify(w, s, BN_CLICKED);
}

// Returns the first enabled, visible default button in the parent's child order, or 0 when there
// is none.
HWND defaultButtonOf(HWND parent) {
    for (HWND c : children(parent))
        if (auto s = get(c); s && s->kind == Kind::Button && s->isDefault && isEnabled(c) && isVisible(c)) return c;
    return 0;
}

// Statics and progress bars never take focus on click and get no WS_TABSTOP in make.
bool focusable(const Widget& s) { return s.kind != Kind::Static && s.kind != Kind::Progress; }

intptr_t proc(HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    auto sp = get(w);
    if (!sp) return defaultProc(w, msg, wp, lp);
    Widget& s = *sp;
    // The hook sees the key and mouse message ranges first; if it destroys the window, the record
    // is gone from the registry and handling stops.
    if (s.inputHook && ((msg >= WM_KEYDOWN && msg <= WM_CHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP))) {
        auto hook = s.inputHook;  // a copy: the hook may replace itself
        hook(msg, wp, lp);
        if (!get(w)) return 0;
    }
    switch (msg) {
        case WM_PAINT:
            switch (s.kind) {
                case Kind::Static: paintStatic(w, s); break;
                case Kind::Edit: paintEdit(w, s); break;
                case Kind::List: paintList(w, s); break;
                case Kind::Combo: paintCombo(w, s); break;
                case Kind::Button:
                case Kind::Check: paintButton(w, s); break;
                case Kind::Scroll:
                case Kind::Progress: paintBar(w, s); break;
            }
            // After drawing, painting still passes through defaultProc.
            return defaultProc(w, msg, wp, lp);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            s.focused = msg == WM_SETFOCUS;
            invalidateRect(w);
            return 0;
        case WM_DESTROY: {
            std::lock_guard<std::mutex> g(g_lock);
            // sp keeps the record alive until proc returns, even though the map no longer holds
            // it.
            registry().erase(w);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // A click focuses the control first, so focus-dependent drawing is current.
            if (focusable(s) && getFocus() != w) setFocus(w);
            Point p = pointFromParam(lp);
            switch (s.kind) {
                case Kind::Button:
                case Kind::Check:
                    s.pressed = true;
                    setCapture(w);
                    invalidateRect(w);
                    break;
                case Kind::List: {
                    if (listBarClick(w, s, p)) break;
                    // Row under the pointer; clicks below the last item select nothing.
                    int i = s.top + (p.y - 1) / s.itemHeight;
                    if (i < static_cast<int>(s.items.size()) && s.multi && s.extended) {
                        extendedClick(w, s, i, (wp & MK_CONTROL) != 0, (wp & MK_SHIFT) != 0);
                        // For a double click, the selection is updated first and then LBN_DBLCLK
                        // is sent.
                        if (msg == WM_LBUTTONDBLCLK) notify(w, s, LBN_DBLCLK);
                    } else if (i < static_cast<int>(s.items.size())) {
                        selectIndex(w, s, i, s.multi);
                        if (msg == WM_LBUTTONDBLCLK) notify(w, s, LBN_DBLCLK);
                    }
                    break;
                }
                case Kind::Combo: {
                    std::vector<MenuItem> items;
                    // The popup lists every item, with the current one marked, and opens below the
                    // box; comboSelect ignores a result outside the item range.
                    for (size_t i = 0; i < s.items.size(); ++i) items.push_back({s.items[i].text, static_cast<int>(i) == s.cur, true});
                    Rect r = windowRect(w);
                    int chosen = popupMenu(w, items, {r.left, r.bottom});
                    comboSelect(w, s, chosen);
                    break;
                }
                // A double click acts as a second press, so fast clicks on the arrows keep
                // stepping.
                case Kind::Scroll: barMouse(w, s, msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg, p); break;
                case Kind::Edit: {
                    if (editBarClick(w, s, p)) break;
                    gdi::HDC dc = prepare(w, s);
                    auto lines = editLines(s.text);
                    int line = s.multiLine ? std::clamp(s.scrollLine + (p.y - 2) / lineHeight(w, s), 0, static_cast<int>(lines.size()) - 1) : 0;
                    auto [start, len] = lines[static_cast<size_t>(line)];
                    int at = start;
                    // Advances while the right edge of the next character, including the 3-pixel
                    // inset and the scroll offset, is still at or left of the click; the caret
                    // lands before the first character that reaches past it.
                    while (at < start + len &&
                           gdi::textExtent(dc, s.text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start + 1))).cx + 3 - s.scrollX <= p.x)
                        ++at;
                    s.caret = at;
                    if (!(wp & MK_SHIFT)) s.anchor = at;
                    invalidateRect(w);
                    break;
                }
                default: break;
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s.kind == Kind::Scroll) barMouse(w, s, msg, pointFromParam(lp));
            return 0;
        case WM_LBUTTONUP:
            if (s.kind == Kind::Scroll) {
                barMouse(w, s, msg, pointFromParam(lp));
            } else if ((s.kind == Kind::Button || s.kind == Kind::Check) && s.pressed) {
                s.pressed = false;
                releaseCapture();
                invalidateRect(w);
                Point p = pointFromParam(lp);
                Rect r = clientRect(w);
                // The click counts only if the button is released inside the control; dragging off
                // cancels it.
                if (p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom) click(w, s);
            }
            return 0;
        case WM_MOUSEWHEEL:
            // The wheel delta is divided by 120 and truncated, and each whole step scrolls 3
            // lines; a positive delta moves toward the top. Edit boxes scroll only when their
            // drawn bar is on.
            if (s.kind == Kind::Edit && s.editBar && s.multiLine) scrollEditTo(w, s, s.scrollLine - 3 * (static_cast<int16_t>((wp >> 16) & 0xFFFF) / 120));
            if (s.kind == Kind::List) {
                int steps = static_cast<int16_t>((wp >> 16) & 0xFFFF) / 120;
                // ensureVisible then pulls top back so that cur stays visible, which limits how
                // far the wheel can scroll away from the current item.
                s.top = std::max(s.top - 3 * steps, 0);
                ensureVisible(w, s);
                invalidateRect(w);
            }
            return 0;
        case WM_KEYDOWN: {
            if (wp == VK_TAB) {
                // Bit 0 of lParam is read as the shift state here and by the edit keys; Tab moves
                // focus among the parent's tab stops.
                if (HWND n = nextTabStop(w, (lp & 1) != 0)) setFocus(n);
                return 0;
            }
            if (s.kind == Kind::Edit) editKey(w, s, static_cast<int>(wp), (lp & 1) != 0);
            else if (s.kind == Kind::List) listKey(w, s, static_cast<int>(wp));
            else if (s.kind == Kind::Combo && (wp == VK_UP || wp == VK_DOWN)) comboSelect(w, s, (s.cur < 0 ? 0 : s.cur) + (wp == VK_UP ? -1 : 1));
            else if (s.kind == Kind::Scroll && (wp == VK_UP || wp == VK_LEFT)) scrollTo(w, s, s.value - s.small, SB_LINEUP);
            else if (s.kind == Kind::Scroll && (wp == VK_DOWN || wp == VK_RIGHT)) scrollTo(w, s, s.value + s.small, SB_LINEDOWN);
            else if ((s.kind == Kind::Button || s.kind == Kind::Check) && wp == VK_SPACE) click(w, s);
            return 0;
        }
        case WM_CHAR: {
            int ch = static_cast<int>(wp);
            if (ch == 9) return 0;  // handled as a key
            // Enter outside a multi-line edit box clicks the button itself if it is one, or else
            // the parent's default button.
            if (ch == 13 && !(s.kind == Kind::Edit && s.multiLine)) {
                if (s.kind == Kind::Button) {
                    click(w, s);
                } else if (HWND d = defaultButtonOf(getParent(w))) {
                    if (auto ds = get(d)) click(d, *ds);
                }
                return 0;
            }
            // This character sends IDCANCEL to the parent as a WM_COMMAND.
            if (ch == 27) {
                if (HWND parent = getParent(w)) sendMessage(parent, WM_COMMAND, IDCANCEL, 0);
                return 0;
            }
            if (s.kind == Kind::Edit) editChar(w, s, ch);
            // Character 1 selects every item in an extended list.
            if (s.kind == Kind::List && s.multi && s.extended && ch == 1 && !s.items.empty()) {
                for (Item& it : s.items) it.selected = true;
                invalidateRect(w);
                notify(w, s, LBN_SELCHANGE);
            }
            return 0;
        }
        default: return defaultProc(w, msg, wp, lp);
    }
}

// The tab number is taken before the window exists, so a failed creation still uses one up. The
// record is registered only after createWindow returns; until then, proc finds no record and
// passes everything to defaultProc. The list row height needs the window's DC, so it is set after
// registration.
HWND make(HWND parent, int id, Rect r, std::shared_ptr<Widget> s, uint32_t extraStyle, const char* cls) {
    CreateParams p;
    p.parent = parent;
    p.rect = r;
    p.style = WS_CHILD | WS_VISIBLE | extraStyle | (focusable(*s) ? uint32_t(WS_TABSTOP) : 0u);
    p.className = cls;
    p.caption = s->text;
    s->id = id;
    {
        std::lock_guard<std::mutex> g(g_lock);
        s->tabOrder = ++g_tabCounter;
    }
    p.proc = proc;
    HWND w = createWindow(p);
    if (!w) return 0;
    {
        std::lock_guard<std::mutex> g(g_lock);
        registry()[w] = s;
    }
    if (s->kind == Kind::List) s->itemHeight = lineHeight(w, *s) + 2;
    invalidateRect(w);
    return w;
}

// A new widget takes the look's colours: fields (edit, list, combo, progress) the field's,
// the others the face's.
std::shared_ptr<Widget> widget(Kind k, std::string_view text = {}) {
    auto s = std::make_shared<Widget>();
    s->kind = k;
    s->text = std::string(text);
    const Look l = lookNow();
    // Edit, list, combo and progress controls count as fields and use the field colours; the
    // others use the face colours.
    const bool field = k == Kind::Edit || k == Kind::List || k == Kind::Combo || k == Kind::Progress;
    s->fg = field ? l.fieldText : l.text;
    s->bg = field ? l.field : l.face;
    return s;
}

}  // namespace

// flags become the drawText alignment used when the static is painted.
HWND createStatic(HWND parent, int id, Rect r, std::string_view text, uint32_t flags) {
    auto s = widget(Kind::Static, text);
    s->align = flags;
    return make(parent, id, r, s, 0, "Static");
}
HWND createEdit(HWND parent, int id, Rect r, bool multiLine) {
    auto s = widget(Kind::Edit);
    s->multiLine = multiLine;
    return make(parent, id, r, s, 0, "Edit");
}
HWND createListBox(HWND parent, int id, Rect r, bool multiSelect) {
    auto s = widget(Kind::List);
    s->multi = multiSelect;
    return make(parent, id, r, s, 0, "ListBox");
}
HWND createComboBox(HWND parent, int id, Rect r) { return make(parent, id, r, widget(Kind::Combo), 0, "ComboBox"); }
HWND createButton(HWND parent, int id, Rect r, std::string_view caption, bool isDefault) {
    auto s = widget(Kind::Button, caption);
    s->isDefault = isDefault;
    return make(parent, id, r, s, 0, "Button");
}
HWND createCheckBox(HWND parent, int id, Rect r, std::string_view caption) {
    auto s = widget(Kind::Check, caption);
    return make(parent, id, r, s, 0, "Button");
}
HWND createScrollBar(HWND parent, int id, Rect r, bool vertical) {
    auto s = widget(Kind::Scroll);
    s->vertical = vertical;
    return make(parent, id, r, s, 0, "ScrollBar");
}
HWND createProgressBar(HWND parent, int id, Rect r) { return make(parent, id, r, widget(Kind::Progress), 0, "msctls_progress32"); }

int controlId(HWND w) {
    auto s = get(w);
    return s ? s->id : 0;
}

void setText(HWND w, std::string_view t) {
    auto s = get(w);
    if (!s) return;
    s->text = std::string(t);
    // For edit boxes, the caret goes to the end, capped at maxLength, and the text is then
    // truncated to that cap; other kinds keep the whole text.
    if (s->kind == Kind::Edit) s->caret = s->anchor = static_cast<int>(std::min(s->text.size(), static_cast<size_t>(s->maxLength)));
    if (s->kind == Kind::Edit && static_cast<int>(s->text.size()) > s->maxLength) s->text.resize(static_cast<size_t>(s->maxLength));
    setCaption(w, s->text);
    invalidateRect(w);
}
std::string text(HWND w) {
    auto s = get(w);
    // Falls back to the window caption for windows without a record.
    return s ? s->text : getCaption(w);
}
void setFont(HWND w, gdi::HFONT f) {
    if (auto s = get(w)) {
        s->font = f;
        // Lists recompute their row height from the new font unless they are owner-drawn; a fixed
        // height set by setItemHeight takes precedence.
        if (s->kind == Kind::List && !s->ownerDraw) s->itemHeight = s->fixedItemHeight > 0 ? s->fixedItemHeight : lineHeight(w, *s) + 2;
        invalidateRect(w);
    }
}
void setLook(const Look& look) {
    std::lock_guard<std::mutex> g(g_lookLock);
    // Controls keep the foreground and background colours they were created with; only the colours
    // read from the look at paint time and the default font follow the change.
    currentLook() = look;
}
Look look() { return lookNow(); }
gdi::HFONT lookFont() { return defaultFont(); }

void setColors(HWND w, gdi::ColorRef fg, gdi::ColorRef bg) {
    if (auto s = get(w)) {
        s->fg = fg;
        s->bg = bg;
        invalidateRect(w);
    }
}

// A negative end puts the caret at the text's end, so (0, -1) selects everything; no EN_CHANGE is
// sent.
void setSelection(HWND w, int start, int end) {
    auto s = get(w);
    if (!s) return;
    int n = static_cast<int>(s->text.size());
    s->anchor = std::clamp(start, 0, n);
    s->caret = end < 0 ? n : std::clamp(end, 0, n);
    invalidateRect(w);
}
std::pair<int, int> selection(HWND w) {
    auto s = get(w);
    if (!s) return {0, 0};
    return {std::min(s->caret, s->anchor), std::max(s->caret, s->anchor)};
}
void setReadOnly(HWND w, bool on) {
    if (auto s = get(w)) s->readOnly = on;
}
void setMaxLength(HWND w, int n) {
    // Only later insertions are capped; existing text longer than n is kept.
    if (auto s = get(w)) s->maxLength = std::max(n, 0);
}

int addItem(HWND w, std::string_view t) {
    auto s = get(w);
    if (!s) return -1;
    s->items.push_back({std::string(t), 0, false});
    invalidateRect(w);
    return static_cast<int>(s->items.size()) - 1;
}
// An insert at or before cur shifts cur, so it keeps pointing at the same item.
bool insertItem(HWND w, int i, std::string_view t) {
    auto s = get(w);
    if (!s || i < 0 || i > static_cast<int>(s->items.size())) return false;
    s->items.insert(s->items.begin() + i, Item{std::string(t), 0, false});
    if (s->cur >= i) ++s->cur;
    invalidateRect(w);
    return true;
}
bool removeItem(HWND w, int i) {
    auto s = get(w);
    if (!s || i < 0 || i >= static_cast<int>(s->items.size())) return false;
    s->items.erase(s->items.begin() + i);
    // Removing the current item leaves none current; later items shift cur down by one.
    if (s->cur == i) s->cur = -1;
    else if (s->cur > i) --s->cur;
    ensureVisible(w, *s);
    invalidateRect(w);
    return true;
}
void clearItems(HWND w) {
    if (auto s = get(w)) {
        s->items.clear();
        s->cur = -1;
        s->top = 0;
        // A combo box also loses its displayed text.
        if (s->kind == Kind::Combo) s->text.clear();
        invalidateRect(w);
    }
}
int itemCount(HWND w) {
    auto s = get(w);
    return s ? static_cast<int>(s->items.size()) : 0;
}
std::string itemText(HWND w, int i) {
    auto s = get(w);
    return s && i >= 0 && i < static_cast<int>(s->items.size()) ? s->items[static_cast<size_t>(i)].text : std::string();
}
void setItemData(HWND w, int i, intptr_t d) {
    auto s = get(w);
    if (s && i >= 0 && i < static_cast<int>(s->items.size())) s->items[static_cast<size_t>(i)].data = d;
}
intptr_t itemData(HWND w, int i) {
    auto s = get(w);
    return s && i >= 0 && i < static_cast<int>(s->items.size()) ? s->items[static_cast<size_t>(i)].data : 0;
}
// Indices below -1 become -1, meaning no current item; a combo box's text follows. No notification
// is sent.
bool setCurSel(HWND w, int i) {
    auto s = get(w);
    if (!s || i >= static_cast<int>(s->items.size())) return false;
    s->cur = std::max(i, -1);
    if (s->kind == Kind::Combo) s->text = i >= 0 ? s->items[static_cast<size_t>(i)].text : std::string();
    ensureVisible(w, *s);
    invalidateRect(w);
    return true;
}
int curSel(HWND w) {
    auto s = get(w);
    return s ? s->cur : -1;
}
bool setSelected(HWND w, int i, bool on) {
    auto s = get(w);
    // Only multi-select lists keep per-item flags, so single-select lists refuse the call.
    if (!s || !s->multi || i < 0 || i >= static_cast<int>(s->items.size())) return false;
    s->items[static_cast<size_t>(i)].selected = on;
    invalidateRect(w);
    return true;
}
bool isSelected(HWND w, int i) {
    auto s = get(w);
    if (!s || i < 0 || i >= static_cast<int>(s->items.size())) return false;
    return s->multi ? s->items[static_cast<size_t>(i)].selected : s->cur == i;
}
int topIndex(HWND w) {
    auto s = get(w);
    return s ? s->top : 0;
}
bool setTopIndex(HWND w, int i) {
    auto s = get(w);
    if (!s || s->kind != Kind::List || i < 0 || i >= static_cast<int>(s->items.size())) return false;
    // Clamped so the last page stays full, so the resulting top may be lower than i.
    s->top = std::clamp(i, 0, std::max(static_cast<int>(s->items.size()) - listRows(w, *s), 0));
    invalidateRect(w);
    return true;
}
void setItemHeight(HWND w, int pixels) {
    auto s = get(w);
    if (!s || s->kind != Kind::List) return;
    s->fixedItemHeight = std::max(pixels, 0);
    // A height of 0 or less returns to the font-derived height.
    s->itemHeight = s->fixedItemHeight > 0 ? s->fixedItemHeight : lineHeight(w, *s) + 2;
    s->top = std::clamp(s->top, 0, std::max(static_cast<int>(s->items.size()) - listRows(w, *s), 0));
    invalidateRect(w);
}
void setInputHook(HWND w, std::function<void(uint32_t, intptr_t, intptr_t)> hook) {
    if (auto s = get(w)) s->inputHook = std::move(hook);
}
Rect itemRect(HWND w, int i) {
    auto s = get(w);
    // Items above the top or below the visible area get an empty rect.
    if (!s || s->kind != Kind::List || i < s->top || i >= static_cast<int>(s->items.size())) return {};
    int32_t y = 1 + (i - s->top) * s->itemHeight;
    Rect all = clientRect(w);
    if (y >= all.bottom) return {};
    return {1, y, (listHasBar(w, *s) ? all.right - kListBar - 1 : all.right - 1), y + s->itemHeight};
}
void setOwnerDraw(HWND w, std::function<void(const DrawItem&)> draw, int itemHeight) {
    if (auto s = get(w)) {
        s->ownerDraw = std::move(draw);
        // A height of 0 or less keeps the current row height.
        if (itemHeight > 0) s->itemHeight = itemHeight;
        invalidateRect(w);
    }
}

void setChecked(HWND w, bool on) {
    if (auto s = get(w)) {
        s->checked = on;
        invalidateRect(w);
    }
}
bool isChecked(HWND w) {
    auto s = get(w);
    return s && s->checked;
}

void setRange(HWND w, int mn, int mx) {
    if (auto s = get(w)) {
        s->min = mn;
        // A max below mn is raised to mn; the value is pulled into the new range without notifying
        // the parent.
        s->max = std::max(mn, mx);
        s->value = std::clamp(s->value, s->min, s->max);
        invalidateRect(w);
    }
}
void setPos(HWND w, int p) {
    if (auto s = get(w)) {
        // Sets the value silently, without the scroll message that scrollTo sends.
        s->value = std::clamp(p, s->min, s->max);
        invalidateRect(w);
    }
}
int pos(HWND w) {
    auto s = get(w);
    return s ? s->value : 0;
}
void setPage(HWND w, int sm, int lg) {
    if (auto s = get(w)) {
        // Both steps are at least 1.
        s->small = std::max(sm, 1);
        s->large = std::max(lg, 1);
        invalidateRect(w);
    }
}

void setSunken(HWND w, bool on) {
    if (auto s = get(w); s && s->kind == Kind::Static) {
        s->sunken = on;
        invalidateRect(w);
    }
}
void setDigitsOnly(HWND w, bool on) {
    // Only affects later insertions; existing text is not filtered.
    if (auto s = get(w); s && s->kind == Kind::Edit) s->digitsOnly = on;
}
void setVerticalScrollBar(HWND w, bool on) {
    if (auto s = get(w); s && s->kind == Kind::Edit) {
        s->editBar = on;
        invalidateRect(w);
    }
}
void setExtendedSelection(HWND w, bool on) {
    if (auto s = get(w); s && s->kind == Kind::List) s->extended = on;
}

// Collects the registered, enabled, visible tab-stop siblings and sorts them by creation order,
// wrapping at both ends; with three stops, forward from the last goes to the first. If from is not
// among them, the first stop is returned, and 0 when there are none.
HWND nextTabStop(HWND from, bool backwards) {
    HWND parent = getParent(from);
    std::vector<std::pair<int, HWND>> order;
    for (HWND c : children(parent)) {
        auto s = get(c);
        if (!s || !(getStyle(c) & WS_TABSTOP) || !isEnabled(c) || !isVisible(c)) continue;
        order.emplace_back(s->tabOrder, c);
    }
    if (order.empty()) return 0;
    std::sort(order.begin(), order.end());
    auto it = std::find_if(order.begin(), order.end(), [from](const auto& p) { return p.second == from; });
    if (it == order.end()) return order.front().second;
    size_t i = static_cast<size_t>(it - order.begin());
    size_t n = order.size();
    return order[backwards ? (i + n - 1) % n : (i + 1) % n].second;
}

}  // namespace yx::gui::widgets
