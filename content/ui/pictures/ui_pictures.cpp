#include "content/ui/pictures/ui_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/core/layout.h"
#include "content/ui/pictures/canvas.h"
#include "content/ui/raster/bmp16.h"
#include "content/ui/raster/bmp8.h"
#include "content/ui/raster/icon_file.h"
#include "content/ui/ui_files.h"
#include "outside/dspkern/filters.h"
#include "platform/gui/draw/image_io.h"
#include "platform/kit/numbers.h"

namespace yx::content::ui::pictures {

namespace {

using core::PageBit;
using core::pageBitNumber;
using core::VuPicture;
using ElementId = core::Element;
constexpr int32_t numberOf(ElementId e) { return core::elementNumber(e); }
constexpr int32_t numberOf(VuPicture v) { return static_cast<int32_t>(v); }

constexpr int32_t kOverlayBits = pageBitNumber(PageBit::SoundGroups) | pageBitNumber(PageBit::Mixer) |
                                 pageBitNumber(PageBit::TimeStretch) | pageBitNumber(PageBit::OutputStage);
// The engine's picture loader reads at most this many pixel bytes.
constexpr uint64_t kLoaderPixelBytes = 9000000;
constexpr int32_t kLargestClassWidth = 1600;
// The window's regions at the 1280 class: the top bar, the main-page area, the overlay band.
constexpr int32_t kRegionTops[] = {0, 80, 720, kLayoutHeight};
// A fader caption's line height, its gap from the travel and how far a vertical fader's
// caption may reach beyond its sides (1280 class).
constexpr int32_t kCaptionLine = 14, kCaptionGap = 2, kCaptionSpread = 4, kCaptionLetter = 8;
// A fader caption's text size (1280 class), beside the fader or inside it alike.
constexpr double kCaptionSize = 11.0;

int32_t vbRound(double v) { return static_cast<int32_t>(kit::vbRound(v)); }

bool overlayPage(const Page& p) { return (p.bit & kOverlayBits) != 0; }

// The editions' names, the default edition's first.
std::vector<std::string> editionNames() {
    std::vector<std::string> out;
    for (const core::EditionKind art : {core::EditionKind::Rilo3, core::EditionKind::Rilo4, core::EditionKind::Vimsa,
                                       core::EditionKind::Kolbo, core::EditionKind::Special})
        out.push_back(core::BuildEdition(art).Name);
    return out;
}

// Whether an element shows in any of some editions (none named: every element shows).
using Editions = std::vector<std::string_view>;
bool inEditions(const Element& e, const Editions& editions) {
    if (editions.empty() || e.editions.empty()) return true;
    std::string_view rest = e.editions;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (std::find(editions.begin(), editions.end(), rest.substr(0, comma)) != editions.end()) return true;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return false;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether a fader continues a row or column of faders of its size and caption: one of them
// sits just before it, to its left or above it.
bool continuesRun(const Table& t, const Element& e) {
    for (const Element& x : t.elements) {
        if (x.number == e.number || x.look != "fader" || x.caption != e.caption || (x.pages & e.pages) == 0) continue;
        if (x.rect.w != e.rect.w || x.rect.h != e.rect.h) continue;
        const bool left = x.rect.y == e.rect.y && x.rect.x < e.rect.x && e.rect.x - x.rect.x <= 2 * e.rect.w;
        const bool above = x.rect.x == e.rect.x && x.rect.y < e.rect.y && e.rect.y - x.rect.y <= 2 * e.rect.h;
        if (left || above) return true;
    }
    return false;
}

// Whether an area lies within an element's region and clear of every other element drawn on any
// of its pages (in any edition, so that every edition's picture puts the caption alike).
bool areaFree(const Table& t, const Element& e, const Rect& r) {
    size_t region = 0;
    while (region + 2 < std::size(kRegionTops) && e.rect.y >= kRegionTops[region + 1]) ++region;
    if (r.y < kRegionTops[region] + 3 || r.y + r.h > kRegionTops[region + 1] - 3 || r.x < 3 || r.x + r.w > kLayoutWidth - 3)
        return false;
    for (const Element& x : t.elements) {
        // Panels and overlays lie under everything; areas without a look are sizes the program
        // reads or windows it opens over the page (the info text), not part of the page.
        if (x.number == e.number || x.typeWord == "Help" || x.look == "overlay" || x.look == "panel" || x.look == "none" ||
            x.look.empty() || (x.pages & e.pages) == 0)
            continue;
        // (The meters are drawn at their own place in every class and edition, though the
        // 1280 class's coordinate file writes them lower.)
        if (overlaps(x.rect, r)) return false;
    }
    return true;
}

// A best ink for a fill, and a fill made darker until one ink reads well on it.
Rgb inkOn(Rgb fill) {
    return contrast(style::kInkBright, fill) >= contrast(style::kInkDark, fill) ? style::kInkBright : style::kInkDark;
}
Rgb legible(Rgb fill) {
    for (int i = 0; i < 20 && contrast(inkOn(fill), fill) < 4.6; ++i) fill = mix(fill, style::kControl, 0.15);
    return fill;
}

// The program's logo: a rounded tile in the five page accents with the mark in white.
void logoTile(cairo_t* cr, Box b) {
    cairo_pattern_t* g = cairo_pattern_create_linear(b.x, b.y, b.x + b.w, b.y + b.h);
    const Rgb stops[] = {hex(0x2EC4B6), hex(0x3FA9F5), hex(0x9B7BFF), hex(0xFF5CA8)};
    for (int i = 0; i < 4; ++i) cairo_pattern_add_color_stop_rgb(g, i / 3.0, stops[i].r, stops[i].g, stops[i].b);
    roundedRect(cr, b, b.w * 0.22);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    drawIcon(cr, "logo", b.inset(b.w * 0.16), style::kInkBright);
}

// A canvas's pixels as an icon or cursor image (straight alpha).
raster::IconImage iconImageOf(const Canvas& c) {
    cairo_surface_flush(c.surface());
    raster::IconImage img;
    img.width = c.width();
    img.height = c.height();
    const uint8_t* data = cairo_image_surface_get_data(c.surface());
    const int stride = cairo_image_surface_get_stride(c.surface());
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride + x * 4);
            const uint32_t a = p >> 24;
            auto straight = [a](uint32_t v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
            img.argb.push_back(a == 0 ? 0u
                                      : (a << 24) | (straight((p >> 16) & 255) << 16) | (straight((p >> 8) & 255) << 8) |
                                            straight(p & 255));
        }
    return img;
}

// The drawing of one class.
class Painter {
  public:
    Painter(const Table& t, const PictureClass& k) : t_(t), k_(k), f_(k.factor) {}
    // Every picture's colours go into the builder instead of a file.
    Painter(const Table& t, const PictureClass& k, raster::PaletteBuilder& colours) : Painter(t, k) { colours_ = &colours; }
    void usePalette(raster::Palette p) { palette_ = std::move(p); }

    void run(const PictureSink& sink);

  private:
    double px(double v) const { return v * f_ / 40.0; }
    int32_t sc(int32_t v) const { return scaled(v, f_); }
    Box boxAt(int32_t x, int32_t y, int32_t w, int32_t h) const { return {double(x), double(y), double(w), double(h)}; }

    std::vector<const Element*> sheetElements(const Page& p, const Editions& editions) const;
    Rgb accentFor(const Element& e, Rgb page) const;

    void ground(Canvas& c, Box b) const;
    void panel(Canvas& c, Box b, double radius) const;
    void well(Canvas& c, Box b, double radius) const;
    void barLines(Canvas& c, Box b, bool rowsOnly) const;
    void staticLook(Canvas& c, const Element& e, Box r, Rgb accent) const;
    void stateLookAt(Canvas& c, const Element& e, Box r, int state, Rgb accent) const;
    void control(Canvas& c, const Element& e, Box r, int state, Rgb accent, double inset, double radius) const;
    void caption(Canvas& c, const Element& e, Box r, Rgb ink) const;
    void faderCaption(Canvas& c, const Element& e, Box r) const;
    void bandLabels(Canvas& c, Box well) const;
    void led(Canvas& c, Box b, int state, Rgb accent, bool round) const;
    void meter(Canvas& c, Box r, bool lit) const;
    void matrix(Canvas& c, Box origin, int state, Rgb accent) const;
    void knobCap(Canvas& c, Box b, bool horizontalTravel) const;

    // A page's pictures with the elements of some editions (none named: every element), under
    // the page's names plus a suffix: an overlay's one picture, or a main page's background,
    // its looks sheet, or both.
    enum class Output { Background, Sheet, Both };
    void sheet(const Page& p, const Editions& editions, Output output, std::string_view suffix, const PictureSink& sink);
    void page(const Page& p, const PictureSink& sink);
    void knobs(const PictureSink& sink);
    void meters(const PictureSink& sink);
    void quickSlider(const PictureSink& sink);
    void infoPicture(const PictureSink& sink);
    void splash(const PictureSink& sink);
    void cursors(const PictureSink& sink);

    void emit(const PictureSink& sink, const std::string& name, gdi::Surface& s) const;

    const Table& t_;
    const PictureClass& k_;
    int32_t f_;
    mutable Fonts fonts_;
    bool everyEdition_ = false;  // drawing the looks sheet of every edition
    raster::PaletteBuilder* colours_ = nullptr;
    std::optional<raster::Palette> palette_;  // the 8-bit class's
};

void Painter::emit(const PictureSink& sink, const std::string& name, gdi::Surface& s) const {
    if (colours_) {
        colours_->add(s);
        return;
    }
    PictureFile f;
    f.name = name + k_.letter;
    if (k_.depth == 8 && palette_) {
        f.bytes = raster::writeBmp8(s, *palette_);
    } else if (k_.depth == 16) {
        raster::roundTo555(s);
        f.bytes = raster::writeBmp16(s);
    } else {
        f.bytes = gdi::writeBmp24(s);
    }
    sink(std::move(f));
}

std::vector<const Element*> Painter::sheetElements(const Page& p, const Editions& editions) const {
    std::vector<const Element*> out;
    for (const Element& e : t_.elements) {
        if (e.typeWord == "Help" || e.look.empty() || e.look == "none" || !inEditions(e, editions)) continue;
        const bool listed =
            overlayPage(p)
                ? (e.pages & p.bit) != 0
                : ((e.pages & (p.bit | pageBitNumber(PageBit::SoundGroups))) != 0 && pictureSetOf(e) == 0);
        if (listed) out.push_back(&e);
    }
    // Page elements first, the overlay band's after them, each band's resting area first.
    std::stable_sort(out.begin(), out.end(), [](const Element* a, const Element* b) {
        auto rank = [](const Element* e) { return ((e->pages & ~kOverlayBits) == 0 ? 2 : 0) + (e->look == "overlay" ? 0 : 1); };
        return rank(a) < rank(b);
    });
    return out;
}

Rgb Painter::accentFor(const Element& e, Rgb page) const {
    const int32_t firstGroup = numberOf(ElementId::SoundGroupFirst);
    if (e.number >= firstGroup && e.number <= numberOf(ElementId::SoundGroupLast))
        return style::kGroupHues[static_cast<size_t>(e.number - firstGroup)];
    return page;
}

void Painter::ground(Canvas& c, Box b) const {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setVerticalGradient(cr, {0, 0, double(k_.width), double(k_.height)}, style::kGroundTop, style::kGroundBottom);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Painter::panel(Canvas& c, Box b, double radius) const {
    softShape(c, b, radius, {0, 0, 0}, style::kShadowAlpha, std::max(1, vbRound(px(style::kShadowBlur))),
              std::max(1.0, px(style::kShadowDrop)), {0, 0, double(c.width()), double(c.height())});
    cairo_t* cr = c.cr();
    roundedRect(cr, b, radius);
    setColour(cr, style::kPanel);
    cairo_fill(cr);
    // The one-pixel highlight along the top edge.
    cairo_save(cr);
    roundedRect(cr, b, radius);
    cairo_clip(cr);
    roundedRect(cr, {b.x, b.y + 1, b.w, b.h}, radius);
    roundedRect(cr, {b.x - 1, b.y - 1, b.w + 2, b.h + 2}, radius);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, style::kPanelHighlight);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Painter::well(Canvas& c, Box b, double radius) const {
    cairo_t* cr = c.cr();
    roundedRect(cr, b, radius);
    setColour(cr, style::kWellLight);
    cairo_fill(cr);
    roundedRect(cr, {b.x, b.y, b.w, b.h - 1}, radius);
    setColour(cr, style::kWellEdge);
    cairo_fill(cr);
    roundedRect(cr, {b.x, b.y + 1, b.w, b.h - 2}, radius);
    setColour(cr, style::kWell);
    cairo_fill(cr);
}

// Bar lines over a box: one per bar (the bar tile's width), a stronger one every 4 bars.
void Painter::barLines(Canvas& c, Box b, bool ruler) const {
    const Element* tile = t_.element(numberOf(ElementId::TileTemplate));
    const int32_t bar = tile ? sc(tile->rect.w) : sc(48);
    if (bar <= 0) return;
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
    for (int32_t i = 0; b.x + i * bar < b.x + b.w; ++i) {
        const double x = b.x + i * bar + 0.5;
        const bool strong = i % 4 == 0;
        const double top = ruler ? b.y + (strong ? b.h * 0.35 : b.h * 0.65) : b.y;
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, b.y + b.h);
        setColour(cr, strong ? style::kBarLineStrong : style::kBarLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void Painter::staticLook(Canvas& c, const Element& e, Box r, Rgb accent) const {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    const std::string& look = e.look;
    if (look == "overlay") {
        ground(c, r);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        panel(c, r.inset(std::max(1.0, px(4))), px(style::kRadius));
    } else if (look == "panel") {
        panel(c, r, px(style::kRadius));
    } else if (look == "well") {
        well(c, r, px(6));
        if (e.number == numberOf(ElementId::OutputStageEqArea) || e.number == numberOf(ElementId::EffectEqArea) ||
            e.number == numberOf(ElementId::PadEqArea))
            bandLabels(c, r);
    } else if (look == "logo") {
        const double side = std::min(r.w, r.h) * 0.8;
        drawIcon(cr, e.caption, {r.cx() - side / 2, r.cy() - side / 2, side, side}, style::kInkBright);
    } else if (look == "field") {
        well(c, r.inset(std::max(0.0, px(1))), px(4));
    } else if (look == "knob") {
        const double rad = std::min(r.w, r.h) / 2 - std::max(1.0, px(1));
        cairo_arc(cr, r.cx(), r.cy(), rad, 0, 2 * M_PI);
        setColour(cr, style::kWell);
        cairo_fill_preserve(cr);
        setColour(cr, style::kControlEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (look == "fader" || look == "scroll") {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        const bool horizontal = r.w >= r.h;
        const double groove = std::max(2.0, px(look == "scroll" ? 10 : 4));
        const Box g = horizontal ? Box{r.x + px(2), r.cy() - groove / 2, r.w - 2 * px(2), groove}
                                 : Box{r.cx() - groove / 2, r.y + px(2), groove, r.h - 2 * px(2)};
        if (look == "fader") {
            // Ticks at every tenth of the travel, on both sides of the groove (a horizontal
            // fader's below it only, when its caption stands in its upper part).
            const std::optional<FaderCaption> cap = faderCaptionOf(t_, e, f_, 0);
            const bool ticksBelow = horizontal && cap && cap->inside;
            setColour(cr, style::kTick);
            cairo_set_line_width(cr, 1);
            for (int i = 0; i <= 10; ++i) {
                if (horizontal) {
                    const double x = std::floor(g.x + (g.w - 1) * i / 10.0) + 0.5;
                    const double len = (i % 5 == 0 ? 0.42 : 0.3) * r.h;
                    cairo_move_to(cr, x, ticksBelow ? r.cy() : r.cy() - len);
                    cairo_line_to(cr, x, r.cy() + len);
                } else {
                    const double y = std::floor(g.y + (g.h - 1) * i / 10.0) + 0.5;
                    const double len = (i % 5 == 0 ? 0.42 : 0.3) * r.w;
                    cairo_move_to(cr, r.cx() - len, y);
                    cairo_line_to(cr, r.cx() + len, y);
                }
            }
            cairo_stroke(cr);
        }
        roundedRect(cr, g, groove / 2);
        setColour(cr, style::kGroove);
        cairo_fill(cr);
        if (look == "fader") {
            cairo_reset_clip(cr);
            faderCaption(c, e, r);
        }
    } else if (look == "ruler") {
        roundedRect(cr, r, px(3));
        setColour(cr, style::kRowB);
        cairo_fill(cr);
        barLines(c, r, true);
    } else if (look == "tracks" || look == "drumrow") {
        // The rows: the track number fields give each row's place and height.
        std::vector<Box> rows;
        if (look == "drumrow") {
            rows.push_back(r);
        } else {
            for (const Element& x : t_.elements)
                if (x.name.rfind("A_SpurNum", 0) == 0 && x.name != "A_SpurNumDrum") {
                    const Placement p = placementOf(x, f_);
                    const Placement self = placementOf(e, f_);
                    rows.push_back({r.x, r.y + (p.y - self.y), r.w, double(p.h)});
                }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            cairo_rectangle(cr, rows[i].x, rows[i].y, rows[i].w, rows[i].h);
            setColour(cr, look == "drumrow" ? mix(style::kRowB, accent, 0.14) : (i % 2 ? style::kRowB : style::kRowA));
            cairo_fill(cr);
            barLines(c, rows[i], false);
        }
    }
    cairo_restore(cr);
}

void Painter::caption(Canvas& c, const Element& e, Box r, Rgb ink) const {
    std::string icon = e.caption;
    if (icon.empty() && e.number >= numberOf(ElementId::ArmFirst) && e.number <= numberOf(ElementId::ArmDrums)) icon = "arm";
    if (!icon.empty() && hasIcon(icon)) {
        const double side = std::min(r.w, r.h) * 0.64;
        drawIcon(c.cr(), icon, {r.cx() - side / 2, r.cy() - side / 2, side, side}, ink);
        return;
    }
    if (e.caption.empty()) return;
    const double size = captionSize(e, f_, textWidth(c.cr(), fonts_.face(style::kLabelFace, true), 1.0, e.caption));
    centredText(c.cr(), fonts_.face(style::kLabelFace, true), size, e.caption, r, ink);
}

void Painter::faderCaption(Canvas& c, const Element& e, Box r) const {
    // The looks sheet that serves every edition carries only the default edition's captions:
    // the program copies looks from it, never what lies beside them, so every edition's page
    // matches it outside its elements.
    if (everyEdition_ && !inEditions(e, {editionNames().front()})) return;
    cairo_font_face_t* face = fonts_.face(style::kLabelFace, true);
    const std::optional<FaderCaption> cap = faderCaptionOf(t_, e, f_, textWidth(c.cr(), face, 1.0, e.caption));
    if (!cap) return;
    // The caption's box follows the look wherever the look is drawn.
    const double dx = r.x - scaled(e.rect.x, f_), dy = r.y - scaled(e.rect.y, f_);
    const Box b{cap->x + dx, cap->y + dy, cap->w, cap->h};
    boxText(c.cr(), face, cap->size, e.caption, b, mix(style::kInkPassive, style::kPanel, 0.2), e.rect.w < e.rect.h);
}

// The band frequencies under an equaliser, each under its band's line: the control over the
// well splits its width in ten equal bands. The outer bands are shelves (everything below the
// first, above the last), which their labels say, so the bands between read as peaks.
void Painter::bandLabels(Canvas& c, Box well) const {
    cairo_font_face_t* face = fonts_.face(style::kLabelFace, true);
    const int bands = static_cast<int>(dsp::kBandHz.size());
    const double line = px(kCaptionLine), size = std::max(1.0, px(10));
    for (int b = 0; b < bands; ++b) {
        const double left = well.x + std::floor(b * well.w / bands), right = well.x + std::floor((b + 1) * well.w / bands);
        const std::string shelf = b == 0 ? "<" : b == bands - 1 ? ">" : "";
        const std::string label = shelf + bandLabel(dsp::kBandHz[static_cast<size_t>(b)]);
        boxText(c.cr(), face, size, label, {left, well.y + well.h + px(kCaptionGap), right - left, line},
                mix(style::kInkPassive, style::kPanel, 0.2), true);
    }
    boxText(c.cr(), face, size, "Hz", {well.x + well.w + px(6), well.y + well.h + px(kCaptionGap), px(30), line},
            mix(style::kInkPassive, style::kPanel, 0.4), false);
}

void Painter::control(Canvas& c, const Element& e, Box r, int state, Rgb accent, double inset, double radius) const {
    cairo_t* cr = c.cr();
    const LookColours lc = lookColours(e.look, state, accent);
    const Box b = r.inset(inset);
    if (state == 2 && e.look != "tab")
        softShape(c, b, radius, accent, 0.6, std::max(1, vbRound(std::min(inset, px(style::kGlowBlur)))), 0, r);
    roundedRect(cr, b, radius);
    setVerticalGradient(cr, b, mix(lc.fill, style::kInkBright, 0.06), lc.fill);
    cairo_fill(cr);
    // The edge: quiet at rest, in the accent when lit.
    roundedRect(cr, b.inset(0.5), radius);
    const Rgb edge = state == 0 ? (e.look == "pad" ? mix(style::kControlEdge, accent, 0.35) : style::kControlEdge)
                                : mix(accent, style::kInkBright, state == 2 ? 0.35 : 0.0);
    setColour(cr, edge, state == 1 ? 0.75 : 1.0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (e.look == "tab") {
        // A hue mark at rest for the sound groups; the chosen one is underlined.
        if (e.number >= numberOf(ElementId::SoundGroupFirst) && e.number <= numberOf(ElementId::SoundGroupLast)) {
            roundedRect(cr, {b.x + px(3), b.y + b.h * 0.25, std::max(2.0, px(3)), b.h * 0.5}, 1);
            setColour(cr, accent);
            cairo_fill(cr);
        }
        if (state == 2) {
            const double line = std::max(2.0, px(3));
            cairo_rectangle(cr, b.x + 1, b.y + b.h - line - 1, b.w - 2, line);
            setColour(cr, mix(accent, style::kInkBright, 0.45));
            cairo_fill(cr);
        }
    }
    caption(c, e, b, lc.ink);
}

void Painter::led(Canvas& c, Box b, int state, Rgb accent, bool round) const {
    cairo_t* cr = c.cr();
    auto shape = [&](Box s) {
        if (round) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.cx(), s.cy(), std::min(s.w, s.h) / 2, 0, 2 * M_PI);
        } else {
            roundedRect(cr, s, std::min(s.w, s.h) * 0.3);
        }
    };
    if (state == 2 && b.w >= 4 && b.h >= 4) softShape(c, b, std::min(b.w, b.h) / 2, accent, 0.8, std::max(1, vbRound(px(4))), 0, b.inset(-px(6)));
    shape(b);
    const Rgb fill = state == 0 ? style::kLedOff : state == 1 ? mix(style::kLedOff, accent, 0.55) : mix(accent, style::kInkBright, 0.25);
    setColour(cr, fill);
    cairo_fill(cr);
    if (state == 0 && b.w >= 4 && b.h >= 4) {
        shape(b.inset(0.5));
        setColour(cr, style::kLedRing);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void Painter::meter(Canvas& c, Box r, bool lit) const {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    setColour(cr, style::kWell);
    cairo_fill(cr);
    // Segments stacked from the bottom, two pixels and a gap each (scaled).
    const double seg = std::max(1.0, std::round(px(2))), gap = std::max(1.0, std::round(px(1)));
    for (double y = r.y + r.h - seg; y >= r.y - 0.01; y -= seg + gap) {
        const double level = 1.0 - (y - r.y) / std::max(1.0, r.h);
        Rgb colour = level < 0.6 ? style::kMeterLow : level < 0.85 ? style::kMeterMid : style::kMeterHigh;
        if (!lit) colour = mix(style::kMeterUnlit, colour, 0.12);
        cairo_rectangle(cr, r.x + 1, y, std::max(1.0, r.w - 2), seg);
        setColour(cr, colour);
        cairo_fill(cr);
    }
}

void Painter::matrix(Canvas& c, Box origin, int state, Rgb accent) const {
    const MatrixCells m = matrixCellsOf(t_, f_);
    const Rgb on = state == 2 ? style::kStepHighlight : accent;
    // Where the widget copies an LED as large as its pitch or larger (the 1600 class), copied
    // LEDs would touch and reach into the next cell: each cell then starts with a gap at least
    // as wide as that overhang and holds its LED at the element's own size, so the part of a
    // copy beyond its cell is gap in every state and never changes what a neighbour shows.
    auto lead = [](int32_t copied, int32_t own, double step) {
        return copied < step ? 0.0 : std::max(std::ceil(copied - step), step - own);
    };
    const double leadX = lead(m.ledW, m.elementW, m.stepX), leadY = lead(m.ledH, m.elementH, m.stepY);
    const double overX = std::max(0.0, std::ceil(m.ledW - m.stepX)), overY = std::max(0.0, std::ceil(m.ledH - m.stepY));
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            // Where the widget's rounding may land on either side of a half, the LED covers both.
            const double dx = col * m.stepX, dy = row * m.stepY;
            const double x0 = std::floor(dx), x1 = std::ceil(dx), y0 = std::floor(dy), y1 = std::ceil(dy);
            const Box cell{origin.x + x0 + leadX, origin.y + y0 + leadY, x1 - x0 + m.ledW - overX - leadX,
                           y1 - y0 + m.ledH - overY - leadY};
            if (cell.w <= 0 || cell.h <= 0) continue;
            // Flat, so every part of the LED the widget copies looks the same.
            cairo_t* cr = c.cr();
            cairo_rectangle(cr, cell.x, cell.y, cell.w, cell.h);
            setColour(cr, state == 0 ? mix(style::kLedOff, accent, 0.18) : on);
            cairo_fill(cr);
        }
}

void Painter::stateLookAt(Canvas& c, const Element& e, Box r, int state, Rgb accent) const {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    const std::string& look = e.look;
    const double small = std::max(1.0, std::round(px(2)));
    if (look == "button" || look == "toggle") {
        control(c, e, r, state, accent, small, std::max(2.0, px(6)));
    } else if (look == "tab") {
        control(c, e, r, state, accent, std::max(1.0, std::round(px(1))), std::max(2.0, px(4)));
    } else if (look == "pad") {
        control(c, e, r, state, accent, std::max(2.0, std::round(px(5))), px(style::kRadius));
    } else if (look == "led") {
        // A wide LED element is a switch with its LED at the left; a small one is the LED.
        const double d = std::min(r.w, r.h) * 0.5;
        if (r.w > 1.8 * r.h) {
            control(c, e, r, state, accent, small, std::max(2.0, px(6)));
            led(c, {r.x + r.h / 2 - d / 2, r.cy() - d / 2, d, d}, state, accent, true);
        } else {
            led(c, {r.cx() - d / 2, r.cy() - d / 2, d, d}, state, accent, true);
        }
    } else if (look == "meter") {
        meter(c, r, state != 0);
    } else if (look == "matrix") {
        matrix(c, r, state, accent);
    }
    cairo_restore(cr);
}

void Painter::sheet(const Page& p, const Editions& editions, Output output, std::string_view suffix, const PictureSink& sink) {
    const int32_t W = k_.width, H = k_.height;
    // A background alone is the passive band: the state looks' other bands are not drawn.
    const int bands = output == Output::Background && !overlayPage(p) ? 1 : 3;
    everyEdition_ = editions.empty();
    const Rgb accent = accentOf(p);
    const std::vector<const Element*> elements = sheetElements(p, editions);
    const std::string backgroundName = p.background + std::string(suffix), sheetName = p.sheet + std::string(suffix);
    // The ground and every look that does not change with the state.
    Canvas bare(W, H);
    ground(bare, {0, 0, double(W), double(H)});
    if (!overlayPage(p)) {
        panel(bare, {px(2), px(2), W - 2 * px(2), px(78) - px(2)}, px(style::kRadius));
        if (p.bit != pageBitNumber(PageBit::Scratch))
            panel(bare, {px(2), double(sc(80)), W - 2 * px(2), double(sc(718) - sc(80))}, px(style::kRadius));
    }
    for (const Element* e : elements) {
        const Placement pl = placementOf(*e, f_);
        // The matrix's LEDs sit in a well of their own.
        if (e->look == "matrix") well(bare, boxAt(pl.passiveX, pl.passiveY, pl.w, pl.h).inset(-px(8)), px(6));
        if (stateLook(e->look)) continue;
        staticLook(bare, *e, boxAt(pl.passiveX, pl.passiveY, pl.w, pl.h), accentFor(*e, accent));
    }
    Canvas sheet(W, bands * H);
    for (int band = 0; band < bands; ++band) sheet.paste(bare, 0, band * H);
    for (const Element* e : elements) {
        if (!stateLook(e->look)) continue;
        const Placement pl = placementOf(*e, f_);
        const int32_t xs[3] = {pl.passiveX, pl.activeX, pl.active2X}, ys[3] = {pl.passiveY, pl.activeY, pl.active2Y};
        for (int state = 0; state < bands; ++state)
            stateLookAt(sheet, *e, boxAt(xs[state], ys[state], pl.w, pl.h), state, accentFor(*e, accent));
    }
    if (overlayPage(p)) {
        gdi::SurfacePtr s = sheet.toSurface();
        emit(sink, backgroundName, *s);
        if (sheetName != backgroundName) emit(sink, sheetName, *s);
        return;
    }
    if (output != Output::Sheet) {
        gdi::SurfacePtr background = sheet.toSurface(0, 0, W, H);
        emit(sink, backgroundName, *background);
    }
    if (output != Output::Background) {
        gdi::SurfacePtr s = sheet.toSurface();
        emit(sink, sheetName, *s);
    }
}

// A page's pictures show the default edition's elements under the page's own names; an
// edition whose page shows other elements gets its own background (an overlay: its one
// picture) under the name the program looks for first. A main page's looks sheet serves every
// edition: it holds every edition's looks, and the program copies only those of the elements
// its edition has.
void Painter::page(const Page& p, const PictureSink& sink) {
    const std::vector<std::string> editions = editionNames();
    const bool overlay = overlayPage(p);
    if (!overlay) sheet(p, {}, Output::Sheet, "", sink);
    const Output own = overlay ? Output::Both : Output::Background;
    const std::vector<const Element*> defaults = sheetElements(p, {editions.front()});
    sheet(p, {editions.front()}, own, "", sink);
    for (size_t i = 1; i < editions.size(); ++i) {
        if (sheetElements(p, {editions[i]}) == defaults) continue;
        // The suffix is what editionPictureName appends to the page's names.
        const std::string suffix = yx::core::editionPictureName("", editions[i]);
        sheet(p, {editions[i]}, own, suffix, sink);
    }
}

void Painter::knobCap(Canvas& c, Box b, bool horizontalTravel) const {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    setColour(cr, style::kGroove);
    cairo_fill(cr);
    const double radius = std::min(b.w, b.h) * 0.3;
    roundedRect(cr, b.inset(0.5), radius);
    setVerticalGradient(cr, b, style::kCapTop, style::kCapBottom);
    cairo_fill_preserve(cr);
    setColour(cr, style::kCapLine);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The indicator line across the travel.
    const double w = std::max(1.0, std::round(px(2)));
    if (horizontalTravel)
        cairo_rectangle(cr, std::floor(b.cx() - w / 2), b.y + b.h * 0.2, w, b.h * 0.6);
    else
        cairo_rectangle(cr, b.x + b.w * 0.2, std::floor(b.cy() - w / 2), b.w * 0.6, w);
    setColour(cr, style::kCapLine);
    cairo_fill(cr);
}

void Painter::knobs(const PictureSink& sink) {
    for (const Knob& k : knobsOf(t_, f_)) {
        Canvas c(k.w, k.h);
        knobCap(c, {0, 0, double(k.w), double(k.h)}, k.w <= k.h);
        emit(sink, k.name, *c.toSurface());
    }
}

void Painter::meters(const PictureSink& sink) {
    for (const auto& [number, lit, unlit] :
         {std::tuple{numberOf(VuPicture::OutputLeft), "yaxo40", "yaxo41"}, {numberOf(VuPicture::Input), "yaxo42", "yaxo43"}}) {
        const Element* e = t_.element(number);
        const Placement pl = e ? placementOf(*e, f_) : Placement{0, 0, sc(100), sc(12)};
        for (bool on : {true, false}) {
            Canvas c(pl.w, pl.h);
            meter(c, {0, 0, double(pl.w), double(pl.h)}, on);
            emit(sink, on ? lit : unlit, *c.toSurface());
        }
    }
}

void Painter::quickSlider(const PictureSink& sink) {
    const Size s = quickTrackSize(f_);
    const int32_t q = quickSliderMargin(f_);
    Canvas track(s.w, s.h);
    cairo_t* cr = track.cr();
    cairo_rectangle(cr, 0, 0, s.w, s.h);
    setColour(cr, style::kPanel);
    cairo_fill(cr);
    cairo_rectangle(cr, 0.5, 0.5, s.w - 1, s.h - 1);
    setColour(cr, style::kControlEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double groove = std::max(2.0, px(4));
    setColour(cr, style::kTick);
    for (int i = 0; i <= 8; ++i) {
        const double y = std::floor(q + (s.h - 2 * q - 1) * i / 8.0) + 0.5;
        cairo_move_to(cr, s.w * 0.2, y);
        cairo_line_to(cr, s.w * 0.8, y);
    }
    cairo_stroke(cr);
    roundedRect(cr, {s.w / 2.0 - groove / 2, double(q), groove, double(s.h - 2 * q)}, groove / 2);
    setColour(cr, style::kGroove);
    cairo_fill(cr);
    emit(sink, "yaxo22", *track.toSurface());
    // The quick slider's cap.
    Canvas cap(s.w, std::max(4, sc(12)));
    knobCap(cap, {0, 0, double(cap.width()), double(cap.height())}, false);
    emit(sink, "yaxo23", *cap.toSurface());
}

void Painter::infoPicture(const PictureSink& sink) {
    const Size s = infoPictureSize(f_);
    Canvas c(s.w, s.h);
    cairo_rectangle(c.cr(), 0, 0, s.w, s.h);
    setColour(c.cr(), style::kGroundTop);
    cairo_fill(c.cr());
    const Box card{double(sc(320)), double(sc(30)), double(sc(640)), double(sc(670))};
    panel(c, card, px(style::kRadius) * 1.5);
    logoTile(c.cr(), {double(sc(340)), double(sc(60)), double(sc(100)), double(sc(100))});
    const Box word{double(sc(460)), double(sc(60)), double(sc(300)), double(sc(100))};
    cairo_save(c.cr());
    centredText(c.cr(), fonts_.face(style::kLabelFace, true), px(56), "Yaxo", word, style::kInkBright);
    cairo_restore(c.cr());
    // The text areas stay a plain panel: the program writes into them.
    for (int32_t n : {numberOf(ElementId::InfoPictureText), numberOf(ElementId::ArchiveExplorerArea)})
        if (const Element* e = t_.element(n)) {
            const Placement pl = placementOf(*e, f_);
            cairo_rectangle(c.cr(), pl.x, pl.y, pl.w, pl.h);
            setColour(c.cr(), style::kPanel);
            cairo_fill(c.cr());
        }
    emit(sink, "yaxo50", *c.toSurface());
}

void Painter::splash(const PictureSink& sink) {
    const Size s = splashSize(f_);
    Canvas c(s.w, s.h);
    cairo_rectangle(c.cr(), 0, 0, s.w, s.h);
    setColour(c.cr(), {0, 0, 0});
    cairo_fill(c.cr());
    const double tile = s.h * 0.62;
    logoTile(c.cr(), {s.h * 0.19, s.h * 0.19, tile, tile});
    const Box word{s.h * 0.19 + tile + s.h * 0.08, s.h * 0.19, s.w - tile - s.h * 0.46, tile * 0.72};
    centredText(c.cr(), fonts_.face(style::kLabelFace, true), s.h * 0.36, "Yaxo", word, style::kInkBright);
    cairo_rectangle(c.cr(), word.x + word.w * 0.12, word.y + tile * 0.8, word.w * 0.76, std::max(2.0, px(4)));
    setVerticalGradient(c.cr(), word, hex(0x2EC4B6), hex(0x2EC4B6));
    cairo_fill(c.cr());
    gdi::SurfacePtr picture = c.toSurface();
    if (k_.depth == 16) raster::roundTo555(*picture);
    if (k_.depth == 8 && palette_) raster::quantize(*picture, *palette_);
    // The mask: black wherever the picture draws, white elsewhere; so the mask's AND then
    // the picture's OR put the logo over anything.
    gdi::SurfacePtr mask = gdi::makeSurface(s.w, s.h, 24, true);
    for (int32_t y = 0; y < s.h; ++y)
        for (int32_t x = 0; x < s.w; ++x)
            mask->setColor(x, y, picture->getColor(x, y) == 0 ? gdi::rgb(255, 255, 255) : gdi::rgb(0, 0, 0));
    emit(sink, "yaxo34", *picture);
    emit(sink, "yaxo35", *mask);
}

void Painter::cursors(const PictureSink& sink) {
    constexpr int32_t kSide = 32;
    // The eraser, tilted, its tip at the lower left: the hotspot.
    Canvas erase(kSide, kSide);
    cairo_t* cr = erase.cr();
    cairo_translate(cr, 4, 28);
    cairo_rotate(cr, -M_PI / 4);
    roundedRect(cr, {0, -6, 30, 12}, 3);
    setColour(cr, hex(0xF2F4F7));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0x101318));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    roundedRect(cr, {0.75, -5.25, 10, 10.5}, 2.5);
    setColour(cr, hex(0xFF5CA8));
    cairo_fill(cr);
    raster::IconImage img = iconImageOf(erase);
    img.hotX = 4;
    img.hotY = 27;
    sink({"erase.cur", raster::writeCursorFile(img)});
    raster::IconImage none;
    none.width = none.height = kSide;
    none.argb.assign(kSide * kSide, 0);
    sink({"null.cur", raster::writeCursorFile(none)});
}

void Painter::run(const PictureSink& sink) {
    for (const Page& p : t_.pages) page(p, sink);
    knobs(sink);
    quickSlider(sink);
    meters(sink);
    infoPicture(sink);
    splash(sink);
    cursors(sink);
}

}  // namespace

std::vector<PictureClass> pictureClasses() {
    std::vector<PictureClass> out;
    // The classes the coordinate files are written for, and the largest one, which reads the
    // 1280 class's coordinates at its own scale.
    std::vector<int32_t> widths;
    for (const LayoutClass& l : layoutClasses()) widths.push_back(l.width);
    widths.push_back(kLargestClassWidth);
    for (const int32_t width : widths) {
        core::ScreenData screen;
        screen.BildschirmBreite = width;
        screen.BildschirmHoehe = width * 3 / 4;
        const core::Layout layout = core::ChooseLayout(screen, "", [](std::string_view) { return true; });
        PictureClass k;
        k.width = layout.LayoutBreite;
        k.height = layout.LayoutHoehe;
        k.factor = layout.Umrechnungsfaktor;
        k.folder = layout.GrafikPfad.substr(0, layout.GrafikPfad.size() - 1);
        k.letter = layout.LayoutBuchstabe;
        // The deepest pixels whose look sheet (three bands) the engine's loader reads whole.
        for (const int depth : {24, 16, 8}) {
            k.depth = depth;
            if (gdi::dibStride(k.width, depth) * static_cast<uint64_t>(3 * k.height) <= kLoaderPixelBytes) break;
        }
        out.push_back(k);
    }
    return out;
}

int32_t scaled(int32_t v, int32_t factor) { return (v * factor + 18) / 40; }

Placement placementOf(const Element& e, int32_t factor) {
    // The 1280 class's coordinates raise them; the 1600 class reads those at its own scale.
    const bool raised = factor >= 40 && std::find(std::begin(kRaisedMeters), std::end(kRaisedMeters), e.number) != std::end(kRaisedMeters);
    Placement p;
    p.x = scaled(e.rect.x, factor);
    p.y = scaled(e.rect.y + (raised ? kMeterRaise : 0), factor);
    p.w = scaled(e.rect.w, factor);
    p.h = scaled(e.rect.h, factor);
    p.passiveX = p.activeX = p.active2X = p.x;
    p.passiveY = scaled(e.rect.y, factor);
    p.activeY = scaled(e.rect.y + kActiveBand, factor);
    p.active2Y = scaled(e.rect.y + kActive2Band, factor);
    return p;
}

int32_t pictureSetOf(const Element& e) {
    const int32_t s = e.pages;
    if (e.number == numberOf(ElementId::SampleList)) return 0;
    const bool besideTheList = (s & pageBitNumber(PageBit::SoundGroups)) == 0;
    return (s & pageBitNumber(PageBit::Mixer)) != 0 ||
                   ((s & pageBitNumber(PageBit::OutputStage)) != 0 && besideTheList) ||
                   ((s & pageBitNumber(PageBit::TimeStretch)) != 0 && besideTheList)
               ? 1
               : 0;
}

bool stateLook(std::string_view look) {
    return look == "button" || look == "toggle" || look == "tab" || look == "led" || look == "pad" || look == "matrix" ||
           look == "meter";
}

LookColours lookColours(std::string_view look, int state, Rgb accent) {
    const Rgb rest = look == "tab" ? mix(style::kPanel, style::kControl, 0.5) : style::kControl;
    Rgb fill = rest;
    if (state == 1) fill = mix(rest, accent, style::kActiveTint);
    if (state == 2) fill = look == "tab" ? mix(rest, accent, 0.6) : accent;
    if (state == 0) return {fill, style::kInkPassive};
    fill = legible(fill);
    return {fill, inkOn(fill)};
}

Rgb accentOf(const Page& p) {
    std::istringstream in(p.accent);
    int r = 128, g = 128, b = 128;
    in >> r >> g >> b;
    return {std::clamp(r, 0, 255) / 255.0, std::clamp(g, 0, 255) / 255.0, std::clamp(b, 0, 255) / 255.0};
}

double captionSize(const Element& e, int32_t factor, double measuredAtOne) {
    const double w = scaled(e.rect.w, factor), h = scaled(e.rect.h, factor);
    double size = std::min(style::kLabelSize * factor / 40.0, h * 0.62);
    const double room = w - 2 * std::max(1.0, 2.0 * factor / 40.0);
    if (measuredAtOne > 0 && size * measuredAtOne > room) size = std::max(1.0, room / measuredAtOne * 0.98);
    return size;
}

std::optional<FaderCaption> faderCaptionOf(const Table& t, const Element& e, int32_t factor, double measuredAtOne) {
    if (e.look != "fader" || e.caption.empty() || continuesRun(t, e)) return std::nullopt;
    const Rect& r = e.rect;
    const bool horizontal = r.w >= r.h;
    Rect box = horizontal ? Rect{r.x, r.y - kCaptionGap - kCaptionLine, r.w, kCaptionLine}
                          : Rect{r.x - kCaptionSpread, r.y + r.h + kCaptionGap, r.w + 2 * kCaptionSpread, kCaptionLine};
    // Above a horizontal fader the caption runs from its left end: only the part its letters
    // take (at most kCaptionLetter each) must be clear.
    Rect letters = box;
    if (horizontal) letters.w = std::min(box.w, static_cast<int32_t>(e.caption.size()) * kCaptionLetter + 4);
    FaderCaption c;
    if (!areaFree(t, e, letters)) {
        c.inside = true;
        box = horizontal ? Rect{r.x + 3, r.y + 1, r.w - 6, std::max(9, r.h * 2 / 5)} : Rect{r.x, r.y + r.h - kCaptionLine, r.w, kCaptionLine};
    }
    c.x = scaled(box.x, factor);
    c.y = scaled(box.y, factor);
    c.w = scaled(box.w, factor);
    c.h = scaled(box.h, factor);
    c.size = std::min(kCaptionSize * factor / 40.0, c.h * 0.9);
    if (measuredAtOne > 0 && c.size * measuredAtOne > c.w) c.size = std::max(1.0, c.w / measuredAtOne * 0.98);
    return c;
}

std::string bandLabel(float hz) {
    if (!(hz > 0) || hz >= 1e6f) return "";
    if (hz < 1000) return std::to_string(std::lround(hz));
    const long tenths = std::lround(hz / 100.0f);
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + "k";
}

std::vector<Knob> knobsOf(const Table& t, int32_t factor) {
    struct Use {
        int32_t minW = 1 << 30, minH = 1 << 30;
        bool horizontal = false, vertical = false;
    };
    std::map<std::string, Use> uses;
    std::vector<std::string> order;
    for (const Element& e : t.elements) {
        if ((e.typeWord != "Regler" && e.typeWord != "QRegler") || e.typeLines.size() < 2) continue;
        const std::string& name = e.typeLines[1];
        if (!uses.count(name)) order.push_back(name);
        Use& u = uses[name];
        const int32_t w = scaled(e.rect.w, factor), h = scaled(e.rect.h, factor);
        u.minW = std::min(u.minW, w);
        u.minH = std::min(u.minH, h);
        (w >= h ? u.horizontal : u.vertical) = true;
    }
    std::vector<Knob> out;
    for (const std::string& name : order) {
        const Use& u = uses[name];
        Knob k{name, 0, 0};
        if (u.horizontal && !u.vertical) {
            k.h = u.minH;
            k.w = std::min(u.minW, std::max(3, static_cast<int32_t>(std::lround(u.minH * 0.6))));
        } else if (u.vertical && !u.horizontal) {
            k.w = u.minW;
            k.h = std::min(u.minH, std::max(3, static_cast<int32_t>(std::lround(u.minW * 0.6))));
        } else {
            k.w = k.h = std::min(u.minW, u.minH);
        }
        k.w = std::max(1, k.w);
        k.h = std::max(1, k.h);
        out.push_back(k);
    }
    return out;
}

Size splashSize(int32_t factor) { return {scaled(600, factor), scaled(240, factor)}; }
Size quickTrackSize(int32_t factor) { return {scaled(24, factor), scaled(136, factor)}; }
Size infoPictureSize(int32_t factor) { return {scaled(1280, factor), scaled(720, factor)}; }

int32_t quickSliderMargin(int32_t factor) {
    kit::Long q = 0;
    (void)kit::clng(kit::vbRound(factor * 8.0) / 40.0, q);
    return q;
}

MatrixCells matrixCellsOf(const Table& t, int32_t factor) {
    MatrixCells m;
    if (const Element* led = t.element(numberOf(ElementId::MatrixLed))) {
        // The LED element's size is scaled once by the coordinate file and once more by the widget.
        m.elementW = scaled(led->rect.w, factor);
        m.elementH = scaled(led->rect.h, factor);
        m.ledW = vbRound(m.elementW * factor / 40.0);
        m.ledH = vbRound(m.elementH * factor / 40.0);
    }
    if (const Element* e = t.element(numberOf(ElementId::MatrixArea))) {
        m.stepX = scaled(e->rect.w, factor) / 16.0;
        m.stepY = scaled(e->rect.h, factor) / 16.0;
    }
    return m;
}

void renderClass(const Table& t, const PictureClass& k, const PictureSink& sink) {
    Painter painter(t, k);
    if (k.depth == 8) painter.usePalette(classPalette(t));
    painter.run(sink);
}

raster::Palette classPalette(const Table& t) {
    // Every class draws the same pictures with the same colours; the smallest one is drawn
    // fastest, so its colours are counted.
    const std::vector<PictureClass> classes = pictureClasses();
    raster::PaletteBuilder colours;
    Painter(t, classes.front(), colours).run([](PictureFile&&) {});
    return colours.build();
}

void renderProgramFolder(const PictureSink& sink) {
    std::vector<raster::IconImage> images;
    for (int32_t side : {48, 32, 16}) {
        Canvas c(side, side);
        logoTile(c.cr(), {0, 0, double(side), double(side)});
        images.push_back(iconImageOf(c));
    }
    const std::vector<uint8_t> ico = raster::writeIconFile(images);
    sink({"icon.ico", ico});
    sink({"yx_ico", ico});
}

}  // namespace yx::content::ui::pictures
