/*
 * Builds the tile texture strips and palettes in memory, leaving the writing of the bytes to its
 * callers. textureBaseColour picks one colour per texture of a set. strip paints a 64-pixel square
 * per texture, with diagonal ribs and a light top edge, and encodes the stack as a 24-bit BMP.
 * palette writes one text line of three hex colours per texture. tileTextureFiles names all eight
 * results.
 */
#include "content/gfxtextures/textures.h"

#include <algorithm>
#include <cstdio>

#include "platform/gui/draw/image_io.h"

namespace yx::content {
namespace {

// One hue per sound group: distinct, mid-dark so that white names stay readable.
constexpr gdi::ColorRef kGroupColours[12] = {
    gdi::rgb(176, 48, 48),  gdi::rgb(192, 112, 32), gdi::rgb(160, 150, 30), gdi::rgb(80, 150, 40),
    gdi::rgb(30, 140, 100), gdi::rgb(30, 130, 160), gdi::rgb(40, 80, 180),  gdi::rgb(100, 60, 180),
    gdi::rgb(150, 50, 160), gdi::rgb(170, 50, 110), gdi::rgb(110, 110, 110), gdi::rgb(120, 90, 60)};
constexpr gdi::ColorRef kExtendedColours[6] = {gdi::rgb(60, 100, 120), gdi::rgb(120, 60, 80), gdi::rgb(70, 120, 70),
                                               gdi::rgb(130, 110, 50), gdi::rgb(90, 70, 130), gdi::rgb(60, 60, 60)};
constexpr gdi::ColorRef kDrumColour = gdi::rgb(150, 90, 40);

// Keeps a shaded channel within 0..255, so shading red 176 by +120 gives 255, not 296.
int channel(int v) { return std::clamp(v, 0, 255); }

gdi::ColorRef shade(gdi::ColorRef c, int by) {
    return gdi::rgb(channel(gdi::redOf(c) + by), channel(gdi::greenOf(c) + by), channel(gdi::blueOf(c) + by));
}

// Soft diagonal ribs of period 64 across and a light top edge; the selected look is lighter.
std::vector<uint8_t> strip(int set, int count, bool selected) {
    gdi::Surface s;
    // The strip is count squares stacked, e.g. 12 × 64 = 768 rows for the group strips.
    s.allocate(kTextureSide, kTextureSide * count, 24, true);
    for (int i = 0; i < count; ++i) {
        const gdi::ColorRef base = shade(textureBaseColour(set, i), selected ? 60 : 0);
        for (int y = 0; y < kTextureSide; ++y)
            for (int x = 0; x < kTextureSide; ++x) {
                // (x + y) mod 64 below 8 marks an 8-pixel diagonal rib lifted by 10, and the
                // pattern repeats every 64 pixels: x=60, y=10 gives 70 mod 64 = 6, a rib.
                const int rib = ((x + y) % kTextureSide) < 8 ? 10 : 0;
                // The top 16 rows are lightened from +16 at y=0 down to +1 at y=15.
                const int top = y < 16 ? 16 - y : 0;
                s.setColor(x, i * kTextureSide + y, shade(base, rib + top));
            }
    }
    return gdi::writeBmp24(s);
}

std::string hex(gdi::ColorRef c) {
    // Six hex digits and the terminator fit in 8 bytes, because each channel is 0..255.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", gdi::redOf(c), gdi::greenOf(c), gdi::blueOf(c));
    return buf;
}

std::vector<uint8_t> palette(int set, int count) {
    std::string text = "# second name, frame, selected frame (RRGGBB)\r\n";
    for (int i = 0; i < count; ++i) {
        const gdi::ColorRef base = textureBaseColour(set, i);
        // The second-name colour is the base lifted by 120 and the frame colour is the base
        // lowered by 70, both clamped; the selected frame is always white. Lines end in CRLF.
        text += hex(shade(base, 120)) + " " + hex(shade(base, -70)) + " " + hex(gdi::rgb(255, 255, 255)) + "\r\n";
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

gdi::ColorRef textureBaseColour(int set, int index) {
    // Indices outside the set clamp to its first or last colour; any set other than 0 or 1 gets
    // the drum colour.
    if (set == 0) return kGroupColours[std::clamp(index, 0, 11)];
    if (set == 1) return kExtendedColours[std::clamp(index, 0, 5)];
    return kDrumColour;
}

std::vector<TextureFile> tileTextureFiles() {
    return {{"texture.bmp", strip(0, 12, false)}, {"texture2.bmp", strip(0, 12, true)},
            {"texturea.bmp", strip(1, 6, false)}, {"textureb.bmp", strip(2, 1, false)},
            {"texturb2.bmp", strip(2, 1, true)},  {"rilo3.pal", palette(0, 12)},
            {"rilo3a.pal", palette(1, 6)},        {"rilo3b.pal", palette(2, 1)}};
}

}  // namespace yx::content
