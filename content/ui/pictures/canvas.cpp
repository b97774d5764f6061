/*
 * Implements the cairo drawing helpers used by the picture generator. A Canvas owns an ARGB32
 * image surface and its context, and toSurface copies a region of it into a 24-bit surface of the
 * window layer. Fonts opens a FreeType face the first time a name is asked for and keeps it,
 * failures included, until Fonts is destroyed. softShape paints blurred rounded shapes from a
 * process-wide cache of blurred surfaces, guarded by a mutex. The text helpers apply the same font
 * options when measuring and when drawing, so a width from textWidth matches what boxText draws.
 */
#include "content/ui/pictures/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "content/ui/raster/blur.h"
#include "platform/gui/draw/gdi.h"

namespace yx::content::ui::pictures {

// Relative luminance with the sRGB linearisation, channels taken as 0..1: white gives 1 and black
// gives 0.
double luminance(Rgb c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The ratio runs from 1 for equal luminance to 21 for black against white ((1 + 0.05) / (0 +
// 0.05)), and the order of the arguments does not matter.
double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sizes below 1 are raised to 1, so cairo never gets an empty surface. The context is made from
// surface_, which works because width_, height_ and surface_ are declared before cr_.
Canvas::Canvas(int32_t width, int32_t height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)), cr_(cairo_create(surface_)) {}

// The context is destroyed before the surface it draws on.
Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::paste(const Canvas& from, int32_t x, int32_t y) {
    cairo_save(cr_);
    // SOURCE replaces the destination pixels, alpha included, instead of blending over them; the
    // rectangle limits the copy to the pasted canvas's area.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, from.surface_, x, y);
    cairo_rectangle(cr_, x, y, from.width_, from.height_);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

gdi::SurfacePtr Canvas::toSurface(int32_t x, int32_t y, int32_t w, int32_t h) const {
    // The flush makes pending cairo drawing reach the pixel data that is read directly below.
    cairo_surface_flush(surface_);
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24, true);
    if (!s) return nullptr;
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int32_t row = 0; row < h; ++row) {
        uint8_t* out = s->row(row);
        const int32_t sy = y + row;
        for (int32_t col = 0; col < w; ++col) {
            const int32_t sx = x + col;
            uint32_t p = 0;
            // Pixels outside the canvas come out black, so a requested region may reach past its
            // edges.
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_)
                p = *reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(sy) * stride + sx * 4);
            // Premultiplied colour over black is the colour bytes themselves.
            out[3 * col] = static_cast<uint8_t>(p);
            // Cairo's ARGB32 word holds blue in the low byte, then green, then red; the output row
            // takes the bytes in that order and leaves alpha out.
            out[3 * col + 1] = static_cast<uint8_t>(p >> 8);
            out[3 * col + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return s;
}

// One opened face: the FreeType face and the cairo face made from it. Either stays null if opening
// failed.
struct Fonts::Entry {
    FT_Face ft = nullptr;
    cairo_font_face_t* face = nullptr;
};

Fonts::Fonts() {
    FT_Library lib = nullptr;
    // If this fails, library_ stays null and every later face() call returns null.
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

Fonts::~Fonts() {
    // Cairo faces are released before the FreeType faces they were made from, and those before the
    // library.
    for (auto& [name, e] : faces_) {
        if (e->face) cairo_font_face_destroy(e->face);
        if (e->ft) FT_Done_Face(e->ft);
    }
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

cairo_font_face_t* Fonts::face(std::string_view name, bool bold) {
    // Bold and regular faces of one name are kept under separate keys, "name/bold" and
    // "name/regular".
    const std::string key = std::string(name) + (bold ? "/bold" : "/regular");
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second->face;
    auto e = std::make_unique<Entry>();
    const std::string file = gdi::fontFileFor(name, bold, false);
    if (library_ && !file.empty() && FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &e->ft) == 0)
        e->face = cairo_ft_font_face_create_for_ft_face(e->ft, 0);
    cairo_font_face_t* f = e->face;
    // The entry is stored even when opening failed, so a missing font file is looked up once and
    // then keeps returning null.
    faces_.emplace(key, std::move(e));
    return f;
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
    // Any alpha of 1 or more is drawn opaque.
    if (alpha >= 1.0)
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
    else
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, Box b, double radius) {
    // The radius is clamped to half the shorter side: a 10 x 4 box with radius 5 gets r = 2, which
    // gives fully rounded ends. A negative radius becomes 0.
    const double r = std::max(0.0, std::min({radius, b.w / 2, b.h / 2}));
    // A new sub-path stops the shape from joining a path that is already in progress.
    cairo_new_sub_path(cr);
    if (r <= 0) {
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        return;
    }
    // Quarter arcs go clockwise from the top-right corner, and cairo adds the straight edges
    // between them.
    cairo_arc(cr, b.x + b.w - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.x + r, b.y + b.h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setVerticalGradient(cairo_t* cr, Box b, Rgb top, Rgb bottom) {
    // The gradient runs in user space from the box's top edge to its bottom edge; x plays no part.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this reference can be dropped at
    // once.
    cairo_pattern_destroy(p);
}

namespace {

// The blurred shapes drawn last: every page draws the same panels, so their shadows are
// blurred once and reused.
class SoftShapes {
  public:
    ~SoftShapes() {
        for (Entry& e : entries_) cairo_surface_destroy(e.surface);
    }
    // A new reference to the blurred shape, made when it is not kept.
    cairo_surface_t* get(double w, double h, double radius, Rgb colour, int32_t blur) {
        // Size, radius, colour and blur are all baked into the cached pixels, so they make up the
        // key. Position, alpha and clip are applied only when painting.
        const Key key{w, h, radius, colour.r, colour.g, colour.b, blur};
        std::lock_guard<std::mutex> lock(guard_);
        for (Entry& e : entries_)
            if (e.key == key) return cairo_surface_reference(e.surface);
        // A margin of twice the blur leaves room for the blur to spread: a 100 x 40 shape with
        // blur 6 gets a 124 x 64 canvas.
        const int32_t margin = 2 * blur;
        Canvas tmp(static_cast<int32_t>(std::ceil(w)) + 2 * margin, static_cast<int32_t>(std::ceil(h)) + 2 * margin);
        roundedRect(tmp.cr(), {static_cast<double>(margin), static_cast<double>(margin), w, h}, radius);
        setColour(tmp.cr(), colour);
        cairo_fill(tmp.cr());
        // The surface is flushed before its bytes are blurred in place and marked dirty
        // afterwards, so cairo sees the blurred pixels.
        cairo_surface_flush(tmp.surface());
        raster::blur32(cairo_image_surface_get_data(tmp.surface()), tmp.width(), tmp.height(),
                       cairo_image_surface_get_stride(tmp.surface()), blur);
        cairo_surface_mark_dirty(tmp.surface());
        // Once kKept entries are held, the oldest inserted one is dropped; a hit does not move an
        // entry.
        if (entries_.size() == kKept) {
            cairo_surface_destroy(entries_.front().surface);
            entries_.erase(entries_.begin());
        }
        // One reference goes to the cache and one to the caller; tmp releases its own when it is
        // destroyed on return.
        entries_.push_back({key, cairo_surface_reference(tmp.surface())});
        return cairo_surface_reference(tmp.surface());
    }

  private:
    static constexpr size_t kKept = 12;
    struct Key {
        double w, h, radius, r, g, b;
        int32_t blur;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        cairo_surface_t* surface;
    };
    std::mutex guard_;
    std::vector<Entry> entries_;
};

}  // namespace

void softShape(Canvas& c, Box shape, double radius, Rgb colour, double alpha, int32_t blur, double dy, Box clip) {
    if (blur <= 0 || shape.w <= 0 || shape.h <= 0) return;
    // One cache serves the whole process, created on first use.
    static SoftShapes kept;
    cairo_surface_t* soft = kept.get(shape.w, shape.h, radius, colour, blur);
    const int32_t margin = 2 * blur;
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr);
    // The blurred image is moved back by its margin so the shape lands on its box, then shifted
    // down by dy.
    cairo_set_source_surface(cr, soft, shape.x - margin, shape.y - margin + dy);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    // Releases the reference get() handed out; the cache keeps its own.
    cairo_surface_destroy(soft);
}

namespace {

// A null face leaves the context's current face in place.
void useFont(cairo_t* cr, cairo_font_face_t* face, double size) {
    if (face) cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

}  // namespace

double textWidth(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view text) {
    cairo_save(cr);
    useFont(cr, face, size);
    cairo_text_extents_t e;
    // The copy gives cairo the null-terminated string it needs.
    const std::string s(text);
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    // The result is the larger of ink extent and advance: an ink width of 40 with a bearing of 2
    // and an advance of 41 gives 42.
    return std::max(e.width + std::max(0.0, e.x_bearing), e.x_advance);
}

void centredText(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view text, Box b, Rgb ink) {
    boxText(cr, face, size, text, b, ink, true);
}

void boxText(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view text, Box b, Rgb ink, bool centred) {
    cairo_save(cr);
    useFont(cr, face, size);
    const std::string s(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Centred text is placed by half its advance around the middle. Left-aligned text is moved
    // right by any negative bearing, so ink that starts left of the origin stays inside the box.
    const double x = centred ? b.cx() - (e.x_advance) / 2 : b.x - std::min(0.0, e.x_bearing);
    // The baseline centres the span from ascent to descent on the box's middle row: with cy 20,
    // ascent 12 and descent 4, the baseline is at 24.
    const double y = b.cy() + (fe.ascent - fe.descent) / 2;
    cairo_move_to(cr, std::round(x), std::round(y));
    setColour(cr, ink);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

}  // namespace yx::content::ui::pictures
