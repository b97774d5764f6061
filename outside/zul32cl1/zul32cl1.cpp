// The drawing library: tiles from texture strips, level bars and the picture cross-fade,
// drawn straight into DIB sections of the drawing layer.
#include "outside/zul32cl1/zul32cl1.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/draw/text_fitting.h"
#include "platform/sys/files.h"

namespace {

using namespace yx;
using gdi::ColorRef;

// Upper bound for every width, height and coordinate the library accepts, checked before any
// surface is made or any pixel arithmetic is done.
constexpr int32_t kMaxSide = 16384;

// Colours for one tile, taken from one palette line in this field order: second-name text, frame,
// and frame in the selected look. Tiles without a palette line keep these defaults.
struct TextureColours {
    ColorRef name2 = gdi::rgb(255, 255, 255);
    ColorRef frame = gdi::rgb(0, 0, 0);
    ColorRef selectedFrame = gdi::rgb(255, 255, 255);
};

// One registered texture strip: count bands of equal height stacked top to bottom, band i being
// the background of tile i.
struct TextureSet {
    gdi::SurfacePtr normal;
    gdi::SurfacePtr selected;  // the normal strip again when the set has no second file
    int32_t count = 0;
    // How far, from 0 to 100, rows 1 and h-2 of a tile are darkened toward black.
    int32_t shadePercent = 0;
    std::vector<TextureColours> colours;
};

struct Bar {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// A memory DC over a 24-bit top-down DIB section that can be replaced by a larger one.
struct GrowingContext {
    gdi::HDC dc = 0;
    gdi::HBITMAP bitmap = 0;
    gdi::SurfacePtr surface;

    // Makes a new DIB of exactly w by h and swaps it into the DC; old pixels are not carried over.
    // The negative height makes the DIB top-down, so row 0 is the top line. The old bitmap is
    // deleted only after the fresh one is selected, so the DC never holds a deleted bitmap.
    bool resize(int32_t w, int32_t h) {
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
        gdi::DibInfo info;
        info.width = w;
        info.height = -h;
        info.bitCount = 24;
        gdi::HBITMAP fresh = gdi::createDibSection(info);
        if (!fresh) return false;
        if (!dc) dc = gdi::createCompatibleDC(0);
        if (!dc) {
            gdi::deleteObject(fresh);
            return false;
        }
        gdi::selectObject(dc, fresh);
        if (bitmap) gdi::deleteObject(bitmap);
        bitmap = fresh;
        surface = gdi::surfaceOf(fresh);
        return surface != nullptr;
    }
    // Grows but never shrinks: each side becomes the larger of current and requested, so 300x40
    // asked for 200x60 becomes 300x60. Returns true without changes when the surface is already
    // big enough.
    bool atLeast(int32_t w, int32_t h) {
        if (surface && surface->width >= w && surface->height >= h) return true;
        return resize(std::max(w, surface ? surface->width : 0), std::max(h, surface ? surface->height : 0));
    }
    void release() {
        if (dc) gdi::deleteDC(dc);  // deselects the bitmap
        if (bitmap) gdi::deleteObject(bitmap);
        dc = bitmap = 0;
        surface.reset();
    }
};

// Shared state behind one mutex. The functions here take lock before touching it, and pixel writes
// also take the target surface's guard, after lock.
struct Library {
    std::mutex lock;
    int32_t window = 0;
    GrowingContext tiles;
    // Height of every tile, set by GFX_SampleInit and 0 before it.
    int32_t tileHeight = 0;
    int32_t textX = 0, textY = 0;
    gdi::HFONT font = 0;
    std::vector<TextureSet> sets;
    // Level bars; a bar's number is its index plus one.
    std::vector<std::optional<Bar>> bars;
    // Target of the picture cross-fade, kept apart from the tile surface.
    GrowingContext swap;
};

// A function-local static, so the state is built on first use.
Library& lib() {
    static Library l;
    return l;
}

// A null C string becomes an empty string.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Clamps in 64 bits before narrowing, so out-of-range input saturates instead of wrapping;
// clampInt(20000, -16384, 16384) gives 16384.
int32_t clampInt(int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); }

// One line of the palette file: three colours as RRGGBB hex digits.
std::optional<TextureColours> parseColourLine(const std::string& line) {
    // For "FF8000 000000,FFFFFF" this gives an orange second name, a black frame and a white
    // selected frame. Spaces, tabs and commas before each colour are skipped, and text after the
    // third colour is ignored. A short or non-hex field rejects the whole line.
    ColorRef c[3];
    size_t at = 0;
    for (ColorRef& out : c) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',')) ++at;
        if (at + 6 > line.size()) return std::nullopt;
        uint32_t v = 0;
        for (size_t i = 0; i < 6; ++i) {
            char ch = line[at + i];
            int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        at += 6;
        // v holds RRGGBB, so red is the top byte.
        out = gdi::rgb(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255));
    }
    return TextureColours{c[0], c[1], c[2]};
}

// Collects one entry per accepted line. Empty, '#' and unparsable lines are skipped without taking
// an index, so the k-th accepted line colours tile k. An unreadable file gives an empty list, and
// every tile keeps the defaults.
std::vector<TextureColours> readPalette(const std::string& path) {
    std::vector<TextureColours> out;
    auto bytes = sys::readWholeFile(path);
    if (!bytes) return out;
    std::string all(bytes->begin(), bytes->end());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        // Drops the carriage return of CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') {
            if (auto c = parseColourLine(line)) out.push_back(*c);
        }
        start = end + 1;
    }
    return out;
}

// Loads a picture and converts it to 24-bit top-down, so drawTile can copy rows byte for byte.
// Pictures with fewer rows than bands are rejected, since each band needs at least one row.
gdi::SurfacePtr loadStrip(const std::string& path, int32_t count) {
    if (path.empty()) return nullptr;
    gdi::SurfacePtr s = gdi::loadPictureFile(path);
    if (!s || s->width <= 0 || s->height < count) return nullptr;
    if (s->bitCount != 24 || !s->topDown) s = s->convertTo(24, true);
    return s;
}

// A weighted average with rounding: percent 0 returns a and 100 returns b. For a=200, b=0 and
// percent=30 it gives (14000+50)/100 = 140.
uint8_t channelMix(int a, int b, int percent) { return static_cast<uint8_t>((a * (100 - percent) + b * percent + 50) / 100); }

// Writes in the DIB's blue-green-red byte order.
void putPixel(uint8_t* row, int32_t x, ColorRef c) {
    row[3 * x] = static_cast<uint8_t>(gdi::blueOf(c));
    row[3 * x + 1] = static_cast<uint8_t>(gdi::greenOf(c));
    row[3 * x + 2] = static_cast<uint8_t>(gdi::redOf(c));
}

// Fills rows 0 to h-1 of the tile surface with band index of the given set, frames it and writes
// the two names. Returns 1 when drawn, and 0 for an unknown set or index, a bad width or a failed
// grow. set counts from 1 and index from 0. The caller reads the drawn tile from the DC that
// GFX_SampleInit returned.
int32_t drawTile(bool selectedLook, int32_t set, int32_t index, int32_t width, const char* name, const char* name2) {
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    // tiles.dc exists only after GFX_SampleInit.
    if (!l.tiles.dc || set < 1 || set > static_cast<int32_t>(l.sets.size())) return 0;
    const TextureSet& t = l.sets[static_cast<size_t>(set - 1)];
    if (!t.normal || index < 0 || index >= t.count || width <= 0 || width > kMaxSide) return 0;
    const int32_t h = l.tileHeight;
    if (!l.tiles.atLeast(width, h)) return 0;
    const gdi::Surface& strip = selectedLook ? *t.selected : *t.normal;
    // loadStrip ensures strip.height >= count, so band is at least 1.
    const int32_t band = strip.height / t.count;
    const TextureColours colours =
        index < static_cast<int32_t>(t.colours.size()) ? t.colours[static_cast<size_t>(index)] : TextureColours{};
    // A set without its own selected strip also keeps the normal frame colour in the selected
    // look.
    const bool ownSelectedLook = selectedLook && t.selected != t.normal;
    const ColorRef frame = ownSelectedLook ? colours.selectedFrame : colours.frame;
    {
        gdi::Surface& dst = *l.tiles.surface;
        std::lock_guard<std::mutex> pixels(dst.guard);
        for (int32_t y = 0; y < h; ++y) {
            // Stretches the band to the tile height by nearest row. A 60-row strip with 3 bands
            // gives band 20; with h=40 and index 1, y=10 reads row 20 + 10*20/40 = 25.
            const int32_t ty = index * band + (band > 0 ? static_cast<int32_t>(static_cast<int64_t>(y) * band / h) : 0);
            const uint8_t* src = strip.row(ty);
            uint8_t* row = dst.row(y);
            // Top and bottom rows are solid frame; the left and right columns are set after the
            // row is filled.
            const bool edge = y == 0 || y == h - 1;
            // With h=20, rows 0 and 19 are frame and rows 1 and 18 are shaded.
            const int shade = (y == 1 || y == h - 2) ? t.shadePercent : 0;
            if (edge) {
                for (int32_t x = 0; x < width; ++x) putPixel(row, x, frame);
                continue;
            }
            // Unshaded rows are copied in strip-width chunks: a 64-pixel strip on a 150-pixel tile
            // copies 64, 64 and 22 pixels.
            if (shade == 0) {
                // The texture row repeated at its own width.
                for (int32_t x = 0; x < width; x += strip.width)
                    std::memcpy(row + 3 * x, src, 3 * static_cast<size_t>(std::min(strip.width, width - x)));
            } else {
                // Shaded rows go pixel by pixel, wrapping x into the strip and moving each channel
                // toward black by shadePercent.
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t* p = src + 3 * (x % strip.width);
                    for (int c = 0; c < 3; ++c) row[3 * x + c] = channelMix(p[c], 0, shade);
                }
            }
            putPixel(row, 0, frame);
            putPixel(row, width - 1, frame);
        }
    }
    const gdi::HDC dc = l.tiles.dc;
    // Clipping to the inside keeps the text off the frame.
    gdi::setClipRect(dc, gdi::Rect{1, 1, width - 1, h - 1});
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    // Names too long for the tile are shortened between words, never clipped at its edge.
    const int32_t room = width - 1 - l.textX;
    const auto measure = [dc](std::string_view s) { return gdi::textExtent(dc, s).cx; };
    // The first name uses the font and text colour already in the DC; the second goes one line
    // below it.
    gdi::textOut(dc, l.textX, l.textY, gdi::fitText(text(name), room, measure));
    const std::string second = gdi::fitText(text(name2), room, measure);
    if (!second.empty()) {
        // "Ag" spans ascender and descender, giving the line height.
        const int32_t line = gdi::textExtent(dc, "Ag").cy;
        // Restored afterwards so the next first name keeps the DC's own colour.
        const ColorRef own = gdi::setTextColor(dc, colours.name2);
        gdi::textOut(dc, l.textX, l.textY + line, second);
        gdi::setTextColor(dc, own);
    }
    // Clipping is removed so later drawing into the DC is not confined to this tile.
    gdi::setClipRect(dc, std::nullopt);
    return 1;
}

// Reads pixel (x, y) (visual, y = 0 top) of a picture as a slot holds it.
struct PictureReader {
    // Points into the caller's pixel memory.
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
    bool bottomUp = true;
    int bitCount = 0;
    size_t stride = 0;
    const uint8_t* table = nullptr;
    uint32_t tableEntries = 0;

    // Maps visual rows to stored ones: bottom-up with height 4 puts y=0 in stored row 3.
    const uint8_t* rowAt(int32_t y) const { return bits + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y); }
    // Turns one pixel into blue-green-red. Indexed formats look it up in the colour table, whose
    // four-byte entries start with blue.
    void bgr(const uint8_t* row, int32_t x, uint8_t out[3]) const {
        uint32_t index = 0;
        switch (bitCount) {
        case 24:
            std::memcpy(out, row + 3 * x, 3);
            return;
        case 32:
            std::memcpy(out, row + 4 * x, 3);
            return;
        case 16: {
            const uint32_t v = static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
            // Widens 5 bits to 8 by repeating the top bits, so 31 becomes 255 and 16 becomes 132.
            const auto five = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
            out[0] = five(v & 31), out[1] = five((v >> 5) & 31), out[2] = five((v >> 10) & 31);
            return;
        }
        case 8: index = row[x]; break;
        // The high nibble holds the left pixel.
        case 4: index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15; break;
        // The most significant bit holds the leftmost pixel.
        case 1: index = (row[x / 8] >> (7 - (x & 7))) & 1; break;
        default: break;
        }
        // Indices past the table give black.
        if (index < tableEntries) std::memcpy(out, table + 4 * index, 3);
        else out[0] = out[1] = out[2] = 0;
    }
};

// n pixels of a picture row from pixel x0 as packed blue-green-red bytes: the row itself when
// it holds them so, else converted into scratch with the format chosen once for the row.
using Palette = std::array<std::array<uint8_t, 3>, 256>;

// Builds the 8-bit lookup once per picture instead of reading the table per pixel; at most 256
// entries are copied.
Palette paletteOf(const PictureReader& p) {
    Palette colours{};  // an index past the table's entries is black, as bgr reads it
    for (uint32_t c = 0; c < std::min<uint32_t>(p.tableEntries, 256); ++c) std::memcpy(colours[c].data(), p.table + 4 * c, 3);
    return colours;
}

// A 24-bit row is returned in place without copying. Other formats fill scratch, resized to 3*n
// bytes, so the result holds only until the next call with the same scratch.
const uint8_t* bgrSpan(const PictureReader& p, const Palette& colours, const uint8_t* row, int64_t x0, int64_t n,
                       std::vector<uint8_t>& scratch) {
    if (p.bitCount == 24) return row + 3 * x0;
    scratch.resize(static_cast<size_t>(3 * n));
    uint8_t* o = scratch.data();
    if (p.bitCount == 32) {
        const uint8_t* src = row + 4 * x0;
        for (int64_t i = 0; i < n; ++i) std::memcpy(o + 3 * i, src + 4 * i, 3);
    } else if (p.bitCount == 16) {  // 5-5-5, each channel widened as bgr does
        const uint8_t* src = row + 2 * x0;
        for (int64_t i = 0; i < n; ++i) {
            const uint32_t v = static_cast<uint32_t>(src[2 * i] | (src[2 * i + 1] << 8));
            const uint32_t c[3] = {v & 31, (v >> 5) & 31, (v >> 10) & 31};
            for (int k = 0; k < 3; ++k) o[3 * i + k] = static_cast<uint8_t>((c[k] << 3) | (c[k] >> 2));
        }
    } else if (p.bitCount == 8) {
        // An 8-bit index never exceeds 255, so colours covers every value.
        for (int64_t i = 0; i < n; ++i) std::memcpy(o + 3 * i, colours[row[x0 + i]].data(), 3);
    } else {
        // 1-bit and 4-bit rows fall back to reads pixel by pixel.
        for (int64_t i = 0; i < n; ++i) p.bgr(row, static_cast<int32_t>(x0 + i), o + 3 * i);
    }
    return o;
}

// The cross-fade of two byte runs in 16-bit steps the compiler keeps in vector registers; the
// same rounding as channelMix.
void mixBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n, int percent) {
    // 255*100 + 50 fits in 16 bits, so no sum overflows. For a=10, b=250 and percent=25 the result
    // is (750+6250+50)/100 = 70.
    const auto wa = static_cast<uint16_t>(100 - percent), wb = static_cast<uint16_t>(percent);
    for (int64_t k = 0; k < n; ++k) {
        const auto v = static_cast<uint16_t>(static_cast<uint16_t>(a[k] * wa) + static_cast<uint16_t>(b[k] * wb) + 50);
        out[k] = static_cast<uint8_t>(v / 100);
    }
}

// Reads a little-endian 32-bit value.
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24); }

// Reads a BITMAPINFOHEADER at info: size at 0, width at 4, height at 8, bit count at 14,
// compression at 16 and colours used at 32. Only uncompressed pictures pass whose header width
// equals w and whose height is h or -h. The header's sign, not h's, decides the row order.
std::optional<PictureReader> describePicture(const void* bits, int32_t w, int32_t h, const void* info) {
    if (!bits || !info || w <= 0 || h == 0 || w > kMaxSide || h < -kMaxSide || h > kMaxSide) return std::nullopt;
    const auto* header = static_cast<const uint8_t*>(info);
    const uint32_t size = le32(header);
    const auto infoWidth = static_cast<int32_t>(le32(header + 4));
    const auto infoHeight = static_cast<int32_t>(le32(header + 8));
    const int bitCount = header[14] | (header[15] << 8);
    const uint32_t compression = le32(header + 16);
    const uint32_t used = le32(header + 32);
    if (size < 40 || infoWidth != w || (infoHeight != h && infoHeight != -h)) return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    if (compression != 0) return std::nullopt;
    PictureReader r;
    r.bits = static_cast<const uint8_t*>(bits);
    r.width = w;
    r.height = infoHeight < 0 ? -infoHeight : infoHeight;
    r.bottomUp = infoHeight > 0;
    r.bitCount = bitCount;
    r.stride = gdi::dibStride(w, bitCount);
    if (r.stride == 0) return std::nullopt;
    // For indexed formats the table follows the header at header+size; colours used 0 means the
    // full 2^bitCount entries.
    if (bitCount <= 8) {
        const uint32_t full = 1u << bitCount;
        if (used > full) return std::nullopt;
        r.tableEntries = used == 0 ? full : used;
        r.table = header + size;
    }
    return r;
}

}  // namespace

// Zero is refused and leaves the stored window as it was.
ZUL32CL1_API int32_t GFX_SetActiveWindow(int32_t hwnd) {
    if (hwnd == 0) return 0;
    std::lock_guard<std::mutex> g(lib().lock);
    lib().window = hwnd;
    return 1;
}

// Sets tile height, text origin and font, and returns the tile DC as the handle callers draw from.
// A new height rebuilds the surface at exactly h, keeping the wider of the old and new widths.
// With the same height, the width can only grow.
ZUL32CL1_API int32_t GFX_SampleInit(int32_t h, int32_t width, int32_t x, int32_t y, int32_t wert6, const char* font,
                                    int32_t size) {
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    if (h <= 0 || h > kMaxSide || width <= 0 || width > kMaxSide) return 0;
    if (l.tiles.dc && l.tileHeight != h) {
        if (!l.tiles.resize(std::max(width, l.tiles.surface->width), h)) return 0;
    } else if (!l.tiles.atLeast(width, h)) {
        return 0;
    }
    l.tileHeight = h;
    l.textX = clampInt(x, -kMaxSide, kMaxSide);
    l.textY = clampInt(y, -kMaxSide, kMaxSide);
    // Sizes outside 1..200 fall back to 8 points, an empty name means Arial, and a nonzero wert6
    // selects bold.
    const double points = size > 0 && size <= 200 ? size : 8;
    gdi::HFONT f = gdi::createPointFont(points, wert6 != 0 ? gdi::FW_BOLD : gdi::FW_NORMAL, false,
                                        text(font).empty() ? std::string("Arial") : text(font));
    // The new font is selected before the old one is deleted, so the DC never holds a deleted
    // font. A failed create keeps the old font.
    if (f) {
        gdi::selectObject(l.tiles.dc, f);
        if (l.font) gdi::deleteObject(l.font);
        l.font = f;
    }
    return l.tiles.dc;
}

// Loads both strips and the palette before taking the lock, then appends the set and returns its
// 1-based number. Returns 0 when n is outside 1..256 or the normal strip fails to load.
ZUL32CL1_API int32_t GFX_SampleAddTexturePair(const char* texture, const char* selectedTexture, const char* palette, int32_t n,
                                              int32_t a, int32_t /*period*/) {
    if (n < 1 || n > 256) return 0;
    TextureSet set;
    set.count = n;
    set.normal = loadStrip(text(texture), n);
    if (!set.normal) return 0;
    set.selected = loadStrip(text(selectedTexture), n);
    // A missing or differently sized selected strip is replaced by the normal one, so drawTile can
    // use the same band arithmetic on both.
    if (!set.selected || set.selected->width != set.normal->width || set.selected->height != set.normal->height)
        set.selected = set.normal;
    set.shadePercent = clampInt(a, 0, 100);
    set.colours = readPalette(text(palette));
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    l.sets.push_back(std::move(set));
    return static_cast<int32_t>(l.sets.size());
}

// Draws the normal look; the two trailing arguments are ignored.
ZUL32CL1_API int32_t GFX_SampleZeichne(int32_t set, int32_t index, int32_t width, const char* name, const char* name2,
                                       int32_t, int32_t) {
    return drawTile(false, set, index, width, name, name2);
}

// Like GFX_SampleZeichne, with the selected strip and the selected frame colour.
ZUL32CL1_API int32_t GFX_SampleZeichneSel(int32_t set, int32_t index, int32_t width, const char* name,
                                          const char* name2, int32_t, int32_t) {
    return drawTile(true, set, index, width, name, name2);
}

// Returns the 1-based bar number that GFX_VolBarDraw takes.
ZUL32CL1_API int32_t GFX_VolBarInit(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || x < -kMaxSide || x > kMaxSide || y < -kMaxSide || y > kMaxSide)
        return 0;
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    l.bars.push_back(Bar{x, y, w, h});
    return static_cast<int32_t>(l.bars.size());
}

// Copies the bar under the lock and draws outside it into the caller's DC: a dark background, then
// a green part in proportion to level out of 32767.
ZUL32CL1_API int32_t GFX_VolBarDraw(int32_t bar, int32_t level, int32_t hdc) {
    if (level < 1 || level > 32767 || hdc == 0) return 0;
    Bar b;
    {
        Library& l = lib();
        std::lock_guard<std::mutex> g(l.lock);
        if (bar < 1 || bar > static_cast<int32_t>(l.bars.size()) || !l.bars[static_cast<size_t>(bar - 1)]) return 0;
        b = *l.bars[static_cast<size_t>(bar - 1)];
    }
    const gdi::Rect all{b.x, b.y, b.x + b.w, b.y + b.h};
    if (!gdi::fillSolid(hdc, all, gdi::rgb(16, 16, 24))) return 0;
    // A bar wider than tall fills from the left; otherwise, squares included, it fills from the
    // bottom.
    if (b.w > b.h) {
        // Rounded to nearest: w=200 and level 16384 give (3276800+16383)/32767 = 100 pixels.
        const auto filled = static_cast<int32_t>((static_cast<int64_t>(b.w) * level + 16383) / 32767);
        gdi::fillSolid(hdc, gdi::Rect{b.x, b.y, b.x + filled, b.y + b.h}, gdi::rgb(40, 220, 60));
    } else {
        const auto filled = static_cast<int32_t>((static_cast<int64_t>(b.h) * level + 16383) / 32767);
        gdi::fillSolid(hdc, gdi::Rect{b.x, b.y + b.h - filled, b.x + b.w, b.y + b.h}, gdi::rgb(40, 220, 60));
    }
    return 1;
}

// Grows the fade surface when needed and returns its DC; it must run before GFX_AnimationPhase.
ZUL32CL1_API int32_t GFX_AnimationSwapInit(int32_t w, int32_t h) {
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    if (!l.swap.atLeast(w, h)) return 0;
    return l.swap.dc;
}

// For each row j and column i, writes into the fade surface the mix of picture pixels (x1+i, y1+j)
// and (x2+i, y2+j). Percent 0 gives the first and 100 the second. Only the part of cw by ch where
// both sources lie inside the picture is written; other pixels keep their old content.
ZUL32CL1_API int32_t GFX_AnimationPhase(const void* bits, int32_t w, int32_t h, const void* info, int32_t x1,
                                        int32_t y1, int32_t x2, int32_t y2, int32_t cw, int32_t ch, int32_t percent) {
    const auto picture = describePicture(bits, w, h, info);
    if (!picture || cw <= 0 || ch <= 0 || cw > kMaxSide || ch > kMaxSide) return 0;
    const PictureReader& p = *picture;
    // The part of the area both looks cover inside the picture.
    const int64_t i0 = std::max<int64_t>({0, -int64_t{x1}, -int64_t{x2}});
    const int64_t i1 = std::min<int64_t>({cw, int64_t{p.width} - x1, int64_t{p.width} - x2});
    const int64_t j0 = std::max<int64_t>({0, -int64_t{y1}, -int64_t{y2}});
    const int64_t j1 = std::min<int64_t>({ch, int64_t{p.height} - y1, int64_t{p.height} - y2});
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    // Returns 0 until GFX_AnimationSwapInit has made the DC.
    if (!l.swap.dc || !l.swap.atLeast(cw, ch)) return 0;
    const int mix = std::clamp(percent, 0, 100);
    gdi::Surface& dst = *l.swap.surface;
    std::lock_guard<std::mutex> pixels(dst.guard);
    const int64_t n = std::max<int64_t>(i1 - i0, 0);
    // Per-thread scratch keeps its capacity across calls and is not shared between threads.
    thread_local std::vector<uint8_t> firstRow, secondRow;
    // Only 8-bit pictures use the prebuilt table.
    const Palette colours = p.bitCount == 8 ? paletteOf(p) : Palette{};
    for (int64_t j = j0; j < j1 && n > 0; ++j) {
        const uint8_t* a = bgrSpan(p, colours, p.rowAt(static_cast<int32_t>(y1 + j)), x1 + i0, n, firstRow);
        const uint8_t* b = bgrSpan(p, colours, p.rowAt(static_cast<int32_t>(y2 + j)), x2 + i0, n, secondRow);
        mixBytes(a, b, dst.row(static_cast<int32_t>(j)) + 3 * i0, 3 * n, mix);
    }
    return 1;
}

// Frees the tiles, font, texture sets and fade surface; bars remain until GFX_VolBarClose. After
// this, tile drawing and fades return 0 until their init runs again.
ZUL32CL1_API int32_t GFX_SampleClose() {
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    l.tiles.release();
    if (l.font) gdi::deleteObject(l.font);
    l.font = 0;
    l.tileHeight = 0;
    l.sets.clear();
    l.swap.release();
    l.window = 0;
    return 1;
}

// Bar numbers start again at 1 after this.
ZUL32CL1_API int32_t GFX_VolBarClose() {
    Library& l = lib();
    std::lock_guard<std::mutex> g(l.lock);
    l.bars.clear();
    return 1;
}
