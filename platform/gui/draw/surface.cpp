/*
 * Sets up pixel storage and reads and writes single pixels at every supported depth. allocate
 * checks the size and depth, takes zeroed memory (started on a huge-page boundary when large) and
 * fills in the layout fields and a colour table of the right size. getRaw and setRaw pack values
 * into the memory row chosen by row(), and rawToColor and colorToRaw map between those raw values
 * and ColorRef colours. clone and convertTo build a new surface through allocate, then copy the
 * bytes or convert each pixel through its colour.
 */
#include "platform/gui/draw/surface.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace yx::gdi {

namespace {
constexpr int32_t kMaxSide = 32768;
// Caps one surface at 1 GiB; allocate tests this by division so that stride times height cannot
// overflow first.
constexpr size_t kMaxBytes = size_t(1) << 30;

bool validDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// A window's backing and its frames are megabytes that are written whole at once; on small
// pages each 4 KiB costs a fault of its own (a new window took tens of milliseconds of
// them). Such surfaces ask for huge pages: the block is taken one huge page larger, so the
// pixels can start on a huge-page boundary.
constexpr size_t kHugePage = size_t(2) << 20;
// Surfaces of at least 1 MiB take the huge-page path.
constexpr size_t kHugeFrom = size_t(1) << 20;

uint8_t* hugePageStart(uint8_t* block, size_t pixels) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
    // Rounds up to the next 2 MiB boundary; a block at 0x1001000 gives 0x1200000.
    const uintptr_t at = (begin + kHugePage - 1) & ~(kHugePage - 1);
    // Only whole huge pages inside the block.
    const size_t whole = (begin + pixels + kHugePage - at) & ~(kHugePage - 1);
    (void)::madvise(reinterpret_cast<void*>(at), whole, MADV_HUGEPAGE);
    // The returned start is less than one huge page past the block, so n pixel bytes still fit in
    // the n + kHugePage block; a failed madvise only leaves ordinary pages.
    return reinterpret_cast<uint8_t*>(at);
}
}  // namespace

size_t dibStride(int64_t width, int bitCount) {
    if (width < 0 || width > kMaxSide || !validDepth(bitCount)) return 0;
    uint64_t bitsPerRow = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount);
    // Bits per row rounded up to whole 32-bit words: width 101 at 24 bits is 2424 bits, 76 words,
    // 304 bytes.
    return static_cast<size_t>(((bitsPerRow + 31) / 32) * 4);
}

bool Surface::allocate(int32_t w, int32_t h, int bpp, bool topDownRows) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || !validDepth(bpp)) return false;
    size_t s = dibStride(w, bpp);
    // A full 32768-wide 32-bit row is 131072 bytes, which allows at most 8192 rows.
    if (s == 0 || s > kMaxBytes / static_cast<size_t>(h)) return false;
    size_t n = s * static_cast<size_t>(h);
    // calloc hands out fresh pages of a large block already zeroed (clearing only what it
    // reuses), so a picture read or drawn over whole is not written twice.
    const bool huge = n >= kHugeFrom;
    std::unique_ptr<uint8_t[], FreePixels> mem(static_cast<uint8_t*>(std::calloc(huge ? n + kHugePage : n, 1)));
    if (!mem) return false;
    // Nothing is changed before this point, so a failed allocation leaves the surface as it was.
    storage_ = std::move(mem);
    // bits may lie inside the block rather than at its start, and storage_ owns and frees the
    // block itself.
    bits = huge ? hugePageStart(storage_.get(), n) : storage_.get();
    width = w;
    height = h;
    bitCount = bpp;
    topDown = topDownRows;
    stride = s;
    // A table that already has 2^bpp entries is kept, which is what lets clone carry its colours
    // through. A new 1-bit table is black then white.
    if (bpp <= 8 && palette.size() != (size_t(1) << bpp)) {
        palette.assign(size_t(1) << bpp, 0);
        if (bpp == 1) palette[1] = 0xFFFFFF;
    }
    if (bpp > 8) palette.clear();
    return true;
}

uint32_t Surface::getRaw(int32_t x, int32_t y) const {
    const uint8_t* r = row(y);
    switch (bitCount) {
        // Bits go most significant first: x = 10 reads byte 1, bit 5.
        case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1u;
        // An even x is the high nibble.
        case 4: return (x & 1) ? (r[x >> 1] & 15u) : (r[x >> 1] >> 4);
        case 8: return r[x];
        case 16: return static_cast<uint32_t>(r[2 * x] | (r[2 * x + 1] << 8));
        case 24: return static_cast<uint32_t>(r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16));
        default: {
            uint32_t v;
            std::memcpy(&v, r + 4 * static_cast<size_t>(x), 4);
            return v;
        }
    }
}

void Surface::setRaw(int32_t x, int32_t y, uint32_t v) {
    uint8_t* r = row(y);
    switch (bitCount) {
        case 1: {
            uint8_t m = static_cast<uint8_t>(0x80u >> (x & 7));
            if (v & 1) r[x >> 3] |= m;
            else r[x >> 3] &= static_cast<uint8_t>(~m);
            break;
        }
        case 4:
            if (x & 1) r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0xF0) | (v & 15));
            else r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0x0F) | ((v & 15) << 4));
            break;
        case 8: r[x] = static_cast<uint8_t>(v); break;
        case 16:
            r[2 * x] = static_cast<uint8_t>(v);
            r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            break;
        case 24:
            r[3 * x] = static_cast<uint8_t>(v);
            r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
            r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
            break;
        default: std::memcpy(r + 4 * static_cast<size_t>(x), &v, 4); break;
    }
}

ColorRef Surface::rawToColor(uint32_t raw) const {
    // An index past the table's end reads as black.
    if (bitCount <= 8) return raw < palette.size() ? colorRefFromQuad(palette[raw]) : 0;
    if (bitCount == 16) {
        int r, g, b;
        if (mask565) {
            r = (raw >> 11) & 31;
            g = (raw >> 5) & 63;
            b = raw & 31;
            // Top bits are copied into the low ones so full scale maps to 255: r = 31 gives 248 |
            // 7.
            return rgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
        }
        r = (raw >> 10) & 31;
        g = (raw >> 5) & 31;
        b = raw & 31;
        return rgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    return colorRefFromQuad(raw);
}

uint32_t Surface::colorToRaw(ColorRef c) const {
    if (bitCount <= 8) {
        // Squared RGB distance; the first entry wins a tie, an exact match ends the search, and an
        // empty table yields 0.
        uint32_t best = 0;
        int bestD = std::numeric_limits<int>::max();
        for (size_t i = 0; i < palette.size(); ++i) {
            ColorRef p = colorRefFromQuad(palette[i]);
            int dr = redOf(p) - redOf(c), dg = greenOf(p) - greenOf(c), db = blueOf(p) - blueOf(c);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = static_cast<uint32_t>(i);
                if (d == 0) break;
            }
        }
        return best;
    }
    if (bitCount == 16) {
        if (mask565)
            return static_cast<uint32_t>(((redOf(c) >> 3) << 11) | ((greenOf(c) >> 2) << 5) | (blueOf(c) >> 3));
        return static_cast<uint32_t>(((redOf(c) >> 3) << 10) | ((greenOf(c) >> 3) << 5) | (blueOf(c) >> 3));
    }
    return quadFromColorRef(c);
}

std::shared_ptr<Surface> Surface::clone() const {
    auto s = std::make_shared<Surface>();
    s->palette = palette;
    s->mask565 = mask565;
    s->monoDdb = monoDdb;
    // Fails, returning nullptr, for a surface that was never allocated, since allocate rejects
    // width 0.
    if (!s->allocate(width, height, bitCount, topDown)) return nullptr;
    s->palette = palette;
    // Same width and depth give the same stride, so byteSize matches.
    std::memcpy(s->bits, bits, byteSize());
    return s;
}

std::shared_ptr<Surface> Surface::convertTo(int bpp, bool topDownRows, const std::vector<uint32_t>* table) const {
    auto s = std::make_shared<Surface>();
    if (!s->allocate(width, height, bpp, topDownRows)) return nullptr;
    if (bpp <= 8) {
        size_t n = size_t(1) << bpp;
        if (table) {
            s->palette = *table;
            // A given table is cut or padded with black to exactly 2^bpp entries.
            s->palette.resize(n, 0);
        } else {
            for (size_t i = 0; i < n; ++i) {
                // A grey ramp: 2 entries give 0 and 255, and 16 give steps of 17.
                uint32_t g = static_cast<uint32_t>(i * 255 / (n - 1));
                s->palette[i] = g | (g << 8) | (g << 16);
            }
        }
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) s->setColor(x, y, getColor(x, y));
    return s;
}

SurfacePtr makeSurface(int32_t w, int32_t h, int bpp, bool topDown) {
    auto s = std::make_shared<Surface>();
    // nullptr when the size or depth is rejected.
    if (!s->allocate(w, h, bpp, topDown)) return nullptr;
    return s;
}

}  // namespace yx::gdi
