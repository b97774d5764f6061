// The text field Yx_TextFeld: a multi-line edit box of the widget kit over its element,
// styled from the element's values.
#include <cmath>

#include "modules/special/special_windows.h"
#include "platform/gui/widgets.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"

namespace yx::special {

namespace w = gui::widgets;

namespace {
// The font size after the screen and skin scalings: size x TPPx / 15, then
// floor(size x F + 18) div 40.
Long scaledFontSize(double size, int twipsPerPixel, Long factor) {
    // The size is brought to the screen first (× twipsPerPixel / 15), then scaled by factor in
    // fortieths, with +18 before the floor and integer division after it; size 14, twipsPerPixel
    // 15 and factor 40 give floor(14 × 40 + 18) = 578, and 578 / 40 = 14.
    size = size * twipsPerPixel / 15.0;
    return kit::saturatingCast<Long>(std::floor(size * factor + 18)) / 40;
}
}  // namespace

void TextField::ensureWindow() {
    // A window that still exists is kept, so init and Start can both call this and the pair is
    // built only once; after close the zeroed handles make it build a new pair.
    if (window_ && gui::isWindow(window_)) return;
    gui::CreateParams p;
    p.style = 0;
    p.rect = {0, 0, 10, 10};
    // The procedure and the edit's hook below capture this, so the field must outlive both
    // windows; mouse moves and key downs are reported whether they reach the host window or the
    // edit.
    p.proc = [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == gui::WM_MOUSEMOVE) {
            const gui::Point pt = gui::pointFromParam(lp);
            owner_.pointerMoved(elementName_, static_cast<float>(pt.x), static_cast<float>(pt.y));
        } else if (m == gui::WM_KEYDOWN) {
            owner_.inputNow();
        }
        return gui::defaultProc(h, m, wp, lp);
    };
    window_ = gui::createWindow(p);
    // The edit starts at a placeholder 10 by 10; Start later sizes it to the whole element.
    edit_ = w::createEdit(window_, 1, {0, 0, 10, 10}, true);
    w::setInputHook(edit_, [this](uint32_t m, intptr_t, intptr_t lp) {
        if (m == gui::WM_KEYDOWN) {
            owner_.inputNow();
        } else if (m == gui::WM_MOUSEMOVE) {
            const gui::Point pt = gui::pointFromParam(lp);
            owner_.pointerMoved(elementName_, static_cast<float>(pt.x), static_cast<float>(pt.y));
        }
    });
}

void TextField::init(SceneWindow&, HWND hwnd, const std::string& elementName) {
    SzenenHwnd = hwnd;
    elementName_ = elementName;
    ensureWindow();
    skin::SkinStore& s = owner_.store();
    Long size = 0;
    // A size that does not parse leaves fontSize_ as it was, and a zero size falls back to 14
    // before scaling.
    if (s.GetWert(elementName_, "fontsize").toLong(size).isOk()) fontSize_ = size;
    if (fontSize_ == 0) fontSize_ = 14;
    std::string face;
    (void)s.GetWert(elementName_, "font").toText(face);
    fontName_ = face.empty() ? "Arial" : face;
    fontSize_ = scaledFontSize(static_cast<double>(fontSize_), owner_.scenes().twipsPerPixel, s.SkinEinheit);
    std::string back, fore;
    (void)s.GetWert(elementName_, "backcolor").toText(back);
    (void)s.GetWert(elementName_, "forecolor").toText(fore);
    // b and f start from the current colours, so a colour text that hexColour rejects keeps the
    // previous colour; missing texts default to FFFFFF and 000000.
    gdi::ColorRef b = static_cast<gdi::ColorRef>(back_), f = static_cast<gdi::ColorRef>(fore_);
    if (hexColour(back.empty() ? "FFFFFF" : back, b)) back_ = static_cast<int32_t>(b);
    if (hexColour(fore.empty() ? "000000" : fore, f)) fore_ = static_cast<int32_t>(f);
    // The old font is deleted before the new one is made, so repeated init calls do not pile up
    // fonts.
    if (font_) gdi::deleteObject(font_);
    font_ = gdi::createPointFont(static_cast<double>(fontSize_), gdi::FW_NORMAL, false, fontName_);
    w::setFont(edit_, font_);
    w::setColors(edit_, static_cast<gdi::ColorRef>(fore_), static_cast<gdi::ColorRef>(back_));
    std::string related;
    (void)s.GetWert(elementName_, "related").toText(related);
    owner_.bindNameDisplay(related);
}

void TextField::Start() {
    ensureWindow();
    const skin::SkinElement* e = elementNamed(owner_.store(), elementName_);
    if (!e) return;
    // The window is hidden and detached while the edit is resized, then attached to the scene
    // window as a child at the element's rectangle and only then shown; a missing element leaves
    // the window untouched.
    gui::showWindow(window_, gui::SW_HIDE);
    gui::setParent(window_, 0);
    gui::moveWindow(edit_, 0, 0, e->width, e->height);
    gui::setParent(window_, SzenenHwnd);
    gui::setStyle(window_, gui::WS_CHILD);
    gui::moveWindow(window_, e->left, e->top, e->width, e->height);
    gui::showWindow(window_, gui::SW_SHOW);
    if (SzenenHwnd) gui::updateWindow(SzenenHwnd);
}

void TextField::close() {
    if (window_ && gui::isWindow(window_)) gui::destroyWindow(window_);
    // Zeroed handles make text, setText, selectedText and takeFocus do nothing until a new window
    // exists.
    window_ = edit_ = 0;
    if (font_) gdi::deleteObject(font_);
    font_ = 0;
}

std::string TextField::text() const { return edit_ ? w::text(edit_) : std::string(); }
void TextField::setText(const std::string& t) {
    if (edit_) w::setText(edit_, t);
}
std::string TextField::selectedText() const {
    if (!edit_) return {};
    // a and b are the selection's start and end in the text; for "hello" with a selection from 1
    // to 3 the result is "el".
    const auto [a, b] = w::selection(edit_);
    const std::string t = w::text(edit_);
    return t.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}
void TextField::takeFocus() {
    if (edit_) gui::setFocus(edit_);
}

}  // namespace yx::special
