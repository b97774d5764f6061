// Popup menus and the system message box, drawn by the layer. Both run a modal loop that
// keeps serving sent messages and timers. The headless screen answers them from a script
// (or takes the default), unless drawn dialogs are switched on for a test.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/gui/headless.h"
#include "platform/gui/layer.h"
#include "platform/gui/widgets.h"

namespace yx::gui {
namespace detail {

namespace {
struct DialogScript {
    std::mutex m;
    std::deque<int> boxAnswers;
    std::deque<std::pair<int, int>> menuAnswers;
    std::vector<headless::ShownBox> boxes;
    std::vector<std::vector<MenuItem>> menus;
    std::vector<MenuStyle> menuStyles;
    std::deque<int> choiceAnswers;
    std::vector<headless::ShownChoice> choices;
    bool drawn = false;
};
DialogScript& script() {
    static DialogScript s;
    return s;
}

// The message box is drawn in the widgets' look (the program sets its own), in its font.
gdi::HFONT uiFont() { return widgets::lookFont(); }

void drawButton(gdi::HDC dc, const Rect& r, std::string_view caption, bool isDefault) {
    const widgets::Look look = widgets::look();
    gdi::fillSolid(dc, r, look.face);
    // The default button is framed twice in the selection colour, the others once in the shadow.
    gdi::frameRect(dc, r, isDefault ? look.selection : look.shadow);
    if (isDefault) gdi::frameRect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, look.selection);
    Rect t = r;
    gdi::selectObject(dc, uiFont());
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, look.text);
    gdi::drawText(dc, caption, t, 0x25);
}

struct BoxState {
    std::string text, caption;
    std::vector<std::pair<std::string, int>> buttons;
    size_t current = 0;
    int result = 0;
    int cancelResult = 0;
    std::vector<Rect> buttonRects;
};

void paintBox(HWND w, BoxState& s) {
    const widgets::Look look = widgets::look();
    gdi::HDC dc = backingDC(w);
    Rect all = clientRect(w);
    gdi::fillSolid(dc, all, look.face);
    gdi::frameRect(dc, all, look.shadow);
    gdi::selectObject(dc, uiFont());
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    Rect title{0, 0, all.right, 20};
    gdi::fillSolid(dc, title, look.selection);
    gdi::setTextColor(dc, look.selectionText);
    Rect tt{6, 0, all.right, 20};
    gdi::drawText(dc, s.caption, tt, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
    gdi::setTextColor(dc, look.text);
    Rect body{16, 30, all.right - 16, all.bottom - 40};
    gdi::drawText(dc, s.text, body, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
    for (size_t i = 0; i < s.buttons.size(); ++i) drawButton(dc, s.buttonRects[i], s.buttons[i].first, i == s.current);
}

intptr_t boxProc(BoxState& s, HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    switch (msg) {
        case WM_PAINT: paintBox(w, s); return defaultProc(w, msg, wp, lp);
        case WM_KEYDOWN:
            if (wp == VK_RETURN || wp == VK_SPACE) s.result = s.buttons[s.current].second;
            else if (wp == VK_ESCAPE && s.cancelResult) s.result = s.cancelResult;
            else if (wp == VK_RIGHT || wp == VK_TAB) s.current = (s.current + 1) % s.buttons.size();
            else if (wp == VK_LEFT) s.current = (s.current + s.buttons.size() - 1) % s.buttons.size();
            invalidateRect(w);
            return 0;
        case WM_LBUTTONUP: {
            Point p = pointFromParam(lp);
            for (size_t i = 0; i < s.buttonRects.size(); ++i) {
                const Rect& r = s.buttonRects[i];
                if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) s.result = s.buttons[i].second;
            }
            return 0;
        }
        case WM_CLOSE: s.result = s.cancelResult ? s.cancelResult : s.buttons[s.current].second; return 0;
        default: return defaultProc(w, msg, wp, lp);
    }
}

// The answer of a box that quit closed: Cancel where the box has it, else No, else OK.
int cancelledAnswer(const BoxState& s) {
    if (s.cancelResult) return s.cancelResult;
    for (const auto& b : s.buttons)
        if (b.second == IDNO) return IDNO;
    return s.buttons.back().second;
}

int drawnMessageBox(HWND owner, BoxState& s) {
    gdi::HDC probe = gdi::createCompatibleDC();
    gdi::selectObject(probe, uiFont());
    Rect measure{0, 0, 400, 0};
    gdi::drawText(probe, s.text, measure, gdi::DT_WORDBREAK | gdi::DT_CALCRECT | gdi::DT_NOPREFIX);
    gdi::deleteDC(probe);
    int32_t bw = 75, bh = 23, gap = 8;
    int32_t buttonsW = static_cast<int32_t>(s.buttons.size()) * (bw + gap) - gap;
    int32_t width = std::max({measure.width() + 32, buttonsW + 32, 200});
    int32_t height = 30 + measure.height() + 16 + bh + 14;
    gdi::Size scr = screenSize();
    Rect r{(scr.cx - width) / 2, (scr.cy - height) / 2, 0, 0};
    if (HWND top = topLevelOf(owner)) {
        Rect o = windowRect(top);
        r.left = o.left + (o.width() - width) / 2;
        r.top = o.top + (o.height() - height) / 2;
    }
    r.right = r.left + width;
    r.bottom = r.top + height;
    int32_t x = (width - buttonsW) / 2;
    for (size_t i = 0; i < s.buttons.size(); ++i) s.buttonRects.push_back({x + static_cast<int32_t>(i) * (bw + gap), height - bh - 12, 0, 0});
    for (auto& b : s.buttonRects) {
        b.right = b.left + bw;
        b.bottom = b.top + bh;
    }
    CreateParams p;
    p.rect = r;
    p.owner = owner;
    p.style = WS_POPUP | WS_VISIBLE;
    p.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    p.caption = s.caption;
    p.className = "#32770";
    p.proc = [&s](HWND w, uint32_t m, intptr_t wp, intptr_t lp) { return boxProc(s, w, m, wp, lp); };
    HWND w = createWindow(p);
    if (!w) return s.buttons[s.current].second;
    HWND oldFocus = setFocus(w);
    const bool answered = runModalWindow(w, [&] { return s.result != 0 || !isWindow(w); });
    if (!s.result) s.result = !answered ? cancelledAnswer(s) : s.cancelResult ? s.cancelResult : s.buttons[s.current].second;
    destroyWindow(w);
    if (isWindow(oldFocus)) setFocus(oldFocus);
    return s.result;
}

// ---- the choice dialog ----

namespace choice {
constexpr int32_t kMargin = 10, kWidth = 380, kButtonWidth = 80, kButtonHeight = 24, kGap = 8;
}

int drawnChoiceDialog(HWND owner, const widgets::ChoiceQuestion& q) {
    namespace wg = widgets;
    const int count = static_cast<int>(q.choices.size());
    // The list's height follows its items (measured by a list made for the purpose).
    CreateParams p;
    p.owner = owner;
    p.style = WS_POPUP | WS_CAPTION;
    p.exStyle = WS_EX_TOOLWINDOW;
    p.caption = q.title;
    p.className = "YxChoice";
    p.rect = {0, 0, choice::kWidth, 200};
    int result = -1;
    bool done = false;
    HWND list = 0;
    p.proc = [&](HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == WM_COMMAND) {
            const int id = static_cast<int>(wp & 0xFFFF), note = static_cast<int>((wp >> 16) & 0xFFFF);
            if (id == wg::kChoiceOk && note == wg::BN_CLICKED) {
                result = wg::curSel(list);
                done = true;
            } else if (id == wg::kChoiceCancel) {
                done = true;
            } else if (id == wg::kChoiceList && note == wg::LBN_DBLCLK && wg::curSel(list) >= 0) {
                result = wg::curSel(list);
                done = true;
            }
            return 0;
        }
        if (msg == WM_CLOSE) {
            done = true;
            return 0;
        }
        return defaultProc(w, msg, wp, lp);
    };
    const HWND w = createWindow(p);
    if (!w) return -1;
    setBackColor(w, wg::look().face);
    list = wg::createListBox(w, wg::kChoiceList, {choice::kMargin, choice::kMargin, choice::kWidth - choice::kMargin, choice::kMargin + 40});
    for (const std::string& c : q.choices) wg::addItem(list, c);
    const int32_t rowHeight = wg::itemRect(list, 0).height();
    const int32_t listBottom = choice::kMargin + std::max(rowHeight, 16) * count + 4;
    moveWindow(list, choice::kMargin, choice::kMargin, choice::kWidth - 2 * choice::kMargin, listBottom - choice::kMargin);
    const int32_t buttonsTop = listBottom + choice::kMargin;
    const int32_t height = buttonsTop + choice::kButtonHeight + choice::kMargin;
    const int32_t cancelLeft = choice::kWidth - choice::kMargin - choice::kButtonWidth;
    const int32_t okLeft = cancelLeft - choice::kGap - choice::kButtonWidth;
    wg::createButton(w, wg::kChoiceOk, {okLeft, buttonsTop, okLeft + choice::kButtonWidth, buttonsTop + choice::kButtonHeight}, "OK", true);
    wg::createButton(w, wg::kChoiceCancel,
                     {cancelLeft, buttonsTop, cancelLeft + choice::kButtonWidth, buttonsTop + choice::kButtonHeight}, "Cancel");
    wg::setCurSel(list, std::clamp(q.preselected, 0, count - 1));
    // Centred on the owner's window, else on the screen.
    const gdi::Size screen = screenSize();
    Rect around{0, 0, screen.cx, screen.cy};
    if (HWND top = topLevelOf(owner); top && isVisible(top)) around = windowRect(top);
    setWindowPos(w, HWND_TOP, around.left + (around.width() - choice::kWidth) / 2, around.top + (around.height() - height) / 2,
                 choice::kWidth, height, SWP_NOACTIVATE);
    showWindow(w, SW_SHOW);
    setForegroundWindow(w);
    const HWND oldFocus = setFocus(list);
    runModalWindow(w, [&] { return done || !isWindow(w); });
    if (!done) result = -1;  // quit ended it
    destroyWindow(w);
    if (isWindow(oldFocus)) setFocus(oldFocus);
    return result;
}

// The height of one menu item in pixels.
constexpr int32_t kMenuItemHeight = 20;

// How far the pointer moves, with the button that opened the menu still held, before a
// release chooses: a click opens the menu and leaves it open, a press dragged onto an item
// and released there chooses it.
constexpr int32_t kMenuDragSlop = 3;
// A second press this soon after the opening click, where that click was, is the rest of a
// double click on the button. A real window reports it as a plain press: the menu window
// that opened under the pointer is not the window the first click went to.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);

struct MenuState {
    std::vector<MenuItem> items;
    MenuStyle style;
    gdi::HFONT font = 0;
    int hot = -1;
    int result = -2;  // -2 running, -1 cancelled
    int32_t itemH = kMenuItemHeight;
    // The press that opened the menu is still going on: its release does not choose unless
    // the pointer was dragged away first.
    bool openingPress = false;
    // The click that opened the menu has ended and nothing came since: a double click's second
    // press (on the button that opened the menu) then leaves the menu as that click did.
    bool openingClickEnded = false;
    std::chrono::steady_clock::time_point openingClickEndedAt;
    Point openedAt;  // screen
    // A press outside closed the menu: it and the rest of its gesture go back to the input
    // queue once the menu is gone, for the window under the pointer.
    bool handingBack = false;
    std::vector<InputEvent> handedBack;
    uint32_t number = 0;  // the menu's number (countMenuShown)
};

bool mouseMessage(uint32_t msg) {
    return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP;
}

void keepForHandBack(MenuState& s) {
    const InputEvent* e = routedMouseEvent();
    if (!e) return;
    s.handedBack.push_back(*e);
    if (s.handedBack.size() == 1) s.handedBack.front().handedBackFrom = s.number;
}

bool selectable(const MenuState& s, int i) { return i >= 0 && i < static_cast<int>(s.items.size()) && s.items[static_cast<size_t>(i)].caption != "-" && s.items[static_cast<size_t>(i)].enabled; }

intptr_t menuProc(MenuState& s, HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    Rect all = clientRect(w);
    // Chosen or cancelled: input queued behind the deciding click or key changes nothing,
    // except the rest of a press outside, which goes on with that press.
    if (s.result != -2 && msg != WM_PAINT) {
        if (s.handingBack && mouseMessage(msg)) keepForHandBack(s);
        return defaultProc(w, msg, wp, lp);
    }
    const int32_t titleH = s.style.title.empty() ? 0 : s.itemH + 4;
    auto itemAt = [&](Point p) {
        if (p.x < 0 || p.y < 0 || p.x >= all.right || p.y >= all.bottom) return -3;  // outside
        if (p.y < 2 + titleH) return -4;  // the heading
        return static_cast<int>((p.y - 2 - titleH) / s.itemH);
    };
    switch (msg) {
        case WM_PAINT: {
            gdi::HDC dc = backingDC(w);
            gdi::fillSolid(dc, all, s.style.fill);
            gdi::frameRect(dc, all, s.style.border);
            gdi::HGDIOBJ oldFont = gdi::selectObject(dc, s.font);
            gdi::setBkMode(dc, gdi::TRANSPARENT);
            if (titleH > 0) {
                gdi::setTextColor(dc, s.style.text);
                Rect t{6, 2, all.right - 6, 2 + s.itemH};
                gdi::drawText(dc, s.style.title, t, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
                gdi::fillSolid(dc, {4, 2 + s.itemH + 1, all.right - 4, 2 + s.itemH + 2}, s.style.border);
            }
            for (size_t i = 0; i < s.items.size(); ++i) {
                Rect r{2, 2 + titleH + static_cast<int32_t>(i) * s.itemH, all.right - 2,
                       2 + titleH + static_cast<int32_t>(i + 1) * s.itemH};
                const MenuItem& it = s.items[i];
                if (it.caption == "-") {
                    gdi::fillSolid(dc, {r.left + 2, r.top + s.itemH / 2, r.right - 2, r.top + s.itemH / 2 + 1}, gdi::rgb(128, 128, 128));
                    continue;
                }
                bool hot = static_cast<int>(i) == s.hot;
                if (hot) gdi::fillSolid(dc, r, s.style.highlight);
                gdi::setTextColor(dc, !it.enabled ? gdi::rgb(128, 128, 128) : hot ? s.style.highlightText : s.style.text);
                if (it.checked) {
                    Rect c{r.left, r.top, r.left + 18, r.bottom};
                    gdi::drawText(dc, "\xD7", c, 0x25);
                }
                Rect t{r.left + 20, r.top, r.right, r.bottom};
                gdi::drawText(dc, it.caption, t, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
                if (!it.children.empty()) {
                    // An item that opens a submenu shows a mark at its right end.
                    Rect m{r.right - 16, r.top, r.right, r.bottom};
                    gdi::drawText(dc, "\xBB", m, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
                }
            }
            gdi::selectObject(dc, oldFont);
            return defaultProc(w, msg, wp, lp);
        }
        case WM_MOUSEMOVE: {
            const Point p = pointFromParam(lp);
            if (s.openingPress) {
                const Point at = clientToScreen(w, p);
                if (std::abs(at.x - s.openedAt.x) > kMenuDragSlop || std::abs(at.y - s.openedAt.y) > kMenuDragSlop)
                    s.openingPress = false;  // dragged: the release chooses
            }
            int i = itemAt(p);
            int hot = selectable(s, i) ? i : -1;
            if (hot != s.hot) {
                s.hot = hot;
                invalidateRect(w);
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (s.openingPress) {
                // The release of the click that opened the menu: it stays open.
                s.openingPress = false;
                s.openingClickEnded = true;
                s.openingClickEndedAt = std::chrono::steady_clock::now();
                return 0;
            }
            s.openingClickEnded = false;
            int i = itemAt(pointFromParam(lp));
            if (i == -3) s.result = -1;
            else if (selectable(s, i)) s.result = i;
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: {
            const Point at = clientToScreen(w, pointFromParam(lp));
            const bool samePlace = std::abs(at.x - s.openedAt.x) <= kMenuDragSlop && std::abs(at.y - s.openedAt.y) <= kMenuDragSlop;
            const bool soon = std::chrono::steady_clock::now() - s.openingClickEndedAt <= kDoubleClickTime;
            const bool secondOfOpening =
                s.openingClickEnded && (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || (samePlace && soon));
            s.openingClickEnded = false;
            if (secondOfOpening) {
                // Taken as the opening click again: its release neither chooses nor closes.
                s.openingPress = true;
                s.openedAt = at;
                return 0;
            }
            s.openingPress = false;
            if (itemAt(pointFromParam(lp)) == -3) {
                s.result = -1;
                s.handingBack = true;
                keepForHandBack(s);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            int n = static_cast<int>(s.items.size());
            if (wp == VK_ESCAPE) s.result = -1;
            else if (wp == VK_RETURN && s.hot >= 0) s.result = s.hot;
            else if (wp == VK_DOWN || wp == VK_UP) {
                int step = wp == VK_DOWN ? 1 : n - 1;
                for (int k = 0, i = s.hot; k < n; ++k) {
                    i = ((i < 0 ? (step == 1 ? -1 : 0) : i) + step) % n;
                    if (selectable(s, i)) {
                        s.hot = i;
                        break;
                    }
                }
                invalidateRect(w);
            }
            return 0;
        }
        default: return defaultProc(w, msg, wp, lp);
    }
}

// The menu's rectangle on the screen goes to *placed when given.
int drawnMenu(HWND owner, const std::vector<MenuItem>& items, Point at, const MenuStyle& style, Rect* placed = nullptr) {
    MenuState s;
    s.items = items;
    s.style = style;
    s.number = countMenuShown();
    // Opened from a press's handler: that press's release is not a choice.
    s.openingPress = (routedMouseButtons() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    s.openedAt = routedMousePoint();
    s.font = gdi::createPointFont(style.fontPoints, style.bold ? gdi::FW_BOLD : gdi::FW_NORMAL, false, style.fontFace);
    if (style.startOnChecked)
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].checked && selectable(s, static_cast<int>(i))) s.hot = static_cast<int>(i);
    gdi::HDC probe = gdi::createCompatibleDC();
    gdi::selectObject(probe, s.font);
    int32_t w = 80;
    std::vector<std::string> texts;
    for (const auto& it : items) texts.push_back(it.caption);
    if (!style.title.empty()) texts.push_back(style.title);
    for (const std::string& text : texts) {
        Rect m{0, 0, 0, 0};
        gdi::drawText(probe, text, m, 0x420);
        w = std::max(w, m.width() + 40);
    }
    gdi::deleteDC(probe);
    const int32_t titleH = style.title.empty() ? 0 : s.itemH + 4;
    CreateParams p;
    p.rect = {at.x, at.y, at.x + w, at.y + 4 + titleH + s.itemH * static_cast<int32_t>(items.size())};
    if (placed) *placed = p.rect;
    p.owner = owner;
    p.style = WS_POPUP | WS_VISIBLE;
    p.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    p.className = "#32768";
    p.proc = [&s](HWND h, uint32_t m, intptr_t wp, intptr_t lp) { return menuProc(s, h, m, wp, lp); };
    HWND h = createWindow(p);
    if (!h) {
        gdi::deleteObject(s.font);
        return -1;
    }
    HWND oldFocus = setFocus(h);
    HWND oldCapture = setCapture(h);
    runModal([&] { return s.result != -2 || !isWindow(h); });
    releaseCapture();
    // The capture goes back only while the press that held it still holds a button: a menu
    // chosen by a later click would otherwise leave the capture with the window it was
    // opened from, and the first clicks in a dialog the choice opens would go there.
    if (isWindow(oldCapture) && !s.handingBack && (routedMouseButtons() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0)
        setCapture(oldCapture);
    destroyWindow(h);
    gdi::deleteObject(s.font);
    if (isWindow(oldFocus)) setFocus(oldFocus);
    requeueInput(std::move(s.handedBack));
    return s.result < 0 ? -1 : s.result;
}

}  // namespace

void resetDialogs() {
    std::lock_guard<std::mutex> g(script().m);
    script().boxAnswers.clear();
    script().menuAnswers.clear();
    script().boxes.clear();
    script().menus.clear();
    script().menuStyles.clear();
    script().choiceAnswers.clear();
    script().choices.clear();
    script().drawn = false;
}

}  // namespace detail

using namespace detail;

int messageBox(HWND owner, std::string_view text, std::string_view caption, uint32_t type) {
    BoxState s;
    s.text = std::string(text);
    s.caption = std::string(caption);
    switch (type & 0xF) {
        case MB_OKCANCEL: s.buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}}; s.cancelResult = IDCANCEL; break;
        case MB_YESNOCANCEL: s.buttons = {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}}; s.cancelResult = IDCANCEL; break;
        case MB_YESNO: s.buttons = {{"&Yes", IDYES}, {"&No", IDNO}}; break;
        case MB_RETRYCANCEL: s.buttons = {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}}; s.cancelResult = IDCANCEL; break;
        default: s.buttons = {{"OK", IDOK}}; s.cancelResult = IDOK; break;
    }
    size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    s.current = std::min(def, s.buttons.size() - 1);
    if (quitRequested()) return cancelledAnswer(s);
    if (isHeadless()) {
        std::unique_lock<std::mutex> g(script().m);
        if (!script().boxAnswers.empty() || !script().drawn) {
            int r = s.buttons[s.current].second;
            if (!script().boxAnswers.empty()) {
                r = script().boxAnswers.front();
                script().boxAnswers.pop_front();
            }
            script().boxes.push_back({s.text, s.caption, type, r});
            return r;
        }
    }
    int r = drawnMessageBox(owner, s);
    if (isHeadless()) {
        std::lock_guard<std::mutex> g(script().m);
        script().boxes.push_back({s.text, s.caption, type, r});
    }
    return r;
}

// A submenu item's child chosen: valid only for an item with children, and only then.
int checkedChoice(const std::vector<MenuItem>& items, int r, int c, int* child) {
    if (child) *child = -1;
    if (r < 0 || r >= static_cast<int>(items.size())) return -1;
    const std::vector<MenuItem>& sub = items[static_cast<size_t>(r)].children;
    if (sub.empty()) return r;
    if (c < 0 || c >= static_cast<int>(sub.size()) || sub[static_cast<size_t>(c)].caption == "-") return -1;
    if (child) *child = c;
    return r;
}

int popupMenu(HWND owner, const std::vector<MenuItem>& items, Point screen, const MenuStyle& style, int* child) {
    if (child) *child = -1;
    if (items.empty() || quitRequested()) return -1;
    if (isHeadless()) {
        std::unique_lock<std::mutex> g(script().m);
        script().menus.push_back(items);
        script().menuStyles.push_back(style);
        if (!script().menuAnswers.empty() || !script().drawn) {
            std::pair<int, int> r{-1, -1};
            if (!script().menuAnswers.empty()) {
                r = script().menuAnswers.front();
                script().menuAnswers.pop_front();
            }
            return checkedChoice(items, r.first, r.second, child);
        }
    }
    Rect placed;
    const int r = drawnMenu(owner, items, screen, style, &placed);
    if (r < 0 || items[static_cast<size_t>(r)].children.empty()) return r;
    // The submenu opens at the menu's right edge, level with the chosen item.
    const int c = drawnMenu(owner, items[static_cast<size_t>(r)].children,
                            {placed.right, placed.top + 2 + kMenuItemHeight * r}, style);
    return checkedChoice(items, r, c, child);
}

namespace widgets {
int askChoice(HWND owner, const ChoiceQuestion& question) {
    if (question.choices.empty() || quitRequested() || !initialized()) return -1;
    const int count = static_cast<int>(question.choices.size());
    headless::ShownChoice shown{question.title, question.choices, std::clamp(question.preselected, 0, count - 1), -1};
    if (isHeadless()) {
        std::unique_lock<std::mutex> g(script().m);
        if (!script().choiceAnswers.empty() || !script().drawn) {
            if (!script().choiceAnswers.empty()) {
                const int r = script().choiceAnswers.front();
                script().choiceAnswers.pop_front();
                shown.result = r >= 0 && r < count ? r : -1;
            }
            script().choices.push_back(shown);
            return shown.result;
        }
    }
    shown.result = drawnChoiceDialog(owner, question);
    if (isHeadless()) {
        std::lock_guard<std::mutex> g(script().m);
        script().choices.push_back(shown);
    }
    return shown.result;
}
}  // namespace widgets

namespace headless {
void answerChoice(int index) {
    std::lock_guard<std::mutex> g(script().m);
    script().choiceAnswers.push_back(index);
}
std::vector<ShownChoice> shownChoices() {
    std::lock_guard<std::mutex> g(script().m);
    return script().choices;
}
void answerMessageBox(int result) {
    std::lock_guard<std::mutex> g(script().m);
    script().boxAnswers.push_back(result);
}
void answerMenu(int index, int child) {
    std::lock_guard<std::mutex> g(script().m);
    script().menuAnswers.emplace_back(index, child);
}
std::vector<ShownBox> shownMessageBoxes() {
    std::lock_guard<std::mutex> g(script().m);
    return script().boxes;
}
std::vector<std::vector<MenuItem>> shownMenus() {
    std::lock_guard<std::mutex> g(script().m);
    return script().menus;
}
std::vector<MenuStyle> shownMenuStyles() {
    std::lock_guard<std::mutex> g(script().m);
    return script().menuStyles;
}
void clearRecords() {
    std::lock_guard<std::mutex> g(script().m);
    script().boxes.clear();
    script().menus.clear();
    script().menuStyles.clear();
    script().choices.clear();
}
void setDrawnDialogs(bool on) {
    std::lock_guard<std::mutex> g(script().m);
    script().drawn = on;
}
}  // namespace headless

}  // namespace yx::gui
