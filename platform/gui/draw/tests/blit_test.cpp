#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/draw/gdi.h"

namespace yx::gdi {
namespace {

// A memory DC with a fresh DIB section of the given depth selected.
struct Canvas {
    HDC dc = 0;
    HBITMAP bmp = 0;
    uint8_t* bits = nullptr;
    Canvas(int32_t w, int32_t h, int bpp, std::vector<uint32_t> colors = {}) {
        DibInfo info;
        info.width = w;
        info.height = h;
        info.bitCount = bpp;
        info.colors = std::move(colors);
        bmp = createDibSection(info, &bits);
        dc = createCompatibleDC();
        selectObject(dc, bmp);
    }
    ~Canvas() {
        deleteDC(dc);
        deleteObject(bmp);
    }
    Surface& s() { return *dcSurface(dc); }
};

// A window's DC tells its window each rectangle it drew, so the window shows it; one asked for
// without that notice is not made. A picture's DC draws for nobody.
TEST(WindowDC, TellsItsWindowWhatWasDrawnAndIsNotMadeWithoutTheNotice) {
    const SurfacePtr window = makeSurface(40, 30, 32);
    std::vector<Rect> told;
    const HDC shown = createWindowDC(window, [&](const Rect& r) { told.push_back(r); });
    ASSERT_NE(shown, 0);
    EXPECT_EQ(createWindowDC(window, {}), 0);
    ASSERT_TRUE(fillSolid(shown, {2, 3, 12, 13}, rgb(200, 10, 10)));
    EXPECT_EQ(told, (std::vector<Rect>{Rect{2, 3, 12, 13}}));
    const HDC picture = createSurfaceDC(window);
    ASSERT_TRUE(fillSolid(picture, {20, 3, 30, 13}, rgb(10, 200, 10)));
    EXPECT_EQ(getPixel(shown, 25, 8), rgb(10, 200, 10));
    EXPECT_EQ(told.size(), 1u);
    deleteDC(picture);
    deleteDC(shown);
}

TEST(DibLayout, RowsArePaddedToFourBytesForEveryDepth) {
    struct Case { int32_t w; int bpp; size_t stride; };
    for (Case c : {Case{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {7, 4, 4}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8},
                   {101, 24, 304}, {1, 24, 4}, {3, 32, 12}})
        EXPECT_EQ(dibStride(c.w, c.bpp), c.stride) << c.w << "x" << c.bpp;
}

TEST(DibLayout, BottomUpRowsStoreTheTopRowLast) {
    Canvas up(2, 3, 8), down(2, -3, 8);
    up.s().setRaw(1, 0, 7);
    down.s().setRaw(1, 0, 7);
    EXPECT_EQ(up.bits[2 * 4 + 1], 7);  // stride 4, memory row 2 is the top
    EXPECT_EQ(down.bits[1], 7);
}

TEST(DibLayout, RawPixelsRoundTripAtEveryDepth) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        Canvas c(9, 2, bpp);
        uint32_t mask = c.s().rawMask();
        for (int32_t x = 0; x < 9; ++x) c.s().setRaw(x, 1, (0x9E3779B9u * static_cast<uint32_t>(x + 1)) & mask);
        for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(c.s().getRaw(x, 1), (0x9E3779B9u * static_cast<uint32_t>(x + 1)) & mask) << bpp;
        for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(c.s().getRaw(x, 0), 0u) << "neighbour row touched at " << bpp;
    }
}

TEST(BitBlt, SourceOperationsCombineEveryByte) {
    const ColorRef src = rgb(0xF0, 0x0F, 0x55), dst = rgb(0xCC, 0x3C, 0xFF);
    struct C { uint32_t rop; int (*f)(int, int); };
    const C cases[] = {{SRCCOPY, [](int s, int) { return s; }},
                       {SRCAND, [](int s, int d) { return s & d; }},
                       {SRCPAINT, [](int s, int d) { return s | d; }},
                       {SRCINVERT, [](int s, int d) { return s ^ d; }},
                       {SRCERASE, [](int s, int d) { return s & ~d & 255; }}};
    for (int bpp : {24, 32}) {
        for (const C& c : cases) {
            Canvas a(4, 4, bpp), b(4, 4, bpp);
            fillSolid(a.dc, {0, 0, 4, 4}, src);
            fillSolid(b.dc, {0, 0, 4, 4}, dst);
            ASSERT_TRUE(bitBlt(b.dc, 1, 1, 2, 2, a.dc, 0, 0, c.rop));
            ColorRef want = rgb(c.f(0xF0, 0xCC), c.f(0x0F, 0x3C), c.f(0x55, 0xFF));
            EXPECT_EQ(getPixel(b.dc, 1, 1), want) << std::hex << c.rop << " at " << std::dec << bpp;
            EXPECT_EQ(getPixel(b.dc, 2, 2), want);
            EXPECT_EQ(getPixel(b.dc, 0, 0), dst) << "outside the target untouched";
            EXPECT_EQ(getPixel(b.dc, 3, 3), dst);
        }
    }
}

TEST(BitBlt, TwentyFourBitPicturesCopyIntoThirtyTwoBitImagesPixelForPixel) {
    Canvas src(5, -4, 24), up(5, 4, 24), dst(8, -6, 32);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            src.s().setColor(x, y, rgb(10 * x, 20 * y, 7 + x + y));
            up.s().setColor(x, y, rgb(10 * x, 20 * y, 7 + x + y));
        }
    for (Canvas* from : {&src, &up}) {
        fillSolid(dst.dc, {0, 0, 8, 6}, rgb(1, 2, 3));
        // Clipped on the right and at the bottom; the source's first column is skipped.
        ASSERT_TRUE(bitBlt(dst.dc, 4, 3, 5, 5, from->dc, 1, 0, SRCCOPY));
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool inside = x >= 4 && y >= 3;
                EXPECT_EQ(dst.s().getColor(x, y), inside ? rgb(10 * (x - 3), 20 * (y - 3), 7 + x - 3 + y - 3) : rgb(1, 2, 3))
                    << x << "," << y;
                EXPECT_EQ(dst.s().getRaw(x, y) >> 24, 0u);
            }
        // Whole rows of five: four pixels at once and one alone.
        ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 5, 4, from->dc, 0, 0, SRCCOPY));
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(dst.s().getColor(x, y), rgb(10 * x, 20 * y, 7 + x + y)) << x << "," << y;
        EXPECT_EQ(dst.s().getColor(5, 0), rgb(1, 2, 3));
    }
}

// Copies, ANDs, ORs and XORs into 24- and 32-bit targets go row by row for every source
// layout they take (colour tables of 1, 4 and 8 bits, 16 bits of both shapes, 24 and 32 bits,
// either row order);
// each must give what the per-pixel rule gives: the operation on the source's raw value
// between identical layouts, otherwise on the target's raw value of the source's colour (a
// 32-bit source's top byte dropped, a 32-bit target's top byte combined with 0).
TEST(BitBlt, RowWiseOperationsIntoTrueColourMatchThePixelRuleOnOddWidths) {
    struct Layout { int bpp; int32_t rows; bool mask565 = false; };  // rows < 0: top-down
    struct Operation { uint32_t rop; uint32_t (*apply)(uint32_t s, uint32_t d); };
    const Operation operations[] = {{SRCCOPY, [](uint32_t s, uint32_t) { return s; }},
                                    {SRCAND, [](uint32_t s, uint32_t d) { return s & d; }},
                                    {SRCPAINT, [](uint32_t s, uint32_t d) { return s | d; }},
                                    {SRCINVERT, [](uint32_t s, uint32_t d) { return s ^ d; }}};
    const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA, 0x808080,
                                         0x010203, 0x0A0B0C, 0xFFFFFF, 0x400000, 0x004000, 0x000040, 0x777777,
                                         0x333333, 0xABCDEF};
    const auto before = [](int32_t x, int32_t y) { return 0xA5000000u | (static_cast<uint32_t>(x * 29 + y * 83) * 0x010307u); };
    for (const Operation& op : operations)
        for (const Layout from : {Layout{1, 4}, Layout{4, -4}, Layout{8, 4}, Layout{8, -4}, Layout{16, 4},
                                  Layout{16, -4, true}, Layout{24, 4}, Layout{24, -4}, Layout{32, -4}, Layout{32, 4}})
            for (const Layout to : {Layout{24, -6}, Layout{24, 6}, Layout{32, -6}, Layout{32, 6}})
                for (int32_t width : {1, 3, 5, 7, 13, 37}) {
                    Canvas src(width + 1, from.rows, from.bpp, table), dst(width + 3, to.rows, to.bpp);
                    src.s().mask565 = from.mask565;
                    for (int32_t y = 0; y < 4; ++y)
                        for (int32_t x = 0; x <= width; ++x) {
                            const uint32_t v = from.bpp <= 8    ? static_cast<uint32_t>(x * 7 + y * 3)
                                               : from.bpp == 16 ? static_cast<uint32_t>(x * 4099 + y * 20011)
                                                             : quadFromColorRef(rgb(x * 17 + 5, y * 60 + 1, x * y + 9)) |
                                                                   (static_cast<uint32_t>(x + 0x40) << 24);
                            src.s().setRaw(x, y, v & src.s().rawMask());
                        }
                    for (int32_t y = 0; y < 6; ++y)
                        for (int32_t x = 0; x < width + 3; ++x) dst.s().setRaw(x, y, before(x, y) & dst.s().rawMask());
                    // Clipped at the bottom; the source's first column is skipped.
                    ASSERT_TRUE(bitBlt(dst.dc, 1, 3, width, 4, src.dc, 1, 0, op.rop));
                    const bool identical = from.bpp == to.bpp;
                    for (int32_t y = 0; y < 6; ++y)
                        for (int32_t x = 0; x < width + 3; ++x) {
                            const uint32_t old = before(x, y) & dst.s().rawMask();
                            uint32_t want = old;
                            if (x >= 1 && x <= width && y >= 3) {
                                const uint32_t raw = src.s().getRaw(x, y - 3);
                                const uint32_t s = identical ? raw : dst.s().colorToRaw(src.s().rawToColor(raw));
                                want = op.apply(s, old) & dst.s().rawMask();
                            }
                            ASSERT_EQ(dst.s().getRaw(x, y), want)
                                << std::hex << op.rop << std::dec << ": " << from.bpp << " bits (" << from.rows
                                << " rows) into " << to.bpp << " bits (" << to.rows << " rows), width " << width
                                << " at " << x << "," << y;
                        }
                }
}

TEST(BitBlt, MaskAndPictureComposeASprite) {
    // The splash technique: mask (white outside, black inside) with AND, picture with OR.
    Canvas screen(4, 1, 24), mask(4, 1, 24), pic(4, 1, 24);
    fillSolid(screen.dc, {0, 0, 4, 1}, rgb(10, 20, 30));
    fillSolid(mask.dc, {0, 0, 4, 1}, rgb(255, 255, 255));
    fillSolid(mask.dc, {1, 0, 3, 1}, 0);
    fillSolid(pic.dc, {1, 0, 3, 1}, rgb(200, 100, 50));
    bitBlt(screen.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
    bitBlt(screen.dc, 0, 0, 4, 1, pic.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(getPixel(screen.dc, 0, 0), rgb(10, 20, 30));
    EXPECT_EQ(getPixel(screen.dc, 1, 0), rgb(200, 100, 50));
    EXPECT_EQ(getPixel(screen.dc, 3, 0), rgb(10, 20, 30));
}

TEST(BitBlt, PatternOperationsUseTheEightByEightBrush) {
    // Checkerboard: set bits take the background colour, clear bits the text colour.
    uint8_t rows[16];
    for (int y = 0; y < 8; ++y) {
        rows[2 * y] = (y % 2) ? 0x55 : 0xAA;
        rows[2 * y + 1] = 0;
    }
    HBITMAP mono = createMonoBitmap(8, 8, rows);
    HBRUSH brush = createPatternBrush(mono);
    ASSERT_NE(brush, 0);
    Canvas c(16, 16, 24);
    const ColorRef grey = rgb(0x80, 0x90, 0xA0);
    for (uint32_t rop : {PATANDDEST, DESTANDNOTPAT}) {
        fillSolid(c.dc, {0, 0, 16, 16}, grey);
        selectObject(c.dc, brush);  // DC text colour black, background white
        ASSERT_TRUE(patBlt(c.dc, 0, 0, 16, 16, rop));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                bool bitSet = ((y % 2) ? 0x55 : 0xAA) & (0x80 >> (x % 8));
                ColorRef p = bitSet ? 0xFFFFFF : 0;  // pattern colour
                ColorRef want = rop == PATANDDEST ? (p & grey) : (grey & ~p & 0xFFFFFF);
                ASSERT_EQ(getPixel(c.dc, x, y), want) << std::hex << rop << " at " << std::dec << x << "," << y;
            }
    }
    // Through BitBlt with a source DC the pattern operations behave the same.
    fillSolid(c.dc, {0, 0, 16, 16}, grey);
    Canvas other(1, 1, 24);
    EXPECT_TRUE(bitBlt(c.dc, 0, 0, 16, 16, other.dc, 0, 0, PATANDDEST));
    EXPECT_EQ(getPixel(c.dc, 0, 0), grey);
    EXPECT_EQ(getPixel(c.dc, 1, 0), 0u);
    selectObject(c.dc, nullBrush());
    EXPECT_TRUE(deleteObject(brush));
    EXPECT_TRUE(deleteObject(mono));
}

// A solid fill writes the brush's raw value into exactly the rectangle (cut at the surface
// edges) at every depth, whatever the width, and leaves every other pixel as it was.
TEST(BitBlt, SolidFillsCoverExactlyTheirRectangleAtEveryDepth) {
    const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0x102030, 0x405060};
    const ColorRef colour = rgb(0x40, 0x50, 0x60);
    for (int bpp : {1, 4, 8, 16, 24, 32})
        for (const Rect r : {Rect{2, 1, 9, 4}, Rect{0, 0, 1, 1}, Rect{-3, 2, 20, 9}, Rect{5, 0, 6, 5}}) {
            Canvas c(11, 5, bpp, bpp <= 8 ? palette : std::vector<uint32_t>{});
            const uint32_t mask = c.s().rawMask();
            auto before = [&](int32_t x, int32_t y) { return (0x9E3779B9u * static_cast<uint32_t>(x + 16 * y + 1)) & mask; };
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 11; ++x) c.s().setRaw(x, y, before(x, y));
            ASSERT_TRUE(fillSolid(c.dc, r, colour));
            const uint32_t want = c.s().colorToRaw(colour) & mask;
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 11; ++x) {
                    const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    ASSERT_EQ(c.s().getRaw(x, y), in ? want : before(x, y))
                        << bpp << " bits, rectangle " << r.left << "," << r.top << " at " << x << "," << y;
                }
        }
}

TEST(BitBlt, ClipRectangleAndSurfaceEdgesLimitTheBlit) {
    Canvas src(8, 8, 32), dst(8, 8, 32);
    fillSolid(src.dc, {0, 0, 8, 8}, rgb(1, 2, 3));
    setClipRect(dst.dc, Rect{2, 2, 5, 5});
    bitBlt(dst.dc, -3, -3, 20, 20, src.dc, -3, -3, SRCCOPY);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            bool in = x >= 2 && x < 5 && y >= 2 && y < 5;
            EXPECT_EQ(getPixel(dst.dc, x, y), in ? rgb(1, 2, 3) : 0u) << x << "," << y;
        }
    setClipRect(dst.dc, std::nullopt);
    // Source partly outside its surface: only the overlapping part is copied.
    fillSolid(dst.dc, {0, 0, 8, 8}, rgb(9, 9, 9));
    bitBlt(dst.dc, 0, 0, 8, 8, src.dc, 6, 0, SRCCOPY);
    EXPECT_EQ(getPixel(dst.dc, 1, 0), rgb(1, 2, 3));
    EXPECT_EQ(getPixel(dst.dc, 2, 0), rgb(9, 9, 9));
}

TEST(BitBlt, OverlappingCopyInsideOneSurfaceScrollsCorrectly) {
    Canvas c(1, 6, 24);
    for (int32_t y = 0; y < 6; ++y) setPixel(c.dc, 0, y, rgb(y * 10, 0, 0));
    bitBlt(c.dc, 0, 1, 1, 5, c.dc, 0, 0, SRCCOPY);  // scroll down by one
    for (int32_t y = 1; y < 6; ++y) EXPECT_EQ(getPixel(c.dc, 0, y), rgb((y - 1) * 10, 0, 0));
}

TEST(BitBlt, DepthConversions) {
    // Indexed source keeps its colours in a true-colour target.
    Canvas pal(4, 1, 8, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    for (int32_t x = 0; x < 4; ++x) pal.s().setRaw(x, 0, static_cast<uint32_t>(x));
    Canvas tc(4, 1, 24);
    bitBlt(tc.dc, 0, 0, 4, 1, pal.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(getPixel(tc.dc, 1, 0), rgb(255, 0, 0));
    EXPECT_EQ(getPixel(tc.dc, 3, 0), rgb(0, 0, 255));
    // True colour into 16 bits (5-5-5) and back keeps the top bits.
    Canvas hi(4, 1, 16), back(4, 1, 32);
    bitBlt(hi.dc, 0, 0, 4, 1, tc.dc, 0, 0, SRCCOPY);
    bitBlt(back.dc, 0, 0, 4, 1, hi.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(getPixel(back.dc, 2, 0), rgb(0, 255, 0));
    // True colour into an indexed target picks the nearest table entry.
    Canvas idx(4, 1, 4, {0x000000, 0xFFFFFF, 0xFF0000});
    bitBlt(idx.dc, 0, 0, 4, 1, tc.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(idx.s().getRaw(1, 0), 2u);
    EXPECT_EQ(idx.s().getRaw(0, 0), 0u);
    // Colour to a monochrome bitmap: the source background colour becomes 1.
    HBITMAP mono = createMonoBitmap(4, 1, nullptr);
    HDC mdc = createCompatibleDC();
    selectObject(mdc, mono);
    setBkColor(tc.dc, rgb(255, 0, 0));
    bitBlt(mdc, 0, 0, 4, 1, tc.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dcSurface(mdc)->getRaw(1, 0), 1u);
    EXPECT_EQ(dcSurface(mdc)->getRaw(2, 0), 0u);
    // Monochrome to colour: 0 takes the target's text colour, 1 its background colour.
    setTextColor(back.dc, rgb(1, 2, 3));
    setBkColor(back.dc, rgb(4, 5, 6));
    bitBlt(back.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(getPixel(back.dc, 1, 0), rgb(4, 5, 6));
    EXPECT_EQ(getPixel(back.dc, 2, 0), rgb(1, 2, 3));
    deleteDC(mdc);
    deleteObject(mono);
}

TEST(StretchBlt, ScalesMirrorsAndShrinks) {
    Canvas src(2, 2, 24), dst(4, 4, 24);
    setPixel(src.dc, 0, 0, rgb(1, 0, 0));
    setPixel(src.dc, 1, 0, rgb(2, 0, 0));
    setPixel(src.dc, 0, 1, rgb(3, 0, 0));
    setPixel(src.dc, 1, 1, rgb(4, 0, 0));
    ASSERT_TRUE(stretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(getPixel(dst.dc, 1, 1), rgb(1, 0, 0));
    EXPECT_EQ(getPixel(dst.dc, 2, 1), rgb(2, 0, 0));
    EXPECT_EQ(getPixel(dst.dc, 3, 3), rgb(4, 0, 0));
    // Negative destination width mirrors horizontally.
    ASSERT_TRUE(stretchBlt(dst.dc, 4, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(getPixel(dst.dc, 0, 0), rgb(2, 0, 0));
    EXPECT_EQ(getPixel(dst.dc, 3, 3), rgb(3, 0, 0));
    // Shrinking 4x4 back to 2x2 samples one pixel per block.
    Canvas small(2, 2, 24);
    stretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
    stretchBlt(small.dc, 0, 0, 2, 2, dst.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(getPixel(small.dc, 1, 1), rgb(4, 0, 0));
}

TEST(Shapes, RectangleLinesAndHandlesBehave) {
    Canvas c(6, 6, 24);
    fillSolid(c.dc, {0, 0, 6, 6}, rgb(9, 9, 9));
    HBRUSH red = createSolidBrush(rgb(255, 0, 0));
    HGDIOBJ oldBrush = selectObject(c.dc, red);
    EXPECT_FALSE(deleteObject(red)) << "selected objects stay alive";
    rectangle(c.dc, 1, 1, 5, 5);
    EXPECT_EQ(getPixel(c.dc, 1, 1), 0u);  // black pen outline
    EXPECT_EQ(getPixel(c.dc, 2, 2), rgb(255, 0, 0));
    EXPECT_EQ(getPixel(c.dc, 5, 5), rgb(9, 9, 9));  // right/bottom exclusive
    selectObject(c.dc, oldBrush);
    EXPECT_TRUE(deleteObject(red));
    HPEN pen = createPen(PS_SOLID, 1, rgb(0, 0, 255));
    selectObject(c.dc, pen);
    moveTo(c.dc, 0, 0);
    lineTo(c.dc, 5, 5);
    EXPECT_EQ(getPixel(c.dc, 4, 4), rgb(0, 0, 255));
    EXPECT_NE(getPixel(c.dc, 5, 5), rgb(0, 0, 255)) << "end point excluded";
    EXPECT_EQ(getPixel(c.dc, 99, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(bitBlt(0, 0, 0, 1, 1, c.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(bitBlt(c.dc, 0, 0, 1, 1, 12345, 0, 0, SRCCOPY));
}

}  // namespace
}  // namespace yx::gdi
