// The cross-fade buffer: a picture with a colour table, or of 16-bit pixels, mixes as the
// same picture in 32 bits does, at every phase, inside the picture and where an area leaves it.
#include <gtest/gtest.h>

#include "app/ui/draw/blend_port.h"
#include "platform/gui/draw/gdi.h"

namespace yx::ui::draw {
namespace {

struct Picture {
    gdi::HDC dc = 0;
    gdi::HBITMAP bitmap = 0;
    PictureSet set() const { return {dc, 0, 0, 0, 0}; }
    ~Picture() {
        gdi::deleteDC(dc);
        gdi::deleteObject(bitmap);
    }
};

// A 40 x 30 picture of `bits` bits (16 bits: 5-6-5 when asked): colour (x * 7 + y * 3) % 200
// of a table of 200 colours, each of them one a 16-bit pixel can hold.
void fill(Picture& p, int bits, bool sixBitGreen = false) {
    gdi::DibInfo info;
    info.width = 40;
    info.height = -30;
    info.bitCount = bits;
    info.mask565 = sixBitGreen;
    std::vector<uint32_t> table;
    for (uint32_t i = 0; i < 200; ++i) {
        const uint32_t r = i * 37 % 32, g = i * 91 % 64, b = i * 13 % 32;
        table.push_back((r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2));
    }
    if (bits == 8) info.colors = table;
    uint8_t* pixels = nullptr;
    p.bitmap = gdi::createDibSection(info, &pixels);
    ASSERT_NE(p.bitmap, 0);
    p.dc = gdi::createCompatibleDC();
    gdi::selectObject(p.dc, p.bitmap);
    const gdi::SurfacePtr s = gdi::dcSurface(p.dc);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const uint32_t index = uint32_t(x * 7 + y * 3) % 200;
            if (bits == 8) s->setRaw(x, y, index);
            else if (bits == 16) s->setColor(x, y, gdi::ColorRef(table[index] >> 16 | (table[index] & 0xFF00) | (table[index] & 0xFF) << 16));
            else s->setRaw(x, y, table[index]);
        }
}

TEST(LayerBlend, PicturesOfFewerBitsMixAsTheirColoursDo) {
  for (const auto& [bits, sixBitGreen] : {std::pair{8, false}, std::pair{16, false}, std::pair{16, true}}) {
    SCOPED_TRACE(std::to_string(bits) + (sixBitGreen ? " 5-6-5" : ""));
    Picture indexed, full;
    fill(indexed, bits, sixBitGreen);
    fill(full, 32);
    // The 32-bit picture shows exactly the colours the other one holds.
    const gdi::SurfacePtr from = gdi::dcSurface(indexed.dc), to = gdi::dcSurface(full.dc);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) to->setColor(x, y, from->getColor(x, y));
    auto a = layerBlend(), b = layerBlend();
    ASSERT_NE(a->GFX_AnimationSwapInit(40, 30), 0);
    ASSERT_NE(b->GFX_AnimationSwapInit(40, 30), 0);
    struct Case { int32_t x1, y1, x2, y2, cw, ch; };
    for (const Case c : {Case{0, 0, 10, 5, 20, 15}, Case{20, 15, 0, 0, 20, 15}, Case{30, 20, 5, 5, 20, 15}}) {
        for (int32_t percent : {1, 33, 50, 99}) {
            a->GFX_AnimationPhase(indexed.set(), c.x1, c.y1, c.x2, c.y2, c.cw, c.ch, percent);
            b->GFX_AnimationPhase(full.set(), c.x1, c.y1, c.x2, c.y2, c.cw, c.ch, percent);
            const gdi::SurfacePtr sa = gdi::dcSurface(a->bufferDC()), sb = gdi::dcSurface(b->bufferDC());
            for (int32_t y = 0; y < c.ch; ++y)
                for (int32_t x = 0; x < c.cw; ++x)
                    ASSERT_EQ(sa->getColor(x, y), sb->getColor(x, y)) << c.x1 << "," << c.y1 << " " << percent << "% " << x
                                                                      << "," << y;
        }
    }
  }
}

}  // namespace
}  // namespace yx::ui::draw
