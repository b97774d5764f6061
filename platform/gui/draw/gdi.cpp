/*
 * Keeps the drawing library's objects (bitmaps, brushes, pens, fonts) and its device contexts in
 * two process-wide handle tables, turning handles back into shared objects on every call. A new
 * context starts with the stock white brush, black pen and system font selected. Each selection
 * raises the selected object's count, and deleteObject refuses an object while that count is above
 * zero, so an object can be deleted only after it is swapped out or its context is deleted.
 * Selecting a bitmap also points the context at that bitmap's surface. Surface and window contexts
 * have no bitmap and keep the surface they were made with.
 */
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/gui/draw/gdi_internal.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/handles.h"

namespace yx::gdi {
namespace detail {

namespace {
// Function-local statics, so each table is built on its first use.
sys::HandleTable<Object>& objects() {
    static sys::HandleTable<Object> t;
    return t;
}
sys::HandleTable<DC>& dcs() {
    static sys::HandleTable<DC> t;
    return t;
}

// Marked stock so that deleteObject never removes it.
HGDIOBJ addStock(std::shared_ptr<Object> o) {
    o->stock = true;
    return objects().add(std::move(o));
}

struct Stock {
    HBITMAP bitmap;
    HBRUSH whiteBrush;
    HBRUSH hollowBrush;
    HPEN blackPen;
    HFONT systemFont;
};

const Stock& stock() {
    // Built once, on the first call. The 1x1 monochrome bitmap is what every new compatible DC
    // draws into until a real bitmap is selected. The pen keeps Object's default colour and width.
    static const Stock s = [] {
        Stock st{};
        auto b = std::make_shared<Object>();
        b->kind = Kind::Bitmap;
        b->surface = makeSurface(1, 1, 1, true);
        b->surface->monoDdb = true;
        st.bitmap = addStock(b);
        auto w = std::make_shared<Object>();
        w->kind = Kind::Brush;
        w->color = 0xFFFFFF;
        st.whiteBrush = addStock(w);
        auto n = std::make_shared<Object>();
        n->kind = Kind::Brush;
        n->hollow = true;
        st.hollowBrush = addStock(n);
        auto p = std::make_shared<Object>();
        p->kind = Kind::Pen;
        st.blackPen = addStock(p);
        auto f = std::make_shared<Object>();
        f->kind = Kind::Font;
        f->font.height = 16;
        f->font.weight = FW_BOLD;
        f->font.face = "System";
        st.systemFont = addStock(f);
        return st;
    }();
    return s;
}

// A handle that does not resolve changes nothing here, so a DC whose bitmap slot is 0 can hold and
// release all four slots without special cases.
void hold(HGDIOBJ h) {
    if (auto o = objects().get(h)) o->selections.fetch_add(1, std::memory_order_relaxed);
}
void release(HGDIOBJ h) {
    if (auto o = objects().get(h)) o->selections.fetch_sub(1, std::memory_order_relaxed);
}
}  // namespace

std::shared_ptr<Object> object(HGDIOBJ h) { return objects().get(h); }
std::shared_ptr<DC> dc(HDC h) { return dcs().get(h); }

std::mutex& targetLock() {
    static std::mutex m;
    return m;
}

// A set clip narrows the surface rectangle. A clip outside the surface gives an empty Rect, and
// the blit and pixel routines then draw nothing.
Rect drawBounds(const DC& d, const Surface& t) {
    Rect b{0, 0, t.width, t.height};
    return d.clip ? intersect(b, *d.clip) : b;
}

// Only window DCs, those made with an onDraw callback, are told about drawing, and empty
// rectangles are dropped.
void notify(const DC& d, const Rect& r) {
    if (d.window && !r.empty()) d.onDraw(r);
}

namespace {
HDC newDC(SurfacePtr target, HBITMAP bmp, std::function<void(const Rect&)> onDraw) {
    const Stock& s = stock();
    auto d = std::make_shared<DC>();
    d->setTarget(std::move(target));
    // Read before the callback is moved into the DC, because the move leaves the parameter empty.
    d->window = static_cast<bool>(onDraw);
    d->onDraw = std::move(onDraw);
    d->bitmap = bmp;
    d->brush = s.whiteBrush;
    d->pen = s.blackPen;
    d->font = s.systemFont;
    hold(d->bitmap);
    hold(d->brush);
    hold(d->pen);
    hold(d->font);
    return dcs().add(std::move(d));
}
}  // namespace

}  // namespace detail

using namespace detail;

// Rectangles that do not overlap collapse to the default Rect, so callers need only test empty().
// For example, {0,0,10,10} and {5,5,20,20} give {5,5,10,10}, while {0,0,10,10} and {12,0,20,10}
// give an empty Rect.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.empty()) return {};
    return r;
}

// Empty inputs are skipped, so a union that starts from a default Rect grows from the first real
// rectangle, as lineTo's touched area does.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

HBITMAP createDibSection(const DibInfo& info, uint8_t** bits) {
    if (bits) *bits = nullptr;
    // A negative height means top-down rows, and INT32_MIN has no positive counterpart to use as
    // the row count.
    if (info.height == INT32_MIN) return 0;
    auto s = std::make_shared<Surface>();
    s->mask565 = info.bitCount == 16 && info.mask565;
    if (!s->allocate(info.width, info.height < 0 ? -info.height : info.height, info.bitCount, info.height < 0))
        return 0;
    // Palette entries beyond the supplied colours become black, and every entry loses its top
    // byte.
    if (info.bitCount <= 8) {
        for (size_t i = 0; i < s->palette.size(); ++i) s->palette[i] = i < info.colors.size() ? info.colors[i] & 0xFFFFFF : 0;
    }
    HBITMAP h = bitmapFromSurface(s);
    if (h && bits) *bits = s->bits;
    return h;
}

HBITMAP createMonoBitmap(int32_t w, int32_t h, const uint8_t* rows) {
    auto s = makeSurface(w, h, 1, true);
    if (!s) return 0;
    s->monoDdb = true;
    if (rows) {
        // Source rows are padded to whole 16-bit words. A width of 20 gives a 4-byte stride, of
        // which the first 3 bytes are copied into each row.
        size_t srcStride = static_cast<size_t>((w + 15) / 16) * 2;
        for (int32_t y = 0; y < h; ++y) std::memcpy(s->row(y), rows + srcStride * static_cast<size_t>(y), (static_cast<size_t>(w) + 7) / 8);
    }
    return bitmapFromSurface(s);
}

HBITMAP createCompatibleBitmap(HDC hdc, int32_t w, int32_t h) {
    auto d = dc(hdc);
    SurfacePtr t = d ? d->target() : nullptr;
    // Without a DC target the bitmap is 32-bit. Otherwise it copies the target's depth, mono and
    // 5-6-5 flags, and, for colour tables, the palette.
    int bpp = t ? t->bitCount : 32;
    auto s = makeSurface(w, h, bpp, true);
    if (!s) return 0;
    if (t) {
        s->monoDdb = t->monoDdb;
        s->mask565 = t->mask565;
        if (bpp <= 8) s->palette = t->palette;
    }
    return bitmapFromSurface(s);
}

HBITMAP bitmapFromSurface(SurfacePtr s) {
    if (!s) return 0;
    auto o = std::make_shared<Object>();
    o->kind = Kind::Bitmap;
    o->surface = std::move(s);
    return objects().add(std::move(o));
}

SurfacePtr surfaceOf(HBITMAP bmp) {
    auto o = object(bmp);
    return o && o->kind == Kind::Bitmap ? o->surface : nullptr;
}

HBRUSH createSolidBrush(ColorRef c) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Brush;
    o->color = c & 0xFFFFFF;
    return objects().add(std::move(o));
}

HBRUSH createPatternBrush(HBITMAP bmp) {
    SurfacePtr src = surfaceOf(bmp);
    if (!src) return 0;
    auto pat = std::make_shared<Surface>();
    pat->mask565 = src->mask565;
    pat->palette = src->palette;
    if (!pat->allocate(8, 8, src->bitCount, true)) return 0;
    pat->palette = src->palette;
    pat->monoDdb = src->monoDdb;
    // Tiles the source's top-left corner. A 3x2 source repeats to fill the 8x8 grid, so cell (7,5)
    // takes source pixel (1,1).
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) pat->setRaw(x, y, src->getRaw(x % src->width, y % src->height));
    auto o = std::make_shared<Object>();
    o->kind = Kind::Brush;
    o->surface = std::move(pat);
    return objects().add(std::move(o));
}

HBRUSH nullBrush() { return stock().hollowBrush; }

HPEN createPen(int style, int width, ColorRef c) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Pen;
    o->color = c & 0xFFFFFF;
    o->hollow = style == PS_NULL;
    // lineTo draws a square of this side at every step, so the width is kept between 1 and 64.
    o->penWidth = std::clamp(width, 1, 64);
    return objects().add(std::move(o));
}

HFONT createFont(int32_t height, int weight, bool italic, bool underline, std::string_view faceName) {
    auto o = std::make_shared<Object>();
    o->kind = Kind::Font;
    o->font.height = std::clamp(height, -2000, 2000);
    o->font.weight = weight;
    o->font.italic = italic;
    o->font.underline = underline;
    o->font.face = std::string(faceName);
    return objects().add(std::move(o));
}

HFONT createPointFont(double points, int weight, bool italic, std::string_view faceName) {
    // Points become pixels at 96 per inch, so 12 points is 16 pixels, passed on as a negative
    // height.
    double px = points * 96.0 / 72.0;
    return createFont(kit::saturatingCast<int32_t>(-(px + 0.5)), weight, italic, false, faceName);
}

bool deleteObject(HGDIOBJ h) {
    auto o = object(h);
    // Stock objects and objects that any DC currently has selected refuse deletion and return
    // false.
    if (!o || o->stock || o->selections.load(std::memory_order_relaxed) > 0) return false;
    return objects().remove(h);
}

size_t liveObjectCount() { return objects().size(); }

// The given DC is not used. Every new compatible DC starts on the stock 1x1 monochrome bitmap.
HDC createCompatibleDC(HDC) {
    const Stock& s = stock();
    return newDC(surfaceOf(s.bitmap), s.bitmap, {});
}

HDC createSurfaceDC(SurfacePtr target) {
    if (!target) return 0;
    return newDC(std::move(target), 0, {});
}

HDC createWindowDC(SurfacePtr target, std::function<void(const Rect&)> onDraw) {
    if (!target || !onDraw) return 0;
    return newDC(std::move(target), 0, std::move(onDraw));
}

bool setDCSurface(HDC hdc, SurfacePtr target) {
    auto d = dc(hdc);
    // Only DCs without a bitmap can be retargeted. Bitmap DCs change surface through selectObject.
    if (!d || !target || d->bitmap) return false;
    d->setTarget(std::move(target));
    return true;
}

bool deleteDC(HDC hdc) {
    auto d = dc(hdc);
    if (!d) return false;
    // Drops this DC's four selections so that those objects can be deleted afterwards.
    release(d->bitmap);
    release(d->brush);
    release(d->pen);
    release(d->font);
    return dcs().remove(hdc);
}

size_t liveDCCount() { return dcs().size(); }

HGDIOBJ selectObject(HDC hdc, HGDIOBJ h) {
    auto d = dc(hdc);
    auto o = object(h);
    if (!d || !o) return 0;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
        case Kind::Bitmap:
            if (!d->bitmap) return 0;  // surface DCs draw into their surface only
            slot = &d->bitmap;
            break;
        case Kind::Brush: slot = &d->brush; break;
        case Kind::Pen: slot = &d->pen; break;
        case Kind::Font: slot = &d->font; break;
    }
    HGDIOBJ old = *slot;
    // Selecting the handle already in the slot changes nothing and returns that handle.
    if (old == h) return old;
    hold(h);
    release(old);
    *slot = h;
    // Selecting a bitmap also makes its surface the DC's drawing target.
    if (o->kind == Kind::Bitmap) d->setTarget(o->surface);
    return old;
}

SurfacePtr dcSurface(HDC hdc) {
    auto d = dc(hdc);
    return d ? d->target() : nullptr;
}

ColorRef setTextColor(HDC hdc, ColorRef c) {
    auto d = dc(hdc);
    if (!d) return 0xFFFFFFFF;
    // Returns the previous colour. The new colour is stored without its top byte, and 0xFFFFFFFF
    // is returned for a handle that does not resolve.
    return std::exchange(d->textColor, c & 0xFFFFFF);
}

ColorRef setBkColor(HDC hdc, ColorRef c) {
    auto d = dc(hdc);
    if (!d) return 0xFFFFFFFF;
    return std::exchange(d->bkColor, c & 0xFFFFFF);
}

int setBkMode(HDC hdc, int mode) {
    auto d = dc(hdc);
    // Returns the previous mode, or 0 for an unknown handle or for a mode other than TRANSPARENT
    // and OPAQUE.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->bkMode, mode);
}

bool setClipRect(HDC hdc, std::optional<Rect> clip) {
    auto d = dc(hdc);
    if (!d) return false;
    // std::nullopt removes the clip, so drawing covers the whole surface again.
    d->clip = clip;
    return true;
}

std::optional<Rect> clipRect(HDC hdc) {
    auto d = dc(hdc);
    if (!d) return std::nullopt;
    return d->clip;
}

}  // namespace yx::gdi
