// Fonts through FreeType with the system's metric-compatible font files. Text arrives as
// Windows-1252 bytes and is mapped to Unicode code points glyph by glyph. Each glyph
// advances the pen by its hinted advance rounded to whole pixels, and measuring uses the
// same advances, so a measured line is exactly as wide as the drawn one.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>
#include <mutex>
#include <unordered_map>

#include "platform/gui/draw/gdi_internal.h"
#include "platform/kit/text.h"

namespace yx::gdi {
using namespace detail;

namespace {

// Font files by lower-case file name, from the font folders.
const std::unordered_map<std::string, std::string>& fontFiles() {
    // Built on the first call and shared afterwards. The YX_FONT_DIR folder is walked first, and
    // emplace keeps the first path seen for a name, so a file there wins over a same-named system
    // file. Keys are lower-case, so lookups ignore case.
    static const std::unordered_map<std::string, std::string> files = [] {
        std::unordered_map<std::string, std::string> m;
        std::vector<std::string> roots;
        if (const char* extra = std::getenv("YX_FONT_DIR")) roots.emplace_back(extra);
        roots.emplace_back("/usr/share/fonts");
        roots.emplace_back("/usr/local/share/fonts");
        for (const auto& root : roots) {
            std::error_code ec;
            if (!std::filesystem::is_directory(root, ec)) continue;
            for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file(ec)) continue;
                std::string name = kit::lowerAscii(it->path().filename().string());
                if (name.size() > 4 && (name.ends_with(".ttf") || name.ends_with(".otf"))) m.emplace(name, it->path().string());
            }
        }
        return m;
    }();
    return files;
}

std::string findFile(const std::string& base) {
    auto& m = fontFiles();
    auto it = m.find(kit::lowerAscii(base));
    return it == m.end() ? std::string() : it->second;
}

// Builds a file name from a family and a style. Liberation families always carry a suffix:
// ("LiberationSerif", regular) gives "LiberationSerif-Regular.ttf". DejaVu regular has no suffix,
// and its sans faces say Oblique where its serif faces say Italic, so ("DejaVuSans", bold, italic)
// gives "DejaVuSans-BoldOblique.ttf".
std::string styled(const char* family, bool bold, bool italic, bool dejavu) {
    std::string suffix;
    if (dejavu) {
        suffix = bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : "");
        if (std::string(family).find("Serif") != std::string::npos) suffix = bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : "");
        return std::string(family) + suffix + ".ttf";
    }
    suffix = bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : "-Regular");
    return std::string(family) + suffix + ".ttf";
}

// A rendered glyph: its advance in whole pixels and its coverage bitmap.
struct Glyph {
    // left and top place the bitmap relative to the pen and the baseline, with top counting
    // upward. cover holds width times rows bytes, row by row, where 0 is empty and 255 is full
    // coverage.
    int32_t advance = 0;
    int32_t left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> cover;
};

// Every member is used under m, and each public entry point below takes that lock before it
// resolves a font.
struct Library {
    std::mutex m;
    FT_Library lib = nullptr;
    bool tried = false;
    std::map<std::string, FT_Face> faces;
    // Glyphs by face, size (26.6) and code point; cleared between calls when it grows large.
    std::map<std::tuple<FT_Face, long, char32_t>, Glyph> glyphs;

    // FreeType is started once; if that fails, every later call returns null without retrying.
    // Faces are cached by path, failures included as null, so a file that will not open is tried
    // only once. Faces are never closed here.
    FT_Face open(const std::string& file) {
        if (!tried) {
            tried = true;
            if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        }
        if (!lib || file.empty()) return nullptr;
        auto it = faces.find(file);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (FT_New_Face(lib, file.c_str(), 0, &f) != 0) f = nullptr;
        faces.emplace(file, f);
        return f;
    }
};

Library& library() {
    static Library* lib = new Library();  // lives to the end: faces stay valid for late callers
    return *lib;
}

// A font at its size, ready for use under the library lock.
struct Sized {
    FT_Face face = nullptr;
    double em = 16;
    int32_t ascent = 13, descent = 3;
    bool underline = false;
    std::string file;
};

Sized resolve(const FontRequest& req) {
    // The cache is cleared only here, at the start of a locked call. glyph() hands out references
    // into it that are held for the rest of the call, and std::map insertions keep those
    // references valid.
    if (library().glyphs.size() > 8192) library().glyphs.clear();
    Sized s;
    s.underline = req.underline;
    s.file = fontFileFor(req.face, req.weight >= 600, req.italic);
    s.face = library().open(s.file);
    // A height of 0 means 16. A negative height is the em itself; a positive one is the whole
    // ascender-to-descender cell, scaled to an em. For example, 20 with 2048 units per em and a
    // 2288-unit cell gives about 17.9 pixels.
    int32_t h = req.height == 0 ? 16 : req.height;
    if (!s.face) {
        // Without a face the metrics are estimated: a height of -20 gives em 20, ascent 16 and
        // descent 4.
        s.em = std::abs(h);
        s.ascent = static_cast<int32_t>(s.em * 0.8 + 0.5);
        s.descent = static_cast<int32_t>(s.em) - s.ascent;
        return s;
    }
    double cellUnits = static_cast<double>(s.face->ascender - s.face->descender);
    if (cellUnits <= 0) cellUnits = s.face->units_per_EM;
    s.em = h < 0 ? -h : h * s.face->units_per_EM / cellUnits;
    // The size is passed as 26.6 fixed point at 72 dpi, so points equal pixels. Ascent and descent
    // are rounded up to whole pixels, and the negative descender is negated.
    FT_Set_Char_Size(s.face, 0, static_cast<FT_F26Dot6>(std::lround(s.em * 64)), 72, 72);
    s.ascent = static_cast<int32_t>((s.face->size->metrics.ascender + 63) >> 6);
    s.descent = static_cast<int32_t>((-s.face->size->metrics.descender + 63) >> 6);
    return s;
}

FontRequest requestOf(HFONT font) {
    auto o = object(font);
    if (o && o->kind == Kind::Font) return o->font;
    return FontRequest{16, FW_NORMAL, false, false, "Arial"};
}

// Measuring and drawing both take glyphs from here, so they always agree.
const Glyph& glyph(const Sized& s, char32_t cp) {
    // The key uses the same rounded 26.6 size that resolve set on the shared face, so a glyph is
    // loaded at this call's size. Sizes that round alike share entries.
    auto key = std::make_tuple(s.face, std::lround(s.em * 64), cp);
    auto& cache = library().glyphs;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Glyph g;
    if (s.face && FT_Load_Char(s.face, cp, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = s.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // The advance is rounded to the nearest pixel: 600 (9.375 pixels) becomes (600 + 32) >> 6
        // = 9.
        g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int32_t>(bm.width);
        g.rows = static_cast<int32_t>(bm.rows);
        g.cover.resize(static_cast<size_t>(bm.width) * bm.rows);
        // Mono bitmaps pack eight pixels per byte, leftmost in the high bit, and are widened to 0
        // or 255. Other modes are read one byte per pixel.
        unsigned pitch = static_cast<unsigned>(std::abs(bm.pitch));
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col)
                g.cover[row * bm.width + col] = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                                    ? (((bm.buffer[row * pitch + col / 8] >> (7 - col % 8)) & 1) ? 255 : 0)
                                                    : bm.buffer[row * pitch + col];
    } else if (!s.face) {
        g.advance = static_cast<int32_t>(s.em / 2);
    }
    return cache.emplace(key, std::move(g)).first->second;
}

int32_t advance(const Sized& s, char32_t cp) { return glyph(s, cp).advance; }

int32_t lineWidth(const Sized& s, std::string_view text) {
    int32_t w = 0;
    for (unsigned char c : text) w += advance(s, cp1252ToUnicode(c));
    return w;
}

// Draws one line with its top-left cell corner at (x, y); underlineAt marks one character.
void drawLine(DC& d, const Sized& s, int32_t x, int32_t y, std::string_view text, int underlineAt, const Rect& clip) {
    // Without a target nothing is drawn and nothing is notified.
    SurfacePtr target = d.target();
    if (!target) return;
    Surface& dst = *target;
    std::unique_lock<std::mutex> lock(dst.guard);
    Rect bounds = intersect(drawBounds(d, dst), clip);
    int32_t width = lineWidth(s, text);
    int32_t height = s.ascent + s.descent;
    // An opaque background fills the whole cell, line width by ascent plus descent, before any
    // glyph is plotted.
    if (d.bkMode == OPAQUE) {
        Rect cell = intersect(Rect{x, y, x + width, y + height}, bounds);
        for (int32_t py = cell.top; py < cell.bottom; ++py)
            for (int32_t px = cell.left; px < cell.right; ++px) dst.setColor(px, py, d.bkColor);
    }
    ColorRef tc = d.textColor;
    uint32_t rawText = dst.colorToRaw(tc);
    // Surfaces of 16 bits or more blend coverage into the existing pixels. Others set the raw text
    // colour where coverage reaches 128 and leave the remaining pixels untouched.
    bool blend = dst.bitCount >= 16 && !dst.monoDdb;
    auto plot = [&](int32_t px, int32_t py, int a) {
        if (px < bounds.left || py < bounds.top || px >= bounds.right || py >= bounds.bottom || a <= 0) return;
        if (!blend) {
            if (a >= 128) dst.setRaw(px, py, rawText);
            return;
        }
        if (a >= 255) {
            dst.setRaw(px, py, rawText);
            return;
        }
        ColorRef b = dst.getColor(px, py);
        // This is a rounded weighted mean: coverage 128 of white over black gives (255*128 + 127)
        // / 255 = 128.
        auto mix = [a](int f, int g) { return (f * a + g * (255 - a) + 127) / 255; };
        dst.setColor(px, py, rgb(mix(redOf(tc), redOf(b)), mix(greenOf(tc), greenOf(b)), mix(blueOf(tc), blueOf(b))));
    };
    int32_t pen = x;
    int32_t baseline = y + s.ascent;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = glyph(s, cp1252ToUnicode(static_cast<unsigned char>(text[i])));
        int32_t adv = g.advance;
        int32_t gx = pen + g.left, gy = baseline - g.top;
        for (int32_t row = 0; row < g.rows; ++row)
            for (int32_t col = 0; col < g.width; ++col)
                plot(gx + col, gy + row, g.cover[static_cast<size_t>(row * g.width + col)]);
        // The underline lies one pixel below the baseline and spans the character's advance. A
        // font underline marks every character; underlineAt marks one.
        if (s.underline || static_cast<int>(i) == underlineAt)
            for (int32_t px = pen; px < pen + adv; ++px) plot(px, baseline + 1, 255);
        pen += adv;
    }
    lock.unlock();  // listeners take the window lock
    notify(d, intersect(Rect{x, y, x + width, y + height}, bounds));
}

// Removes "&" prefixes: "&&" is a literal "&", "&x" underlines x.
std::string stripPrefix(std::string_view text, int* underlineAt) {
    std::string out;
    *underlineAt = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&') *underlineAt = static_cast<int>(out.size());
        } else if (text[i] == '&') {
            continue;  // a lone trailing "&" shows nothing
        }
        out.push_back(text[i]);
    }
    return out;
}

// Splits the text at "\n", dropping a "\r" before it. When wrap is set, lines are filled word by
// word at single spaces and joined with one space. A word wider than maxWidth still gets its own
// line unbroken. Empty paragraphs give one empty line each.
std::vector<std::string> wrapLines(const Sized& s, std::string_view text, bool wrap, int32_t maxWidth) {
    std::vector<std::string> lines;
    std::string cur;
    auto flushWords = [&](std::string_view para) {
        if (!wrap) {
            lines.emplace_back(para);
            return;
        }
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            std::string word(para.substr(i, j - i));
            std::string trial = line.empty() ? word : line + " " + word;
            // If a line fits "aa bb" but not "aa bb cc", it breaks before "cc". The first word of
            // a line is always taken.
            if (!line.empty() && lineWidth(s, trial) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
            i = j + 1;
        }
        lines.push_back(line);
    };
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            std::string_view para = text.substr(start, i - start);
            if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
            flushWords(para);
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace

// Bytes 0x80 to 0x9F are looked up in the table; every other byte is its own code point.
char32_t cp1252ToUnicode(uint8_t c) {
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
    return c;
}

// Table entries stay below 0x10000, so three bytes suffice. For example, byte 0xE9 becomes U+00E9,
// written as C3 A9.
std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) {
        char32_t cp = cp1252ToUnicode(b);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string utf8ToCp1252(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        char32_t cp;
        // The lead byte gives the length. Continuation bytes are taken without checking. A stray
        // or cut-off lead byte becomes "?" and only that byte is skipped.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > in.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
        i += len;
        // ASCII and 0xA0 to 0xFF map to the same byte. Any other code point is searched among
        // bytes 0x80 to 0x9F and becomes "?" when no byte maps to it.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char mapped = '?';
        for (int c = 0x80; c < 0xA0; ++c)
            if (cp1252ToUnicode(static_cast<uint8_t>(c)) == cp) mapped = static_cast<char>(c);
        out.push_back(mapped);
    }
    return out;
}

// Tests on the lower-case name run in order: narrow, monospaced, serif without "sans", known sans
// names, else DejaVu Sans. So "Arial Narrow" is narrow, and "Microsoft Sans Serif" falls to
// Liberation Sans.
std::string fontFileFor(std::string_view faceName, bool bold, bool italic) {
    std::string f = kit::lowerAscii(faceName);
    const char* family = "LiberationSans";
    bool dejavu = false;
    if (f.find("narrow") != std::string::npos) family = "LiberationSansNarrow";
    else if (f.find("courier") != std::string::npos || f.find("mono") != std::string::npos || f.find("console") != std::string::npos ||
             f == "fixedsys" || f == "terminal")
        family = "LiberationMono";
    else if (f.find("times") != std::string::npos || (f.find("serif") != std::string::npos && f.find("sans") == std::string::npos) ||
             f == "georgia" || f == "garamond" || f == "book antiqua")
        family = "LiberationSerif";
    else if (f == "arial" || f.find("sans serif") != std::string::npos || f == "tahoma" || f == "verdana" || f == "helvetica" ||
             f == "system" || f == "small fonts" || f == "arial black" || f == "trebuchet ms" || f == "segoe ui" || f.empty())
        family = "LiberationSans";
    else {
        family = "DejaVuSans";
        dejavu = true;
    }
    // Fallbacks go styled file, plain family, styled DejaVu, plain DejaVu, plain Liberation Sans.
    // An empty result leaves resolve without a face.
    std::string file = findFile(styled(family, bold, italic, dejavu));
    if (file.empty()) file = findFile(styled(family, false, false, dejavu));
    if (file.empty()) file = findFile(styled("DejaVuSans", bold, italic, true));
    if (file.empty()) file = findFile("DejaVuSans.ttf");
    if (file.empty()) file = findFile("LiberationSans-Regular.ttf");
    return file;
}

// Points assume 96 pixels per inch, kept to two decimals, so a 16-pixel em is 12 points. The file
// is empty when the face did not open.
std::optional<FontInfo> fontInfo(HFONT font) {
    auto o = object(font);
    if (!o || o->kind != Kind::Font) return std::nullopt;
    std::lock_guard<std::mutex> g(library().m);
    Sized s = resolve(o->font);
    FontInfo fi;
    fi.requestedFace = o->font.face;
    fi.file = s.face ? s.file : std::string();
    fi.pixelEm = s.em;
    fi.points = std::round(s.em * 72.0 / 96.0 * 100.0) / 100.0;
    fi.ascent = s.ascent;
    fi.descent = s.descent;
    fi.height = s.ascent + s.descent;
    fi.aveCharWidth = advance(s, U'x');
    return fi;
}

// The text is measured as one line, so CR and LF bytes are measured as glyphs, and the height is
// one line.
Size textExtent(HDC hdc, std::string_view text) {
    auto d = dc(hdc);
    if (!d) return {};
    std::lock_guard<std::mutex> g(library().m);
    Sized s = resolve(requestOf(d->font));
    return {lineWidth(s, text), s.ascent + s.descent};
}

bool textOut(HDC hdc, int32_t x, int32_t y, std::string_view text) {
    auto d = dc(hdc);
    if (!d || !d->target()) return false;
    std::lock_guard<std::mutex> g(library().m);
    Sized s = resolve(requestOf(d->font));
    drawLine(*d, s, x, y, text, -1, Rect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
    return true;
}

// Prefixes are stripped unless DT_NOPREFIX is set. DT_SINGLELINE removes CR and LF; otherwise
// lines split at newlines and wrap to r's width under DT_WORDBREAK. DT_CALCRECT only stretches r
// to fit and needs no target.
int32_t drawText(HDC hdc, std::string_view text, Rect& r, uint32_t flags) {
    auto d = dc(hdc);
    if (!d) return 0;
    std::lock_guard<std::mutex> g(library().m);
    Sized s = resolve(requestOf(d->font));
    int underlineAt = -1;
    std::string shown = (flags & DT_NOPREFIX) ? std::string(text) : stripPrefix(text, &underlineAt);
    int32_t lineH = s.ascent + s.descent;
    std::vector<std::string> lines;
    if (flags & DT_SINGLELINE) {
        std::string one;
        for (char c : shown)
            if (c != '\r' && c != '\n') one.push_back(c);
        lines.push_back(one);
    } else {
        lines = wrapLines(s, shown, (flags & DT_WORDBREAK) != 0, r.width());
    }
    int32_t total = lineH * static_cast<int32_t>(lines.size());
    if (flags & DT_CALCRECT) {
        int32_t w = 0;
        for (const auto& l : lines) w = std::max(w, lineWidth(s, l));
        r.right = r.left + w;
        r.bottom = r.top + total;
        return total;
    }
    if (!d->target()) return 0;
    Rect clip = (flags & DT_NOCLIP) ? Rect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2} : r;
    int32_t y = r.top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER) y = r.top + (r.height() - lineH) / 2;
        else if (flags & DT_BOTTOM) y = r.bottom - lineH;
    }
    int first = 0;
    for (const auto& l : lines) {
        int32_t w = lineWidth(s, l);
        int32_t x = r.left;
        if (flags & DT_CENTER) x = r.left + (r.width() - w) / 2;
        else if (flags & DT_RIGHT) x = r.right - w;
        // underlineAt counts characters of the whole shown text; subtracting earlier line lengths
        // gives its index within its own line.
        int ul = underlineAt >= first && underlineAt < first + static_cast<int>(l.size()) ? underlineAt - first : -1;
        drawLine(*d, s, x, y, l, ul, clip);
        first += static_cast<int>(l.size());
        y += lineH;
    }
    // A vertically centred single line returns its offset plus its height: a 30-pixel box and a
    // 16-pixel line give top + 7, so 23 is returned.
    return (flags & DT_SINGLELINE) && (flags & DT_VCENTER) ? y - r.top : total;
}

}  // namespace yx::gdi
