/*
 * Reads a line-based skin text into named parts and a menu look, loads each part's picture, and
 * paints parts as a rounded vertical gradient, a nine-slice picture, a border and centred text.
 * parseSkin requires "yxskn 1" as the first meaningful line, then fills parts from part ... end
 * blocks and the menu look from menu ... end blocks, skipping any value line it cannot read
 * instead of failing. loadSkinFile reads the file, parses it with the file's folder as the base
 * for picture paths, and loads pictures only once parsing succeeded. paintPart needs only the part
 * and its state.
 */
#include "outside/activeskin/skin.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/draw/image_io.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::activeskin {
namespace {

// Coordinates outside plus or minus 10000, like radii above kMaxRadius, are read as not numbers,
// so the line that holds them is ignored.
constexpr int32_t kMaxCoordinate = 10000;
constexpr int32_t kMaxRadius = 200;
// The count is checked on every part line, so at 256 parts even a repeated name ends the parse
// with an error.
constexpr size_t kMaxParts = 256;

// Only blanks and tabs separate words; the views point into line, which must outlive them, and an
// empty or blank line gives no words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The rest of the line from word index `from` on, blanks between words kept.
std::string restOf(std::string_view line, const std::vector<std::string_view>& w, size_t from) {
    if (from >= w.size()) return {};
    // The offset comes from the word's address inside line: "font 10 bold Arial Black" from word 3
    // yields "Arial Black", inner blanks kept.
    const size_t start = static_cast<size_t>(w[from].data() - line.data());
    return std::string(kit::trim(line.substr(start)));
}

std::optional<int32_t> number(std::string_view w, int32_t low, int32_t high) {
    // At most nine characters means at most 999999999, which fits before the range check; "-"
    // alone, "+5" and "1x" are refused.
    if (w.empty() || w.size() > 9) return std::nullopt;
    bool negative = w[0] == '-';
    std::string_view digits = negative ? w.substr(1) : w;
    if (digits.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<gdi::ColorRef> colour(std::string_view w) {
    // Exactly six hex digits, read as red, green and blue pairs: "FF8000" gives rgb(255, 128, 0).
    if (w.size() != 6) return std::nullopt;
    uint32_t v = 0;
    for (char c : w) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return gdi::rgb(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255));
}

struct FontSpec {
    double points;
    bool bold;
    std::string face;
};
std::optional<FontSpec> font(std::string_view line, const std::vector<std::string_view>& w) {
    // The line must read "font <points 1..72> bold|normal <face>", and the face may run over
    // several words.
    if (w.size() < 4) return std::nullopt;
    const std::optional<int32_t> points = number(w[1], 1, 72);
    if (!points) return std::nullopt;
    if (w[2] != "bold" && w[2] != "normal") return std::nullopt;
    return FontSpec{static_cast<double>(*points), w[2] == "bold", restOf(line, w, 3)};
}

}  // namespace

SkinPart* Skin::part(std::string_view name) {
    for (SkinPart& p : parts)
        if (kit::equalText(p.name, name)) return &p;
    return nullptr;
}

const SkinPart* Skin::part(std::string_view name) const {
    // The const overload shares the search with the non-const one.
    return const_cast<Skin*>(this)->part(name);
}

SkinResult parseSkin(std::string_view bytes, std::string_view skinFolder) {
    SkinResult result;
    Skin skin;
    kit::TextInput in{std::string(bytes)};
    std::string line;
    bool header = false;
    enum class Block { None, Part, Menu } block = Block::None;
    SkinPart* current = nullptr;
    // Reading stops at the end of the input or at the first line that cannot be read.
    while (!in.atEnd() && in.lineInput(line).isOk()) {
        const std::vector<std::string_view> w = words(line);
        // Blank lines and lines whose first word begins with '#' are skipped everywhere, before
        // the header too; w[0] is never empty, so indexing it is in range.
        if (w.empty() || w[0][0] == '#') continue;
        if (!header) {
            // The first meaningful line must be exactly the two words "yxskn 1".
            if (w.size() != 2 || w[0] != "yxskn" || w[1] != "1") {
                result.error = "not a skin file";
                return result;
            }
            header = true;
            continue;
        }
        const std::string_view key = w[0];
        if (block == Block::None) {
            if (key == "part" && w.size() >= 2) {
                if (skin.parts.size() >= kMaxParts) {
                    result.error = "too many parts";
                    return result;
                }
                const std::string name = restOf(line, w, 1);
                // current may point into skin.parts because push_back is only reached outside a
                // block, so nothing reallocates the vector while a block is open.
                if (skin.part(name)) {
                    current = skin.part(name);  // a repeated part continues the first
                } else {
                    skin.parts.push_back(SkinPart{});
                    current = &skin.parts.back();
                    current->name = name;
                }
                block = Block::Part;
            } else if (key == "menu") {
                block = Block::Menu;
            }
            // Outside a block only "part <name>" and "menu" have an effect.
            continue;  // anything else outside a block is ignored
        }
        // "end" closes either kind of block and drops the current part.
        if (key == "end") {
            block = Block::None;
            current = nullptr;
            continue;
        }
        if (block == Block::Menu) {
            MenuLook& m = skin.menu;
            // The colour keys: which field a key names, then its value when it is a colour.
            gdi::ColorRef* field = key == "fill"            ? &m.fill
                                   : key == "text"          ? &m.text
                                   : key == "highlight"     ? &m.highlight
                                   : key == "highlighttext" ? &m.highlightText
                                   : key == "border"        ? &m.border
                                                            : nullptr;
            if (field) {
                if (w.size() >= 2)
                    if (const std::optional<gdi::ColorRef> c = colour(w[1])) *field = c.value();
            } else if (key == "font") {
                if (std::optional<FontSpec> f = font(line, w)) {
                    m.fontPoints = f->points;
                    m.bold = f->bold;
                    m.fontFace = f->face;
                }
            }
            continue;
        }
        // In a part block current is always set, since opening one assigns it and "end" clears
        // both together.
        SkinPart& p = *current;
        // The rect is taken only when all four numbers are valid, so one bad value leaves the
        // earlier rect in place.
        if (key == "rect" && w.size() == 5) {
            const auto l = number(w[1], -kMaxCoordinate, kMaxCoordinate), t = number(w[2], -kMaxCoordinate, kMaxCoordinate);
            const auto wd = number(w[3], 0, kMaxCoordinate), h = number(w[4], 0, kMaxCoordinate);
            if (l && t && wd && h) {
                p.left = *l;
                p.top = *t;
                p.width = *wd;
                p.height = *h;
            }
        } else if (key == "fill" && (w.size() == 2 || w.size() == 3)) {
            const auto top = colour(w[1]);
            // A single colour gives a flat fill, with top and bottom equal.
            const auto bottom = w.size() == 3 ? colour(w[2]) : top;
            if (top && bottom) {
                p.fill = *top;
                p.fillBottom = *bottom;
            }
        } else if ((key == "hover" || key == "pressed" || key == "border" || key == "color") && w.size() == 2) {
            const auto c = colour(w[1]);
            // An invalid colour leaves the field as it was.
            if (!c) continue;
            if (key == "hover") p.hover = c;
            else if (key == "pressed") p.pressed = c;
            else if (key == "border") p.border = c;
            else p.fontColor = *c;
        } else if (key == "radius" && w.size() == 2) {
            if (const auto r = number(w[1], 0, kMaxRadius)) p.radius = *r;
        } else if (key == "font") {
            if (std::optional<FontSpec> f = font(line, w)) {
                p.fontPoints = f->points;
                p.bold = f->bold;
                p.fontFace = f->face;
            }
        } else if (key == "picture" && w.size() == 6) {
            const auto l = number(w[2], 0, kMaxCoordinate), t = number(w[3], 0, kMaxCoordinate);
            const auto r = number(w[4], 0, kMaxCoordinate), b = number(w[5], 0, kMaxCoordinate);
            // A path confinedJoin refuses, or any bad slice number, puts the file name into
            // refusedPictures and keeps the part's earlier picture and slice.
            std::optional<std::string> path = sys::confinedJoin(skinFolder, w[1], true);
            if (!path || !l || !t || !r || !b) {
                result.refusedPictures.emplace_back(w[1]);
                continue;
            }
            p.picture = *path;
            p.slice = {*l, *t, *r, *b};
        }
    }
    // Input that is empty or only blanks and comments never reached a header.
    if (!header) {
        result.error = "not a skin file";
        return result;
    }
    // The skin is refused unless it has every part the message box lays out.
    for (std::string_view name : kBoxParts) {
        if (!skin.part(name)) {
            result.error = "the skin has no part \"" + std::string(name) + "\"";
            return result;
        }
    }
    result.skin = std::move(skin);
    return result;
}

SkinResult loadSkinFile(std::string_view windowsPath) {
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(windowsPath);
    if (!bytes) {
        SkinResult r;
        r.error = "the skin file cannot be read";
        return r;
    }
    SkinResult r = parseSkin(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                             sys::folderOf(windowsPath));
    // Pictures are loaded only for a skin that parsed, from the same folder the paths were joined
    // to.
    if (r.skin) loadPictures(*r.skin, sys::folderOf(windowsPath));
    return r;
}

void loadPictures(Skin& skin, std::string_view skinFolder) {
    for (SkinPart& p : skin.parts) {
        if (p.picture.empty()) continue;
        // A picture file that cannot be read leaves pictureSurface unchanged.
        if (const auto bytes = sys::readFileBeneath(skinFolder, p.picture))
            p.pictureSurface = gdi::readPicture(bytes->data(), bytes->size());
    }
}

void fillRounded(gdi::HDC dc, const gdi::Rect& r, int32_t radius, gdi::ColorRef top, gdi::ColorRef bottom) {
    const int32_t h = r.height();
    if (h <= 0 || r.width() <= 0) return;
    // The radius is capped at half the shorter side: radius 4 on row 0 gives d = 3.5, sqrt(16 -
    // 12.25) ≈ 1.94, inset round(2.06) = 2; row 3 gives d = 0.5 and inset 0.
    radius = std::clamp(radius, 0, std::min(r.width(), h) / 2);
    auto channel = [](gdi::ColorRef c, int shift) { return static_cast<int>((c >> shift) & 255); };
    for (int32_t y = 0; y < h; ++y) {
        int32_t inset = 0;
        const int32_t fromEdge = std::min(y, h - 1 - y);
        if (fromEdge < radius) {
            const double d = radius - fromEdge - 0.5;
            inset = static_cast<int32_t>(std::lround(radius - std::sqrt(std::max(0.0, double(radius) * radius - d * d))));
        }
        // The blend runs from 0 on the top row to 1 on the bottom one; a one-row rectangle uses
        // the top colour alone.
        const double f = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
        auto mix = [&](int shift) {
            return static_cast<int>(std::lround(channel(top, shift) + (channel(bottom, shift) - channel(top, shift)) * f));
        };
        const gdi::ColorRef c = gdi::rgb(mix(0), mix(8), mix(16));
        gdi::fillSolid(dc, {r.left + inset, r.top + y, r.right - inset, r.top + y + 1}, c);
    }
}

namespace {

void paintPicture(gdi::HDC dc, const SkinPart& p, const gdi::Rect& r) {
    const gdi::SurfacePtr& s = p.pictureSurface;
    if (!s || s->width <= 0 || s->height <= 0) return;
    gdi::HBITMAP bmp = gdi::bitmapFromSurface(s);
    gdi::HDC src = gdi::createCompatibleDC(dc);
    gdi::HGDIOBJ old = gdi::selectObject(src, bmp);
    // Slice edges larger than the picture are cut down to its size.
    const NineSlice n{std::min(p.slice.left, s->width), std::min(p.slice.top, s->height),
                      std::min(p.slice.right, s->width), std::min(p.slice.bottom, s->height)};
    // The picture and the target are each cut into a 3 x 3 grid: a 30-wide picture with left and
    // right slices of 10 drawn 100 wide gives sx {0, 10, 20, 30} and dx {0, 10, 90, 100}, so
    // corners copy at 1:1 and the middle stretches 10 to 80; max keeps the middle from going
    // negative when the slices overlap.
    const int32_t sx[4] = {0, n.left, std::max(n.left, s->width - n.right), s->width};
    const int32_t sy[4] = {0, n.top, std::max(n.top, s->height - n.bottom), s->height};
    const int32_t dx[4] = {r.left, r.left + n.left, std::max(r.left + n.left, r.right - n.right), r.right};
    const int32_t dy[4] = {r.top, r.top + n.top, std::max(r.top + n.top, r.bottom - n.bottom), r.bottom};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int32_t w = dx[i + 1] - dx[i], h = dy[j + 1] - dy[j];
            const int32_t sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            // Cells of zero or negative size on either side are skipped.
            if (w > 0 && h > 0 && sw > 0 && sh > 0)
                gdi::stretchBlt(dc, dx[i], dy[j], w, h, src, sx[i], sy[j], sw, sh, gdi::SRCCOPY);
        }
    // The old object is selected back before the DC and bitmap are freed.
    gdi::selectObject(src, old);
    gdi::deleteDC(src);
    gdi::deleteObject(bmp);
}

}  // namespace

void paintPart(gdi::HDC dc, const SkinPart& p, PartState state) {
    const gdi::Rect r{p.left, p.top, p.left + p.width, p.top + p.height};
    if (r.empty()) return;
    gdi::ColorRef top = p.fill, bottom = p.fillBottom;
    // Pressed wins over hover, and either state replaces the gradient with one flat colour.
    if (state.pressed && p.pressed) top = bottom = *p.pressed;
    else if (state.hover && p.hover) top = bottom = *p.hover;
    fillRounded(dc, r, p.radius, top, bottom);
    paintPicture(dc, p, r);
    // The border is drawn only when the part has square corners.
    if (p.border && p.radius == 0) gdi::frameRect(dc, r, *p.border);
    if (p.text.empty()) return;
    // The font is created for each paint and freed again at its end.
    gdi::HFONT f = gdi::createPointFont(p.fontPoints, p.bold ? gdi::FW_BOLD : gdi::FW_NORMAL, false, p.fontFace);
    gdi::HGDIOBJ old = gdi::selectObject(dc, f);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, p.fontColor);
    gdi::Rect t = r;
    // Pressed text moves one pixel right and down.
    if (state.pressed) {
        t.left += 1;
        t.top += 1;
    }
    gdi::drawText(dc, p.text, t, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    gdi::selectObject(dc, old);
    gdi::deleteObject(f);
}

}  // namespace yx::activeskin
