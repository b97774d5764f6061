// Raster operations. Every ternary operation is computed bitwise on the destination's raw
// pixel values (indices for colour tables, packed words otherwise); sources and patterns
// are first brought to the destination's format. Monochrome device-dependent bitmaps
// take the text and background colours on the way, as the classic model does.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gui/draw/gdi_internal.h"

namespace yx::gdi {
using namespace detail;

namespace {

uint8_t ropIndex(uint32_t rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
bool usesSource(uint8_t r) { return (((r >> 2) ^ r) & 0x33) != 0; }
bool usesPattern(uint8_t r) { return (((r >> 4) ^ r) & 0x0F) != 0; }

uint32_t rop3(uint8_t r, uint32_t p, uint32_t s, uint32_t d) {
    switch (r) {
        case 0xCC: return s;
        case 0x88: return s & d;
        case 0xEE: return s | d;
        case 0x66: return s ^ d;
        case 0xF0: return p;
        case 0xA0: return p & d;
        case 0x0A: return d & ~p;
        case 0x00: return 0;
        case 0xFF: return 0xFFFFFFFFu;
        default: break;
    }
    uint32_t res = 0;
    for (int i = 0; i < 8; ++i)
        if ((r >> i) & 1) res |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return res;
}

// Converts a pixel of one surface to the raw format of another.
struct Converter {
    const Surface* src;
    const Surface* dst;
    ColorRef srcBk;    // source DC background: colour -> mono
    ColorRef dstText;  // destination DC text/background: mono -> colour
    ColorRef dstBk;
    bool identical;

    Converter(const Surface& s, const Surface& d, ColorRef sBk, ColorRef dText, ColorRef dBk)
        : src(&s), dst(&d), srcBk(sBk), dstText(dText), dstBk(dBk) {
        identical = s.bitCount == d.bitCount && s.monoDdb == d.monoDdb && s.mask565 == d.mask565 &&
                    (s.bitCount > 8 || s.palette == d.palette);
    }
    uint32_t operator()(uint32_t raw) const {
        if (identical) return raw;
        if (src->monoDdb && !dst->monoDdb) return dst->colorToRaw(raw ? dstBk : dstText);
        ColorRef c = src->rawToColor(raw);
        if (dst->monoDdb) return c == srcBk ? 1u : 0u;
        return dst->colorToRaw(c);
    }
};

// The brush as destination raw values on an 8x8 grid aligned to the surface origin.
struct Pattern {
    bool solid = true;
    uint32_t value = 0;
    uint32_t cells[8][8]{};
    uint32_t at(int32_t x, int32_t y) const { return solid ? value : cells[y & 7][x & 7]; }
};

Pattern makePattern(const DC& d, HBRUSH brush, const Surface& dst) {
    Pattern p;
    auto o = object(brush);
    if (!o || o->kind != Kind::Brush || o->hollow) {
        p.value = dst.colorToRaw(0xFFFFFF);
        return p;
    }
    if (!o->surface) {
        p.value = dst.colorToRaw(o->color);
        return p;
    }
    p.solid = false;
    Converter conv(*o->surface, dst, d.bkColor, d.textColor, d.bkColor);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.cells[y][x] = conv(o->surface->getRaw(x, y));
    return p;
}

bool sameLayout(const Surface& a, const Surface& b) {
    return a.bitCount == b.bitCount && a.bitCount >= 8 && a.monoDdb == b.monoDdb && a.mask565 == b.mask565 &&
           (a.bitCount > 8 || a.palette == b.palette);
}

// Byte-wise fast paths for the common source operations between identical layouts.
bool fastRows(Surface& dst, const Rect& dr, const Surface& src, int32_t sx, int32_t sy, uint8_t r) {
    if (!sameLayout(dst, src) || (r != 0xCC && r != 0x88 && r != 0xEE && r != 0x66)) return false;
    size_t bpp = static_cast<size_t>(dst.bitCount / 8);
    size_t n = static_cast<size_t>(dr.width()) * bpp;
    bool overlap = &dst == &src;
    bool upward = overlap && dr.top > sy;  // copy bottom rows first when moving down
    for (int32_t i = 0; i < dr.height(); ++i) {
        int32_t row = upward ? dr.height() - 1 - i : i;
        uint8_t* d = dst.row(dr.top + row) + static_cast<size_t>(dr.left) * bpp;
        const uint8_t* s = src.row(sy + row) + static_cast<size_t>(sx) * bpp;
        switch (r) {
            case 0xCC:
                // Rows of two surfaces never share bytes unless one is a view into the other;
                // a plain copy is the sanitizers' fast path, a moving copy is not.
                if (d + n <= s || s + n <= d)
                    std::memcpy(d, s, n);
                else
                    std::memmove(d, s, n);
                break;
            case 0x88: for (size_t k = 0; k < n; ++k) d[k] &= s[k]; break;
            case 0xEE: for (size_t k = 0; k < n; ++k) d[k] |= s[k]; break;
            default: for (size_t k = 0; k < n; ++k) d[k] ^= s[k]; break;
        }
    }
    return true;
}

// A plain copy from 24-bit pixels (B, G, R) into 32-bit ones (B, G, R, 0): skin pictures into
// window images. False when the surfaces are not that pair.
bool fastWidenRows(Surface& dst, const Rect& dr, const Surface& src, int32_t sx, int32_t sy, uint8_t r) {
    if (r != 0xCC || &dst == &src || src.bitCount != 24 || dst.bitCount != 32 || src.monoDdb || dst.monoDdb)
        return false;
    const auto w = static_cast<size_t>(dr.width());
    for (int32_t i = 0; i < dr.height(); ++i) {
        uint8_t* d = dst.row(dr.top + i) + static_cast<size_t>(dr.left) * 4;
        const uint8_t* s = src.row(sy + i) + static_cast<size_t>(sx) * 3;
        // Four pixels (twelve bytes) at a time through three word loads, the rest byte-wise.
        size_t k = 0;
        for (; k + 4 <= w; k += 4, d += 16, s += 12) {
            uint32_t w0, w1, w2;
            std::memcpy(&w0, s, 4);
            std::memcpy(&w1, s + 4, 4);
            std::memcpy(&w2, s + 8, 4);
            const uint32_t out[4] = {w0 & 0xFFFFFFu, (w0 >> 24) | ((w1 & 0xFFFFu) << 8), (w1 >> 16) | ((w2 & 0xFFu) << 16),
                                     w2 >> 8};
            std::memcpy(d, out, 16);
        }
        for (; k < w; ++k, d += 4, s += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0;
        }
    }
    return true;
}

// Writes one converted pixel (0x00RRGGBB, top byte 0) into 3 or 4 target bytes with a
// copy, AND, OR or XOR.
inline void putTrueColor(uint8_t* d, uint32_t v, size_t outBytes, uint8_t r) {
    for (size_t b = 0; b < outBytes; ++b) {
        const auto s = static_cast<uint8_t>(v >> (8 * b));
        switch (r) {
            case 0xCC: d[b] = s; break;
            case 0x88: d[b] &= s; break;
            case 0xEE: d[b] |= s; break;
            default: d[b] ^= s; break;
        }
    }
}

// A 5-5-5 or 5-6-5 word as 0x00RRGGBB, each channel widened by repeating its top bits.
template <bool k565>
inline uint32_t widen16(uint32_t v) {
    const uint32_t red = k565 ? (v >> 11) & 31 : (v >> 10) & 31;
    const uint32_t green = k565 ? (v >> 5) & 63 : (v >> 5) & 31;
    const uint32_t blue = v & 31;
    const uint32_t g8 = k565 ? (green << 2) | (green >> 4) : (green << 3) | (green >> 2);
    return (((red << 3) | (red >> 2)) << 16) | (g8 << 8) | ((blue << 3) | (blue >> 2));
}

// The plain copy of a row of 16-bit pixels into 32-bit ones, a whole word per pixel, so the
// compiler can widen many pixels at once: page pictures into window images.
template <bool k565>
void copy16To32Row(uint8_t* d, const uint8_t* s, size_t w) {
    for (size_t k = 0; k < w; ++k) {
        uint16_t v;
        std::memcpy(&v, s + 2 * k, 2);
        const uint32_t out = widen16<k565>(v);
        std::memcpy(d + 4 * k, &out, 4);
    }
}

// A copy, AND, OR or XOR into 24- or 32-bit pixels from a different layout of 16, 24 or 32
// bits or from a colour table of any depth, row by row: the colour table becomes one lookup of
// target words, and 32 bits lose their top byte as the per-pixel conversion drops it (a
// 32-bit target's top byte takes the operation with 0). False when the surfaces are not such
// a pair (identical layouts and the widening copy have their own paths).
bool fastTrueColorRows(Surface& dst, const Rect& dr, const Surface& src, int32_t sx, int32_t sy, uint8_t r) {
    if ((r != 0xCC && r != 0x88 && r != 0xEE && r != 0x66) || &dst == &src || src.monoDdb || dst.monoDdb ||
        (dst.bitCount != 24 && dst.bitCount != 32))
        return false;
    const bool indexed = src.bitCount <= 8;
    if (!indexed && src.bitCount != 16 && src.bitCount != 24 && src.bitCount != 32) return false;
    const auto w = static_cast<size_t>(dr.width());
    const auto outBytes = static_cast<size_t>(dst.bitCount / 8);
    // Target words for every index; an index past the table shows black, as rawToColor does.
    uint32_t lookup[256] = {};
    if (indexed) {
        const size_t n = size_t(1) << src.bitCount;
        for (size_t i = 0; i < n && i < src.palette.size(); ++i) lookup[i] = src.palette[i] & 0xFFFFFFu;
    }
    const auto inBytes = static_cast<size_t>(indexed ? 0 : src.bitCount / 8);
    for (int32_t i = 0; i < dr.height(); ++i) {
        uint8_t* d = dst.row(dr.top + i) + static_cast<size_t>(dr.left) * outBytes;
        const uint8_t* row = src.row(sy + i);
        if (src.bitCount == 8) {
            const uint8_t* s = row + sx;
            for (size_t k = 0; k < w; ++k, d += outBytes) putTrueColor(d, lookup[s[k]], outBytes, r);
        } else if (indexed) {
            for (size_t k = 0; k < w; ++k, d += outBytes)
                putTrueColor(d, lookup[src.getRaw(sx + static_cast<int32_t>(k), sy + i)], outBytes, r);
        } else if (src.bitCount == 16) {
            const uint8_t* s = row + static_cast<size_t>(sx) * 2;
            if (r == 0xCC && outBytes == 4) {
                if (src.mask565) copy16To32Row<true>(d, s, w);
                else copy16To32Row<false>(d, s, w);
                continue;
            }
            for (size_t k = 0; k < w; ++k, d += outBytes, s += 2) {
                const uint32_t v = static_cast<uint32_t>(s[0] | (s[1] << 8));
                putTrueColor(d, src.mask565 ? widen16<true>(v) : widen16<false>(v), outBytes, r);
            }
        } else {
            const uint8_t* s = row + static_cast<size_t>(sx) * inBytes;
            for (size_t k = 0; k < w; ++k, d += outBytes, s += inBytes)
                putTrueColor(d, static_cast<uint32_t>(s[0] | (s[1] << 8) | (s[2] << 16)), outBytes, r);
        }
    }
    return true;
}

// A solid pattern copied into a surface of whole-byte pixels: the first row's pixels written
// once, every other row copied from it. False when the fill is not that case.
bool fastSolidFill(Surface& dst, const Rect& dr, const Pattern& pat, uint8_t r) {
    if (r != 0xF0 || !pat.solid || dst.monoDdb || dst.bitCount < 8 || dst.bitCount % 8 != 0) return false;
    const auto bpp = static_cast<size_t>(dst.bitCount / 8);
    const size_t n = static_cast<size_t>(dr.width()) * bpp;
    const uint32_t v = pat.value & dst.rawMask();
    uint8_t pixel[4];
    for (size_t b = 0; b < 4; ++b) pixel[b] = static_cast<uint8_t>(v >> (8 * b));
    uint8_t* first = dst.row(dr.top) + static_cast<size_t>(dr.left) * bpp;
    std::memcpy(first, pixel, bpp);
    for (size_t done = bpp; done < n; done *= 2) std::memcpy(first + done, first, std::min(done, n - done));
    for (int32_t y = dr.top + 1; y < dr.bottom; ++y) std::memcpy(dst.row(y) + static_cast<size_t>(dr.left) * bpp, first, n);
    return true;
}

// The pixel work of a blit on locked surfaces; returns the rectangle it touched.
Rect blitPixels(DC& d, Surface& dst, const DC* s, const Surface* srcp, int32_t x, int32_t y, int32_t w, int32_t h,
                int32_t sx, int32_t sy, uint8_t r) {
    Rect dr = intersect(Rect{x, y, x + w, y + h}, drawBounds(d, dst));
    if (srcp) {
        // Keep only the part whose source lies inside the source surface.
        Rect srcArea{x - sx, y - sy, x - sx + srcp->width, y - sy + srcp->height};
        dr = intersect(dr, srcArea);
    }
    if (dr.empty()) return {};
    int32_t srcX = sx + (dr.left - x), srcY = sy + (dr.top - y);
    if (srcp && fastRows(dst, dr, *srcp, srcX, srcY, r)) return dr;
    if (srcp && fastWidenRows(dst, dr, *srcp, srcX, srcY, r)) return dr;
    if (srcp && fastTrueColorRows(dst, dr, *srcp, srcX, srcY, r)) return dr;
    Pattern pat = usesPattern(r) ? makePattern(d, d.brush, dst) : Pattern{};
    if (!srcp && fastSolidFill(dst, dr, pat, r)) return dr;
    uint32_t mask = dst.rawMask();
    if (srcp) {
        const Surface& src = *srcp;
        Converter conv(src, dst, s->bkColor, d.textColor, d.bkColor);
        // Overlapping copies inside one surface go through a temporary copy.
        SurfacePtr tmp;
        const Surface* from = &src;
        int32_t fx = srcX, fy = srcY;
        if (&src == &dst) {
            tmp = makeSurface(dr.width(), dr.height(), src.bitCount, true);
            if (!tmp) return {};
            tmp->palette = src.palette;
            tmp->mask565 = src.mask565;
            tmp->monoDdb = src.monoDdb;
            for (int32_t j = 0; j < dr.height(); ++j)
                for (int32_t i = 0; i < dr.width(); ++i) tmp->setRaw(i, j, src.getRaw(srcX + i, srcY + j));
            from = tmp.get();
            fx = fy = 0;
        }
        for (int32_t j = 0; j < dr.height(); ++j)
            for (int32_t i = 0; i < dr.width(); ++i) {
                int32_t px = dr.left + i, py = dr.top + j;
                uint32_t sv = conv(from->getRaw(fx + i, fy + j));
                dst.setRaw(px, py, rop3(r, pat.at(px, py), sv, dst.getRaw(px, py)) & mask);
            }
    } else {
        for (int32_t py = dr.top; py < dr.bottom; ++py)
            for (int32_t px = dr.left; px < dr.right; ++px)
                dst.setRaw(px, py, rop3(r, pat.at(px, py), 0, dst.getRaw(px, py)) & mask);
    }
    return dr;
}

bool blitImpl(HDC hdst, int32_t x, int32_t y, int32_t w, int32_t h, HDC hsrc, int32_t sx, int32_t sy, uint32_t rop) {
    auto d = dc(hdst);
    SurfacePtr dt = d ? d->target() : nullptr;
    if (!dt || w <= 0 || h <= 0) return false;
    uint8_t r = ropIndex(rop);
    std::shared_ptr<DC> s;
    SurfacePtr st;
    if (usesSource(r)) {
        s = dc(hsrc);
        st = s ? s->target() : nullptr;
        if (!st) return false;
    }
    Rect touched;
    {
        SurfaceLock lock(*dt, st.get());
        touched = blitPixels(*d, *dt, s.get(), st.get(), x, y, w, h, sx, sy, r);
    }
    notify(*d, touched);  // after unlocking: listeners take the window lock
    return true;
}

// A negative extent runs left/up from its origin: make it positive.
void normalize(int32_t& origin, int32_t& extent) {
    if (extent < 0) {
        origin += extent;
        extent = -extent;
    }
}

}  // namespace

bool bitBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop) {
    return blitImpl(dst, x, y, w, h, src, sx, sy, rop);
}

bool patBlt(HDC hdc, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop) {
    normalize(x, w);
    normalize(y, h);
    if (usesSource(ropIndex(rop))) return false;
    return blitImpl(hdc, x, y, w, h, 0, 0, 0, rop);
}

bool stretchBlt(HDC hdst, int32_t x, int32_t y, int32_t w, int32_t h, HDC hsrc, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, uint32_t rop) {
    if (w == sw && h == sh && w > 0 && h > 0) return bitBlt(hdst, x, y, w, h, hsrc, sx, sy, rop);
    auto d = dc(hdst);
    auto s = dc(hsrc);
    uint8_t r = ropIndex(rop);
    SurfacePtr dt = d ? d->target() : nullptr;
    if (!dt || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
    if (!usesSource(r)) return patBlt(hdst, x, y, w, h, rop);
    SurfacePtr st = s ? s->target() : nullptr;
    if (!st) return false;
    // Mirroring: a negative size on exactly one side flips that axis.
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    normalize(x, w);
    normalize(y, h);
    normalize(sx, sw);
    normalize(sy, sh);
    Rect dr;
    {
        SurfaceLock lock(*dt, st.get());
        Surface& dst = *dt;
        dr = intersect(Rect{x, y, x + w, y + h}, drawBounds(*d, dst));
        if (dr.empty()) return true;
        Converter conv(*st, dst, s->bkColor, d->textColor, d->bkColor);
        Pattern pat = usesPattern(r) ? makePattern(*d, d->brush, dst) : Pattern{};
        uint32_t mask = dst.rawMask();
        SurfacePtr copy = st == dt ? st->clone() : nullptr;
        const Surface& from = copy ? *copy : *st;
        for (int32_t py = dr.top; py < dr.bottom; ++py) {
            int64_t oy = py - y;
            if (flipY) oy = h - 1 - oy;
            int32_t srcY = sy + static_cast<int32_t>((2 * oy + 1) * sh / (2 * static_cast<int64_t>(h)));
            if (srcY < 0 || srcY >= from.height) continue;
            for (int32_t px = dr.left; px < dr.right; ++px) {
                int64_t ox = px - x;
                if (flipX) ox = w - 1 - ox;
                int32_t srcX = sx + static_cast<int32_t>((2 * ox + 1) * sw / (2 * static_cast<int64_t>(w)));
                if (srcX < 0 || srcX >= from.width) continue;
                uint32_t sv = conv(from.getRaw(srcX, srcY));
                dst.setRaw(px, py, rop3(r, pat.at(px, py), sv, dst.getRaw(px, py)) & mask);
            }
        }
    }
    notify(*d, dr);
    return true;
}

void copySurface(Surface& dst, int32_t x, int32_t y, const Surface& src, const Rect& srcRect, const Rect* clip) {
    SurfaceLock lock(dst, &src);
    Rect sr = intersect(srcRect, Rect{0, 0, src.width, src.height});
    if (sr.empty()) return;
    Rect dr{x + (sr.left - srcRect.left), y + (sr.top - srcRect.top), 0, 0};
    dr.right = dr.left + sr.width();
    dr.bottom = dr.top + sr.height();
    Rect bounds{0, 0, dst.width, dst.height};
    if (clip) bounds = intersect(bounds, *clip);
    Rect cr = intersect(dr, bounds);
    if (cr.empty()) return;
    int32_t fx = sr.left + (cr.left - dr.left), fy = sr.top + (cr.top - dr.top);
    if (fastRows(dst, cr, src, fx, fy, 0xCC)) return;
    Converter conv(src, dst, 0xFFFFFF, 0, 0xFFFFFF);
    for (int32_t j = 0; j < cr.height(); ++j)
        for (int32_t i = 0; i < cr.width(); ++i) dst.setRaw(cr.left + i, cr.top + j, conv(src.getRaw(fx + i, fy + j)));
}

// ---- pixels and shapes ----

ColorRef getPixel(HDC hdc, int32_t x, int32_t y) {
    auto d = dc(hdc);
    SurfacePtr t = d ? d->target() : nullptr;
    if (!t) return 0xFFFFFFFF;
    SurfaceLock lock(*t);
    return t->contains(x, y) ? t->getColor(x, y) : 0xFFFFFFFF;
}

ColorRef setPixel(HDC hdc, int32_t x, int32_t y, ColorRef c) {
    auto d = dc(hdc);
    SurfacePtr t = d ? d->target() : nullptr;
    if (!t) return 0xFFFFFFFF;
    ColorRef shown;
    {
        SurfaceLock lock(*t);
        Rect b = drawBounds(*d, *t);
        if (x < b.left || y < b.top || x >= b.right || y >= b.bottom) return 0xFFFFFFFF;
        t->setColor(x, y, c);
        shown = t->getColor(x, y);
    }
    notify(*d, Rect{x, y, x + 1, y + 1});
    return shown;
}

bool fillRect(HDC hdc, const Rect& r, HBRUSH brush) {
    auto d = dc(hdc);
    if (!d) return false;
    HBRUSH old = d->brush;
    d->brush = brush;  // temporary use, not a selection
    bool ok = blitImpl(hdc, r.left, r.top, r.width(), r.height(), 0, 0, 0, PATCOPY);
    d->brush = old;
    return ok;
}

bool fillSolid(HDC hdc, const Rect& r, ColorRef c) {
    HBRUSH b = createSolidBrush(c);
    bool ok = fillRect(hdc, r, b);
    deleteObject(b);
    return ok;
}

bool frameRect(HDC hdc, const Rect& r, ColorRef c) {
    if (r.empty()) return false;
    return fillSolid(hdc, {r.left, r.top, r.right, r.top + 1}, c) && fillSolid(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, c) &&
           fillSolid(hdc, {r.left, r.top, r.left + 1, r.bottom}, c) && fillSolid(hdc, {r.right - 1, r.top, r.right, r.bottom}, c);
}

bool rectangle(HDC hdc, int32_t l, int32_t t, int32_t r, int32_t b) {
    auto d = dc(hdc);
    if (!d) return false;
    auto brush = object(d->brush);
    if (brush && !brush->hollow) fillRect(hdc, {l + 1, t + 1, r - 1, b - 1}, d->brush);
    auto pen = object(d->pen);
    if (pen && !pen->hollow) frameRect(hdc, {l, t, r, b}, pen->color);
    return true;
}

bool moveTo(HDC hdc, int32_t x, int32_t y) {
    auto d = dc(hdc);
    if (!d) return false;
    d->posX = x;
    d->posY = y;
    return true;
}

bool lineTo(HDC hdc, int32_t x1, int32_t y1) {
    auto d = dc(hdc);
    SurfacePtr t = d ? d->target() : nullptr;
    if (!t) return false;
    auto pen = object(d->pen);
    int32_t x0 = d->posX, y0 = d->posY;
    d->posX = x1;
    d->posY = y1;
    if (!pen || pen->hollow) return true;
    Surface& s = *t;
    std::unique_lock<std::mutex> lock(s.guard);
    Rect b = drawBounds(*d, s);
    uint32_t raw = s.colorToRaw(pen->color);
    int half = (pen->penWidth - 1) / 2;
    int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int32_t stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    Rect touched;
    while (!(x0 == x1 && y0 == y1)) {
        for (int oy = -half; oy < pen->penWidth - half; ++oy)
            for (int ox = -half; ox < pen->penWidth - half; ++ox) {
                int32_t px = x0 + ox, py = y0 + oy;
                if (px >= b.left && py >= b.top && px < b.right && py < b.bottom) s.setRaw(px, py, raw);
            }
        touched = unite(touched, Rect{x0 - half, y0 - half, x0 - half + pen->penWidth, y0 - half + pen->penWidth});
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += stepY;
        }
    }
    lock.unlock();
    notify(*d, intersect(touched, b));
    return true;
}

}  // namespace yx::gdi
