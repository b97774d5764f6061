// The scene window: its messages, the quick tip, the window registry with the
// pointer-following move, key reporting, and the window hooks of the module library.
#include <algorithm>
#include <cmath>

#include "modules/scenes/scene_module.h"
#include "platform/kit/number_text.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/kit/variant.h"

namespace yx::scenes {

namespace {
// A Windows colour number: decimal digits, or hexadecimal ones after "&H". False when the
// text is no such number.
bool colourNumber(const std::string& text, gdi::ColorRef& out) {
    // Works on a copy so that the "&H" prefix and one trailing "&" can be stripped. For example,
    // "&H1A&" becomes "1A" in base 16, which gives 26.
    std::string t = text;
    int base = 10;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        t.erase(0, 2);
        if (!t.empty() && t.back() == '&') t.pop_back();
        base = 16;
    }
    if (t.empty() || t.size() > 10) return false;
    uint64_t v = 0;
    for (char c : t) {
        // A sign, a space or a letter outside the base turns into -1. Decimal text also takes no
        // letters at all, so "12a" fails.
        int d = (c >= '0' && c <= '9') ? c - '0'
                : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
        if (d < 0) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (v > 0xFFFFFFFFu) return false;
    // Only the low three bytes are kept. For example, 0x01123456 is stored as 0x123456.
    out = static_cast<gdi::ColorRef>(v) & 0xFFFFFF;
    return true;
}
}  // namespace

// ---- the window ----

SceneWindow::~SceneWindow() { unload(); }

// Calling load again returns the same handle without creating a second window.
HWND SceneWindow::load() {
    if (hwnd_) return hwnd_;
    gui::CreateParams p;
    p.style = gui::WS_POPUP;  // hidden, no border, caption or control box
    p.exStyle = gui::WS_EX_TOOLWINDOW;
    p.className = "YxFrame";
    // The procedure holds only a weak pointer, so it does not keep the object alive. Once the
    // object is gone, or if it was never owned by a shared_ptr, every message goes to the default
    // procedure.
    std::weak_ptr<SceneWindow> self = weak_from_this();
    p.proc = [self](HWND h, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        // The window stays alive while it handles a message, even when the host ends the
        // scene from inside a handler.
        if (auto w = self.lock()) return w->handle(msg, wp, lp);
        return gui::defaultProc(h, msg, wp, lp);
    };
    hwnd_ = gui::createWindow(p);
    // When creation fails, no tip is created and the module never registers the window.
    if (!hwnd_) return 0;
    gui::setPersistent(hwnd_, true);
    gui::CreateParams tip;
    tip.parent = hwnd_;
    tip.style = gui::WS_CHILD;  // hidden at start
    tip.className = "HelpPic";
    helpPic_ = gui::createWindow(tip);
    gui::setPersistent(helpPic_, true);
    // Registering gives the window a move entry. FensterZiehen ignores windows that have no entry.
    module_.FensterAnmelden(hwnd_);
    return hwnd_;
}

// Unloading unregisters the move state and gives up any mouse capture this window still holds. The
// handles are cleared first, so a second call, including the one from the destructor, does
// nothing.
void SceneWindow::unload() {
    if (!hwnd_) return;
    HWND h = hwnd_;
    module_.FensterAbmelden(h);
    hwnd_ = 0;
    helpPic_ = 0;
    if (gui::getCapture() == h) gui::releaseCapture();
    gui::destroyWindow(h);
}

intptr_t SceneWindow::handle(uint32_t msg, intptr_t wp, intptr_t lp) {
    const HWND h = hwnd_;
    // The button value keeps only the three button bits of wp. The shift value builds 1 for Shift,
    // 2 for Ctrl and 4 for a held Alt key, so Ctrl+Alt gives 6.
    auto button = [&] { return static_cast<int>(wp & (gui::MK_LBUTTON | gui::MK_RBUTTON | gui::MK_MBUTTON)); };
    auto shift = [&] {
        return ((wp & gui::MK_SHIFT) ? 1 : 0) | ((wp & gui::MK_CONTROL) ? 2 : 0) | (gui::isKeyDown(gui::VK_MENU) ? 4 : 0);
    };
    switch (msg) {
        case gui::WM_LBUTTONDOWN:
        case gui::WM_RBUTTONDOWN: {
            gui::Point p = gui::pointFromParam(lp);
            gui::setCapture(h);  // a release outside the window still arrives here
            module_.ElementMouseDown(*this, button(), shift(), static_cast<float>(p.x), static_cast<float>(p.y));
            return 0;
        }
        case gui::WM_MOUSEMOVE: {
            gui::Point p = gui::pointFromParam(lp);
            // A cursor the module set for the window is reset to the arrow on the first move, but
            // only if it is still the current cursor. It is then forgotten, so later moves skip
            // this step.
            if (module_.windowPointer != 0) {
                if (gui::currentCursor() == module_.windowPointer) gui::setCursor(gui::loadCursor(gui::IDC_ARROW));
                module_.windowPointer = 0;
            }
            module_.ElementMouseMove(*this, button(), shift(), static_cast<float>(p.x), static_cast<float>(p.y));
            return 0;
        }
        case gui::WM_LBUTTONUP:
        case gui::WM_RBUTTONUP: {
            gui::Point p = gui::pointFromParam(lp);
            if (gui::getCapture() == h) gui::releaseCapture();
            module_.ElementMouseUp(*this, button(), shift(), static_cast<float>(p.x), static_cast<float>(p.y));
            return 0;
        }
        // The key code and the low three bits of lp go to reportKey.
        case gui::WM_KEYDOWN: module_.reportKey(static_cast<Long>(wp), static_cast<Long>(lp & 7)); return 0;
        case gui::WM_CLOSE: return 0;  // the scene ends through the module, never by itself
        default: return gui::defaultProc(h, msg, wp, lp);
    }
}

// colourNumber writes its output only on success, so text that is not a colour number leaves the
// current colour unchanged.
void SceneWindow::SetQuicktipBackColor(const std::string& colour) { (void)colourNumber(colour, tipBackColor); }
void SceneWindow::SetQuicktipForeColor(const std::string& colour) { (void)colourNumber(colour, tipForeColor); }

void SceneWindow::ShowQuicktip(Long elementIndex) {
    SceneModule& m = module_;
    if (!hwnd_) return;
    // A tip shows only when the screen pointer is 0 or 99, no button is held and tips are switched
    // on.
    if ((m.screenPointer != 0 && m.screenPointer != 99) || m.MausGedrueckt || !m.ctx_.QuicktipsAn) return;
    // The scene size comes from the shown scene's entry only when its index is above 0 and inside
    // Szenen. Otherwise the size is taken from 0.
    const Long sceneW = m.convertedSize(m.shownScene > 0 && static_cast<std::size_t>(m.shownScene) < m.store().Szenen.size()
                                           ? m.store().Szenen[static_cast<std::size_t>(m.shownScene)].width
                                           : 0);
    const Long sceneH = m.convertedSize(m.shownScene > 0 && static_cast<std::size_t>(m.shownScene) < m.store().Szenen.size()
                                           ? m.store().Szenen[static_cast<std::size_t>(m.shownScene)].height
                                           : 0);
    const SkinElement* e = m.element(elementIndex);
    if (!e) return;
    std::string text;
    // The quicktip field is first tried as a key into Texte. If no text is found there, or the
    // text found is empty, the field itself is shown.
    if (const std::string* t = m.store().Texte.item(e->quicktip)) text = *t;
    if (text.empty()) text = e->quicktip;
    if (text.empty()) return;

    // The measuring label: the text's size in the tip's font.
    gdi::HFONT font = gdi::createPointFont(static_cast<double>(tipFontSize), tipBold ? gdi::FW_BOLD : gdi::FW_NORMAL,
                                           false, tipFont);
    gdi::HDC measure = gdi::createCompatibleDC(0);
    gdi::selectObject(measure, font);
    gdi::Rect r{0, 0, 0, 0};
    gdi::drawText(measure, text, r, gdi::DT_CALCRECT | gdi::DT_NOPREFIX);
    gdi::deleteDC(measure);
    // The tip is 8 pixels wider and 2 pixels taller than the measured text, so a 60 by 13 text
    // gives a 68 by 15 tip.
    const Long tipW = r.width() + 8, tipH = r.height() + 2;

    // Placement, in the order the rules give.
    Long top = kit::saturatingCast<Long>(kit::vbRound(m.LetzteMausY - tipH - 225.0 / gui::kTwipsPerPixel));
    if (top < 2) top = 2;
    if (tipH + 4 >= m.LetzteMausY) top = kit::saturatingCast<Long>(kit::vbRound(m.LetzteMausY + 28));
    if (top > sceneH - tipH - 9) top = sceneH - tipH - 9;
    // The tip is centred on the pointer and then pulled inside the scene. With sceneW 300, tipW 68
    // and mouse X 290, left is 256. That overflows, so it becomes 228, and the last clamp lowers
    // it to 223.
    Long left = kit::saturatingCast<Long>(kit::vbRound(m.LetzteMausX - static_cast<double>(tipW / 2)));
    if (left + tipW > sceneW) left = sceneW - tipW - 4;
    if (left < 2) left = 2;
    if (left > sceneW - tipW - 9) left = sceneW - tipW - 9;
    gui::moveWindow(helpPic_, left, top, tipW, tipH, false);

    gdi::HDC dc = gui::backingDC(helpPic_);
    gdi::fillSolid(dc, {0, 0, tipW, tipH}, tipBackColor);
    // The previous object is put back before the font is deleted, because a font must not be
    // deleted while it is still selected into a device context.
    gdi::HGDIOBJ old = gdi::selectObject(dc, font);
    gdi::setTextColor(dc, tipForeColor);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::Rect box{0, 0, tipW, tipH};
    gdi::drawText(dc, text, box, gdi::DT_CENTER | gdi::DT_NOPREFIX);
    if (old) gdi::selectObject(dc, old);
    gdi::deleteObject(font);
    gui::invalidateRect(helpPic_);
    gui::showWindow(helpPic_, gui::SW_SHOW);
    // Raising the tip to the top of the z-order puts it above its sibling windows without moving
    // or resizing it.
    gui::setWindowPos(helpPic_, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOSIZE | gui::SWP_NOMOVE);
    gui::updateWindow(hwnd_);
    m.QuicktipSichtbar = true;
}

// This also works when the window is not loaded; in that case it only clears the visible flag.
void SceneWindow::HideQuickTip() {
    if (helpPic_) gui::showWindow(helpPic_, gui::SW_HIDE);
    if (hwnd_) gui::updateWindow(hwnd_);
    module_.QuicktipSichtbar = false;
}

// ---- window registry and move ----

void SceneModule::FensterAnmelden(HWND hwnd) { moves_.try_emplace(hwnd); }

void SceneModule::FensterAbmelden(HWND hwnd) { moves_.erase(hwnd); }

bool SceneModule::windowMoving(HWND hwnd) const {
    auto it = moves_.find(hwnd);
    return it != moves_.end() && it->second.moving;
}

// Using operator[] creates an entry even for a window that was never registered. The grab point
// from the first call stays for as long as hasGrab remains set.
void SceneModule::BewegeFenster(HWND hwnd, float x, float y) {
    MoveState& s = moves_[hwnd];
    if (!s.hasGrab) {  // a second press keeps the first grab point
        s.hasGrab = true;
        s.grabX = x;
        s.grabY = y;
    }
    s.moving = true;
}

// The window moves by the rounded offset of the pointer from the grab point. With grab 10,10 and
// pointer 25,8, it moves by 15,-2. An offset of zero does nothing.
void SceneModule::FensterZiehen(HWND hwnd, float x, float y) {
    auto it = moves_.find(hwnd);
    if (it == moves_.end() || !it->second.moving) return;
    const Long dx = kit::saturatingCast<Long>(kit::vbRound(x - it->second.grabX));
    const Long dy = kit::saturatingCast<Long>(kit::vbRound(y - it->second.grabY));
    if (dx == 0 && dy == 0) return;
    // windowRect is in screen coordinates. It is converted only when the window has a parent, for
    // example after attachSceneWindow.
    gui::Rect r = gui::windowRect(hwnd);
    gui::Point at{r.left, r.top};
    // The window is placed in its parent's client coordinates.
    if (HWND parent = gui::getParent(hwnd)) at = gui::screenToClient(parent, at);
    gui::setWindowPos(hwnd, 0, at.x + dx, at.y + dy, 0, 0, gui::SWP_NOSIZE | gui::SWP_NOZORDER);
}

void SceneModule::reportKey(Long keyCode, Long shift) {
    // The event carries the key code and the shift value as text. Key 115 with shift 4 also asks
    // for the scene to close.
    std::string b = "YaxoKeyCode", v1 = kit::cstr(keyCode), v2 = kit::cstr(shift);
    module::raiseEvent(ctx_, b, v1, v2);
    if (keyCode == 115 && shift == 4) ctx_.SchliessenAngefordert = true;
    LetzteEingabeZeit = now();
}

// ---- window hooks ----

void SceneModule::closeLeftoverWindows(ModuleContext&) {
    closeSpecialWindows();
    // The scene window is there only while a scene is shown.
    if (AktuelleForm) AktuelleForm->unload();
    // The form listed under the title of SkinApp[1] is unloaded too, if it and its window object
    // exist.
    if (const auto* form = FensterListe.item(store().SkinApp[1].title))
        if (*form && (*form)->AForm) (*form)->AForm->unload();
}

void SceneModule::attachSceneWindow(ModuleContext&, Long hwnd) {
    const auto* form = FensterListe.item(store().SkinApp[1].title);
    // The form must exist and be loaded before it is placed inside hwnd.
    if (!form || !*form || !(*form)->AForm || !(*form)->AForm->loaded()) return;
    HWND w = (*form)->AForm->hwnd();
    gui::setWindowPos(w, 0, 0, 0, 0, 0, gui::SWP_NOSIZE | gui::SWP_NOZORDER);
    // The popup style is swapped for the child style before the window is reparented, and it is
    // moved to 0,0 of its new parent.
    gui::setStyle(w, (gui::getStyle(w) & ~gui::WS_POPUP) | gui::WS_CHILD);
    gui::setParent(w, hwnd);
    gui::updateWindow(hwnd);
}

void SceneModule::showCurrentForm(ModuleContext&) {
    if (AktuelleForm && AktuelleForm->loaded()) {
        gui::showWindow(AktuelleForm->hwnd(), gui::SW_SHOW);
        gui::refresh(AktuelleForm->hwnd());
    }
}

void SceneModule::focusElementWindow(ModuleContext&, const std::string& name) {
    const SkinElement* e = nullptr;
    // The name leads to an element index through ButtonCollection, and then to SpezialFenster by
    // specialindex. A missing name, an index of 0 or lower, or an index out of range is ignored.
    if (const Long* i = store().ButtonCollection.item(name)) e = element(*i);
    if (!e || e->specialindex <= 0 || static_cast<std::size_t>(e->specialindex) >= SpezialFenster.size()) return;
    if (const auto& w = SpezialFenster[static_cast<std::size_t>(e->specialindex)]; w && w->hwnd()) gui::setFocus(w->hwnd());
}

void SceneModule::minimizeCurrentForm(ModuleContext&) {
    if (AktuelleForm && AktuelleForm->loaded()) gui::showWindow(AktuelleForm->hwnd(), gui::SW_MINIMIZE);
}

// This host overload turns integer coordinates into floats and acts only while the scene window is
// loaded.
void SceneModule::BewegeFenster(ModuleContext&, Long x, Long y) {
    if (AktuelleForm && AktuelleForm->loaded())
        BewegeFenster(AktuelleForm->hwnd(), static_cast<float>(x), static_cast<float>(y));
}

// The stored pointer is what ShowQuicktip checks. 11 shows the wait cursor, 99 removes the cursor,
// and any other value shows the arrow.
void SceneModule::setMousePointer(ModuleContext&, int pointer) {
    screenPointer = pointer;
    switch (pointer) {
        case 11: gui::setCursor(gui::loadCursor(gui::IDC_WAIT)); break;
        case 99: gui::setCursor(0); break;
        default: gui::setCursor(gui::loadCursor(gui::IDC_ARROW)); break;
    }
}

}  // namespace yx::scenes
