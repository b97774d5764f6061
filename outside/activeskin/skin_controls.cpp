/*
 * Keeps an optional loaded skin, the buttons and the one label attached to the form, and two
 * button pointers: the one under the pointer (hot_) and the one pressed (held_). Setting SkinPath
 * reloads the skin, clears both pointers and lays out the frame; a size change lays it out again
 * and redraws. redraw places the title strip, paints every part in file order into a new 32-bit
 * surface, then the label, and hands the surface to the site. Mouse events find the button whose
 * face part contains the point; a left press captures the mouse, and a release over the same face
 * raises that button's Click.
 */
#include "outside/activeskin/skin_controls.h"

#include <algorithm>

namespace yx::activeskin {
namespace {

// The title text's part is as wide as its text plus this much on each side.
constexpr int32_t kTitlePadding = 40;

// Gives null for a null reference or for an object that is not a T, so ApplySkin with any other
// object leaves the control unbound.
template <class T>
T* as(const com::Ref<com::Object>& o) {
    return o ? dynamic_cast<T*>(o.get()) : nullptr;
}

// Measures the title text in the title's own face, points and weight on a memory DC. The font is
// selected out before it is deleted, and the DC is deleted, because this runs on every redraw.
int32_t titleTextWidth(const SkinPart& title) {
    gdi::HDC dc = gdi::createCompatibleDC();
    gdi::HFONT f = gdi::createPointFont(title.fontPoints, title.bold ? gdi::FW_BOLD : gdi::FW_NORMAL, false, title.fontFace);
    gdi::HGDIOBJ old = gdi::selectObject(dc, f);
    const int32_t w = gdi::textExtent(dc, title.text).cx;
    gdi::selectObject(dc, old);
    gdi::deleteObject(f);
    gdi::deleteDC(dc);
    return w;
}

}  // namespace

// ---------------------------------------------------------------- SkinForm

void SkinForm::describe(com::ClassBuilder<SkinForm>& c) {
    c.names("_DSkinForm", "_DSkinFormEvents");
    c.getter<&SkinForm::skinPath>(1, "SkinPath");
    c.setter<&SkinForm::setSkinPath>(1, "SkinPath", {"value"});
    c.getter<&SkinForm::loaded>(2, "Loaded");
    c.getter<&SkinForm::skinParts>(7, "Skin");
    c.getter<&SkinForm::menuSkin>(13, "MenuSkin");
    com::addStockProperties(c);
    c.stockEvent(com::kDispIdKeyDown);
}

SkinForm::SkinForm() = default;
SkinForm::~SkinForm() = default;

// The path is stored even when loading fails; skin_ is then empty, so Loaded reads false and
// layout and redraw do nothing. Hover and press state start fresh with each load.
void SkinForm::setSkinPath(const std::string& windowsPath) {
    path_ = windowsPath;
    SkinResult r = loadSkinFile(windowsPath);
    skin_ = std::move(r.skin);
    hot_ = held_ = nullptr;
    layoutFrame();
}

// SkinParts holds the form rather than a copy of the parts, so parts fetched through it read the
// skin loaded at that moment.
com::Ref<com::Object> SkinForm::skinParts() {
    if (!skin_) return nullptr;
    return com::makeRef<SkinParts>(com::Ref<SkinForm>(this));
}

// SkinMenu copies the MenuLook, so a MenuSkin fetched earlier keeps the old colours after a new
// skin loads.
com::Ref<com::Object> SkinForm::menuSkin() {
    if (!skin_) return nullptr;
    return com::makeRef<SkinMenu>(skin_->menu);
}

// Erase-remove drops every entry for b. Clearing hot_ and held_ stops the next mouse event or
// redraw from reaching a detached button.
void SkinForm::detachButton(SkinButton* b) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), b), buttons_.end());
    if (hot_ == b) hot_ = nullptr;
    if (held_ == b) held_ = nullptr;
}

// Relies on a loaded skin having all of kBoxParts, so the three lookups are not null. Example: a
// 200x100 form with a 20-high top-edge gives an edge 200 wide, top-right at 200 minus its width,
// and a client at top 20 that is 80 high; a form shorter than the edge gets a client of height 0.
void SkinForm::layoutFrame() {
    if (!skin_) return;
    const int32_t w = bounds().width, h = bounds().height;
    SkinPart* edge = skin_->part("top-edge");
    SkinPart* right = skin_->part("top-right");
    SkinPart* client = skin_->part("Client");
    edge->left = 0;
    edge->width = w;
    right->left = w - right->width;
    client->left = 0;
    client->top = edge->height;
    client->width = w;
    client->height = std::max(0, h - edge->height);
}

void SkinForm::onSize(int32_t, int32_t) {
    layoutFrame();
    redraw();
}

// Example: top-left at 0 with width 20 and part1 20 wide puts part1 at 20 and the title at 40; a
// title text 50 wide makes the title 50 + 2*40 = 130 wide, so part2 starts at 170. The title width
// is measured again on each redraw, so new title text takes effect. The surface is filled with 0
// first, so gaps between parts stay black, and later parts cover earlier ones.
void SkinForm::redraw() {
    const int32_t w = bounds().width, h = bounds().height;
    if (!skin_ || w <= 0 || h <= 0) return;
    // The title strip: top-left, part1, the title, part2, top-right, left to right.
    SkinPart* tl = skin_->part("top-left");
    SkinPart* p1 = skin_->part("part1");
    SkinPart* title = skin_->part("title");
    SkinPart* p2 = skin_->part("part2");
    p1->left = tl->left + tl->width;
    title->left = p1->left + p1->width;
    title->width = titleTextWidth(*title) + 2 * kTitlePadding;
    p2->left = title->left + title->width;

    picture_ = gdi::makeSurface(w, h, 32);
    gdi::HDC dc = gdi::createSurfaceDC(picture_);
    gdi::fillSolid(dc, {0, 0, w, h}, 0);
    for (const SkinPart& p : skin_->parts) {
        PartState state;
        // When several buttons share a face, the last matching one in attach order sets the state.
        // The pressed look needs the held button to also be hot, so dragging off a held face shows
        // its normal look.
        for (const SkinButton* b : buttons_) {
            if (!kit::equalText(b->face(), p.name)) continue;
            state.hover = b == hot_;
            state.pressed = b == held_ && b == hot_;
        }
        paintPart(dc, p, state);
    }
    // The label is drawn last, over every part.
    if (label_) label_->paint(dc);
    gdi::deleteDC(dc);
    // Without a site or a window nothing is shown, but picture() still returns the drawing.
    if (site() && window()) site()->present(window(), *picture_, 0, 0);
}

// The first attached button whose face contains the point wins. Right and bottom edges are
// exclusive: a face at left 10, width 60 covers x 10 to 69. A button whose face names no part
// never matches.
SkinButton* SkinForm::buttonAt(int32_t x, int32_t y) const {
    for (SkinButton* b : buttons_) {
        const SkinPart* p = skin_ ? skin_->part(b->face()) : nullptr;
        if (p && x >= p->left && y >= p->top && x < p->left + p->width && y < p->top + p->height) return b;
    }
    return nullptr;
}

// Redraws only when the hot button changes, so moving inside one face does not repaint.
void SkinForm::onMouseMove(int, int, int32_t x, int32_t y) {
    SkinButton* hot = buttonAt(x, y);
    if (hot == hot_) return;
    hot_ = hot;
    redraw();
}

// A press outside every face leaves held_ null and takes no capture, but it still redraws with no
// hover look.
void SkinForm::onMouseDown(int button, int, int32_t x, int32_t y) {
    if (button != 1) return;
    held_ = hot_ = buttonAt(x, y);
    if (held_ && site()) site()->setCapture(window());
    redraw();
}

// held_ is cleared, capture released and the form redrawn before Click, so a handler sees the
// normal look. Click is raised only when the release lands on the same button that was pressed.
void SkinForm::onMouseUp(int button, int, int32_t x, int32_t y) {
    if (button != 1 || !held_) return;
    SkinButton* pressed = held_;
    held_ = nullptr;
    if (site()) site()->releaseCapture();
    const bool inside = buttonAt(x, y) == pressed;
    redraw();
    if (inside) {
        com::Ref<SkinButton> keep(pressed);  // a Click handler may release the button
        pressed->click();
    }
}

// ---------------------------------------------------------------- parts and menu

void SkinObject::describe(com::ClassBuilder<SkinObject>& c) {
    c.names("ISkinObject");
    c.getter<&SkinObject::text>(1, "Text");
    c.setter<&SkinObject::setText>(1, "Text", {"value"});
    c.getter<&SkinObject::left>(2, "Left");
    c.setter<&SkinObject::setLeft>(2, "Left", {"value"});
    c.getter<&SkinObject::top>(3, "Top");
    c.setter<&SkinObject::setTop>(3, "Top", {"value"});
    c.getter<&SkinObject::width>(4, "Width");
    c.setter<&SkinObject::setWidth>(4, "Width", {"value"});
    c.getter<&SkinObject::height>(5, "Height");
    c.setter<&SkinObject::setHeight>(5, "Height", {"value"});
    c.getter<&SkinObject::fontColor>(6, "FontColor");
    c.setter<&SkinObject::setFontColor>(6, "FontColor", {"value"});
    c.method<&SkinObject::redraw>(7, "Redraw");
}

void SkinParts::describe(com::ClassBuilder<SkinParts>& c) {
    c.names("ISkinParts");
    c.method<&SkinParts::getSkinObject>(1, "GetSkinObject", {"name"});
}

// The SkinObject keeps the name, not the part pointer, and looks the part up on every access;
// after a reload without that name, its getters read 0 or empty and its setters do nothing.
com::Ref<com::Object> SkinParts::getSkinObject(const std::string& name) {
    if (!form_->part(name)) return nullptr;
    return com::makeRef<SkinObject>(form_, name);
}

void SkinMenu::describe(com::ClassBuilder<SkinMenu>& c) {
    c.names("ISkinMenu");
    c.getter<&SkinMenu::fill>(1, "FillColor");
    c.getter<&SkinMenu::text>(2, "TextColor");
    c.getter<&SkinMenu::highlight>(3, "HighlightColor");
    c.getter<&SkinMenu::highlightText>(4, "HighlightTextColor");
    c.getter<&SkinMenu::border>(5, "BorderColor");
    c.getter<&SkinMenu::fontName>(6, "FontName");
    c.getter<&SkinMenu::fontSize>(7, "FontSize");
    c.getter<&SkinMenu::fontBold>(8, "FontBold");
}

// ---------------------------------------------------------------- SkinButton

void SkinButton::describe(com::ClassBuilder<SkinButton>& c) {
    c.names("_DSkinButton", "_DSkinButtonEvents");
    c.method<&SkinButton::applySkin>(3, "ApplySkin", {"form", "face"});
    c.property<&SkinButton::caption_>(kDispIdText, "Text");
    c.event(com::kDispIdClick, "Click");
}

SkinButton::~SkinButton() {
    if (form_) form_->detachButton(this);
}

// Detaching from the previous form first means that binding to the same form again still lists the
// button once.
void SkinButton::applySkin(com::Ref<com::Object> form, const std::string& face) {
    if (form_) form_->detachButton(this);
    form_ = com::Ref<SkinForm>(as<SkinForm>(form));
    face_ = face;
    if (form_) form_->attachButton(this);
}

void SkinButton::click() {
    raise(com::kDispIdClick);
}

// ---------------------------------------------------------------- SkinLabel

void SkinLabel::describe(com::ClassBuilder<SkinLabel>& c) {
    c.names("_DSkinLabel");
    c.method<&SkinLabel::applySkin>(3, "ApplySkin", {"form"});
    c.getter<&SkinLabel::text>(kDispIdText, "Text");
    c.setter<&SkinLabel::setText>(kDispIdText, "Text", {"value"});
    c.property<&SkinLabel::left_>(10, "Left");
    c.property<&SkinLabel::top_>(11, "Top");
    c.property<&SkinLabel::width_>(12, "Width");
    c.property<&SkinLabel::height_>(13, "Height");
    c.property<&SkinLabel::foreColor_>(com::kDispIdForeColor, "ForeColor");
    c.property<&SkinLabel::fontName_>(14, "FontName");
    c.property<&SkinLabel::fontSize_>(15, "FontSize");
}

SkinLabel::~SkinLabel() {
    if (form_) form_->detachLabel(this);
}

void SkinLabel::applySkin(com::Ref<com::Object> form) {
    if (form_) form_->detachLabel(this);
    form_ = com::Ref<SkinForm>(as<SkinForm>(form));
    if (form_) form_->attachLabel(this);
}

// Only Text redraws at once; the plain fields Left, Top, Width, Height, ForeColor and the font
// take effect at the form's next redraw.
void SkinLabel::setText(const std::string& t) {
    text_ = t;
    if (form_) form_->redraw();
}

// An empty text or rectangle draws nothing. The colour is masked to its low 24 bits, and the font
// is never bold.
void SkinLabel::paint(gdi::HDC dc) const {
    if (text_.empty() || width_ <= 0 || height_ <= 0) return;
    gdi::HFONT f = gdi::createPointFont(fontSize_, gdi::FW_NORMAL, false, fontName_);
    gdi::HGDIOBJ old = gdi::selectObject(dc, f);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, static_cast<gdi::ColorRef>(foreColor_) & 0xFFFFFF);
    gdi::Rect r{left_, top_, left_ + width_, top_ + height_};
    gdi::drawText(dc, text_, r, gdi::DT_CENTER | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
    gdi::selectObject(dc, old);
    gdi::deleteObject(f);
}

}  // namespace yx::activeskin
