// The drawing library on headless surfaces: tiles from texture strips and palettes, level
// bars, the picture cross-fade of every depth, growing surfaces and refused arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace {

using namespace yx;
using gdi::ColorRef;

// The height every tile test passes to GFX_SampleInit. innerPixel and tilePixels read rows within
// it.
constexpr int32_t kTileHeight = 30;

// Texture i of a strip is one solid colour, so a tile's inner pixels show which it took.
ColorRef textureColour(int i, bool selected) {
    // Steps of 10 and 20 per index keep the colours of up to 12 textures apart. The selected look
    // differs from the normal one at every such index, for example i = 3 gives (60, 90, 170)
    // normal and (220, 200, 60) selected.
    return selected ? gdi::rgb(250 - 10 * i, 200, 20 * i) : gdi::rgb(20 * i, 60 + 10 * i, 200 - 10 * i);
}

// Tiles and level bars are closed after each test, so the next one starts with no context. A
// second close answers 1 and does no harm, which covers tests that close themselves.
class TileLibrary : public gui::testing::HeadlessGui {
  protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        sys::createFolderTree("C:\\gfx");
    }
    void TearDown() override {
        GFX_SampleClose();
        GFX_VolBarClose();
        HeadlessGui::TearDown();
    }
    // Textures are stacked vertically, 16 rows each of one colour, so row y belongs to texture y /
    // 16 (row 37 is texture 2).
    std::string writeStrip(const std::string& name, int count, bool selected) {
        gdi::Surface s;
        EXPECT_TRUE(s.allocate(64, 16 * count, 24, true));
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) s.setColor(x, y, textureColour(y / 16, selected));
        auto bytes = gdi::writeBmp24(s);
        std::string path = "C:\\gfx\\" + name;
        EXPECT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    // One header line, then one line of three hex colours per texture. The second colour, 101010,
    // is what the first test reads back as the frame, rgb(16, 16, 16).
    std::string writePalette(const std::string& name, int count) {
        std::string text = "# name2 frame selected-frame\r\n";
        for (int i = 0; i < count; ++i) text += "FFFF00 101010 F0F0F0\r\n";
        std::string path = "C:\\gfx\\" + name;
        EXPECT_TRUE(sys::writeFileAtomic(path, text.data(), text.size()));
        return path;
    }
    sys::testing::ScopedTestRoot root_;
};

// Colour of an inner pixel of the tile (away from the frame, the shaded rows and the text).
ColorRef innerPixel(gdi::HDC dc, int32_t x) { return gdi::getPixel(dc, x, kTileHeight / 2 + 4); }

// Set handles count from 1 in the order sets are added. Set 1 has a selected strip, so the
// selected call shows that strip's colour. Set 2 has an empty second path, so its selected tile
// keeps the normal colour.
TEST_F(TileLibrary, TilesTakeEachTextureAndTheSelectedLookUnlessTheSetHasNone) {
    const gdi::HDC dc = GFX_SampleInit(kTileHeight, 2560, 4, 2, 0, "Arial", 8);
    ASSERT_NE(dc, 0);
    const int32_t groups = GFX_SampleAddTexturePair(writeStrip("texture.bmp", 12, false).c_str(),
                                                    writeStrip("texture2.bmp", 12, true).c_str(),
                                                    writePalette("rilo3.pal", 12).c_str(), 12, 25, 112);
    const int32_t extended = GFX_SampleAddTexturePair(writeStrip("texturea.bmp", 6, false).c_str(), "",
                                                      writePalette("rilo3a.pal", 6).c_str(), 6, 15, 112);
    ASSERT_EQ(groups, 1);
    ASSERT_EQ(extended, 2);
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(GFX_SampleZeichne(groups, i, 200, "", "", 0, 0), 1);
        EXPECT_EQ(innerPixel(dc, 150), textureColour(i, false)) << i;
        // Column 0 is the frame, drawn in the palette's second colour.
        EXPECT_EQ(gdi::getPixel(dc, 0, 5), gdi::rgb(16, 16, 16)) << "frame " << i;
        ASSERT_EQ(GFX_SampleZeichneSel(groups, i, 200, "", "", 0, 0), 1);
        EXPECT_EQ(innerPixel(dc, 150), textureColour(i, true)) << i;
    }
    for (int i = 0; i < 6; ++i) {
        GFX_SampleZeichne(extended, i, 120, "", "", 0, 0);
        const ColorRef normal = innerPixel(dc, 100);
        GFX_SampleZeichneSel(extended, i, 120, "", "", 0, 0);
        EXPECT_EQ(innerPixel(dc, 100), normal) << i;
        EXPECT_EQ(normal, textureColour(i, false)) << i;
    }
    // Shading of the rows below and above the frame.
    GFX_SampleZeichne(groups, 5, 200, "", "", 0, 0);
    // Row 1 lies in the shaded band above the frame, so it is not the flat texture colour.
    EXPECT_NE(gdi::getPixel(dc, 150, 1), textureColour(5, false));
}

TEST_F(TileLibrary, NamesUseTheContextsTextColourAndStayInsideTheTile) {
    // Tile height 30, surface width 2560, and text at 3 pixels in.
    const gdi::HDC dc = GFX_SampleInit(kTileHeight, 2560, 3, 1, 1, "Arial", 9);
    const int32_t set = GFX_SampleAddTexturePair(writeStrip("t.bmp", 1, false).c_str(), "", "", 1, 0, 112);
    ASSERT_NE(set, 0);
    gdi::setTextColor(dc, gdi::rgb(255, 255, 255));
    // The name is far wider than 90 pixels: some of it is drawn, and the rest must be cut.
    ASSERT_EQ(GFX_SampleZeichne(set, 0, 90, "WWWWWWWWWWWWWWWWWWWWWWWW", "", 0, 0), 1);
    int white = 0;
    for (int32_t y = 0; y < kTileHeight; ++y)
        for (int32_t x = 0; x < 90; ++x) white += gdi::getPixel(dc, x, y) == gdi::rgb(255, 255, 255);
    EXPECT_GT(white, 20);
    // The text is cut at the tile's right frame: nothing beyond the width is touched.
    for (int32_t y = 0; y < kTileHeight; ++y) EXPECT_EQ(gdi::getPixel(dc, 95, y), gdi::rgb(0, 0, 0)) << y;
}

// A tile's pixels left of its right frame.
std::vector<ColorRef> tilePixels(gdi::HDC dc, int32_t width) {
    std::vector<ColorRef> out;
    for (int32_t y = 0; y < kTileHeight; ++y)
        for (int32_t x = 0; x < width - 1; ++x) out.push_back(gdi::getPixel(dc, x, y));
    return out;
}

// Each row sizes the tile to hold exactly `room`. It draws the long names, then the expected short
// forms at the same width, and needs identical pixels. "Closed Hat..." fits in row 1. In row 2
// only "Closed Ha..." fits, which would split a word, so "Closed..." is shown. In row 3, "House
// Groove..." is wider than room, so "House..." is shown. Row 4 cuts only the second name.
TEST_F(TileLibrary, NamesTooLongForTheTileAreCutBetweenWords) {
    constexpr int32_t kTextX = 3;
    const gdi::HDC dc = GFX_SampleInit(kTileHeight, 2560, kTextX, 1, 0, "Arial", 9);
    const int32_t set = GFX_SampleAddTexturePair(writeStrip("t.bmp", 1, false).c_str(), "", "", 1, 0, 112);
    ASSERT_NE(set, 0);
    gdi::setTextColor(dc, gdi::rgb(255, 255, 255));
    // The width that just holds `shown` when text starts kTextX pixels in.
    const auto widthFor = [dc](const char* shown) { return kTextX + 2 + gdi::textExtent(dc, shown).cx; };
    struct Row {
        const char* name;
        const char* name2;
        const char* room;  // the text the tile is just wide enough for
        const char* shown;
        const char* shown2;
    };
    for (const Row& r : {Row{"Closed Hat Tight", "", "Closed Hat...", "Closed Hat...", ""},
                         Row{"Closed Hat Tight", "", "Closed Ha...", "Closed...", ""},
                         Row{"House Groove 2", "my import", "House Groove", "House...", "my import"},
                         Row{"Bass", "imported_from_disk", "imported_from", "Bass", "imported..."}}) {
        const int32_t width = widthFor(r.room);
        ASSERT_EQ(GFX_SampleZeichne(set, 0, width, r.name, r.name2, 0, 0), 1);
        const std::vector<ColorRef> drawn = tilePixels(dc, width);
        ASSERT_EQ(GFX_SampleZeichne(set, 0, width, r.shown, r.shown2, 0, 0), 1);
        EXPECT_EQ(drawn, tilePixels(dc, width)) << r.name << " / " << r.name2 << " should read " << r.shown << " / "
                                                << r.shown2;
    }
}

TEST_F(TileLibrary, TheSurfaceGrowsForLongTilesWithTheSameContext) {
    const gdi::HDC dc = GFX_SampleInit(kTileHeight, 2560, 2, 2, 0, "Arial", 8);
    const int32_t set = GFX_SampleAddTexturePair(writeStrip("t.bmp", 2, false).c_str(), "", "", 2, 25, 112);
    // 6000 exceeds the 2560 given at init, so the surface must widen to 6000 on the same context.
    ASSERT_EQ(GFX_SampleZeichne(set, 1, 6000, "long", "import", 0, 0), 1);
    EXPECT_EQ(gdi::dcSurface(dc)->width, 6000);
    EXPECT_EQ(gdi::getPixel(dc, 5990, 15), textureColour(1, false));
    // Callers copy up to 4000 or 5000 pixels; the copy reads only inside the surface.
    auto target = gdi::makeSurface(5200, kTileHeight, 24);
    const gdi::HDC window = gdi::createSurfaceDC(target);
    // Copying 5000 pixels from x 1000 reads up to x 6000, exactly the grown width. Target pixel
    // 4980 comes from source 5980, inside texture 1.
    EXPECT_TRUE(gdi::bitBlt(window, 0, 0, 5000, kTileHeight, dc, 1000, 0, gdi::SRCCOPY));
    EXPECT_EQ(target->getColor(4980, 15), textureColour(1, false));
    gdi::deleteDC(window);
    // A second start keeps the context.
    EXPECT_EQ(GFX_SampleInit(kTileHeight, 2560, 2, 2, 0, "Arial", 8), dc);
}

TEST_F(TileLibrary, BadHandlesAndArgumentsGiveZeroAndClosingTwiceIsHarmless) {
    // With no GFX_SampleInit yet, there is no set to draw.
    EXPECT_EQ(GFX_SampleZeichne(1, 0, 100, "a", "b", 0, 0), 0);  // no context yet
    ASSERT_NE(GFX_SampleInit(kTileHeight, 2560, 2, 2, 0, "Arial", 8), 0);
    const int32_t set = GFX_SampleAddTexturePair(writeStrip("t.bmp", 3, false).c_str(), "", "", 3, 25, 112);
    // set + 1 was never added, index 3 is past the 3 textures, and -1 and width 0 are refused.
    // Null names are drawn as no text and answer 1.
    EXPECT_EQ(GFX_SampleZeichne(set + 1, 0, 100, "a", "b", 0, 0), 0);
    EXPECT_EQ(GFX_SampleZeichne(set, 3, 100, "a", "b", 0, 0), 0);
    EXPECT_EQ(GFX_SampleZeichne(set, -1, 100, "a", "b", 0, 0), 0);
    EXPECT_EQ(GFX_SampleZeichne(set, 0, 0, "a", "b", 0, 0), 0);
    EXPECT_EQ(GFX_SampleZeichne(set, 0, 100, nullptr, nullptr, 0, 0), 1);
    // A missing strip, null paths, a count of 0, tile height 0, a zero-sized bar, a never-made bar
    // handle 7, a null picture and window 0 each answer 0.
    EXPECT_EQ(GFX_SampleAddTexturePair("C:\\gfx\\missing.bmp", "", "", 3, 25, 112), 0);
    EXPECT_EQ(GFX_SampleAddTexturePair(nullptr, nullptr, nullptr, 3, 25, 112), 0);
    EXPECT_EQ(GFX_SampleAddTexturePair(writeStrip("u.bmp", 1, false).c_str(), "", "", 0, 25, 112), 0);
    EXPECT_EQ(GFX_SampleInit(0, 2560, 0, 0, 0, "Arial", 8), 0);
    EXPECT_EQ(GFX_VolBarInit(0, 0, 0, 10), 0);
    EXPECT_EQ(GFX_VolBarDraw(7, 100, 1), 0);
    EXPECT_EQ(GFX_AnimationPhase(nullptr, 1, 1, nullptr, 0, 0, 0, 0, 1, 1, 50), 0);
    EXPECT_EQ(GFX_SetActiveWindow(0), 0);
    const size_t dcs = gdi::liveDCCount();
    // Closing frees exactly one DC, the tile context. The second close frees nothing and still
    // answers 1.
    EXPECT_EQ(GFX_SampleClose(), 1);
    EXPECT_EQ(GFX_SampleClose(), 1);
    EXPECT_EQ(gdi::liveDCCount(), dcs - 1);
    EXPECT_EQ(GFX_SampleZeichne(set, 0, 100, "a", "b", 0, 0), 0);
    EXPECT_EQ(GFX_VolBarClose(), 1);
    EXPECT_EQ(GFX_VolBarClose(), 1);
}

// The across bar spans x 10..209 at row 15, and the upright bar spans y 0..99 at column 255. The
// lit length follows the level's share of the range. 16384 lights half of each bar (100 of 200, 50
// of 100), 32767 lights all of it, and level 1 lights nothing.
TEST_F(TileLibrary, LevelBarsAreProportionalToTheLevel) {
    auto window = gdi::makeSurface(300, 100, 24);
    const gdi::HDC dc = gdi::createSurfaceDC(window);
    const int32_t across = GFX_VolBarInit(10, 10, 200, 12);
    const int32_t upright = GFX_VolBarInit(250, 0, 10, 100);
    ASSERT_NE(across, 0);
    ASSERT_NE(upright, across);
    const auto litAcross = [&] {
        int n = 0;
        for (int32_t x = 10; x < 210; ++x) n += window->getColor(x, 15) == gdi::rgb(40, 220, 60);
        return n;
    };
    const auto litUp = [&] {
        int n = 0;
        for (int32_t y = 0; y < 100; ++y) n += window->getColor(255, y) == gdi::rgb(40, 220, 60);
        return n;
    };
    struct Case {
        int32_t level;
        int across, up;
    } cases[] = {{1, 0, 0}, {16384, 100, 50}, {32767, 200, 100}};
    for (const Case& c : cases) {
        ASSERT_EQ(GFX_VolBarDraw(across, c.level, dc), 1);
        ASSERT_EQ(GFX_VolBarDraw(upright, c.level, dc), 1);
        EXPECT_EQ(litAcross(), c.across) << c.level;
        EXPECT_EQ(litUp(), c.up) << c.level;
    }
    // x 5 lies left of the across bar.
    EXPECT_EQ(window->getColor(5, 15), gdi::rgb(0, 0, 0));  // outside the bar untouched
    // Levels outside 1..32767 are refused, and so is a null DC.
    EXPECT_EQ(GFX_VolBarDraw(across, 0, dc), 0);
    EXPECT_EQ(GFX_VolBarDraw(across, 32768, dc), 0);
    EXPECT_EQ(GFX_VolBarDraw(across, 100, 0), 0);
    gdi::deleteDC(dc);
}

// A picture as a slot holds it: a 40-byte info header, its colour table after it, and
// bottom-up rows (or top-down with a negative height).
struct SlotPicture {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    int32_t width = 0, height = 0;
    int bitCount = 24;
    size_t stride = 0;

    // The fields GFX_AnimationPhase reads are laid out as in BITMAPINFOHEADER. Size 40 is at 0,
    // width at 4, height at 8, one plane at 12, bits per pixel at 14, and the colour count of the
    // table at 32, with the table right after.
    SlotPicture(int32_t w, int32_t h, int bpp, std::vector<uint32_t> table = {}) : width(w), height(h), bitCount(bpp) {
        info.assign(40 + 4 * table.size(), 0);
        const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&info[at], &v, 4); };
        put32(0, 40);
        put32(4, static_cast<uint32_t>(w));
        put32(8, static_cast<uint32_t>(h));
        info[12] = 1;
        info[14] = static_cast<uint8_t>(bpp);
        put32(32, static_cast<uint32_t>(table.size()));
        for (size_t i = 0; i < table.size(); ++i) put32(40 + 4 * i, table[i]);
        // Rows are padded to the stride dibStride gives, so the 4-pixel 16-bit picture below still
        // takes a full stride per row.
        stride = gdi::dibStride(w, bpp);
        bits.assign(stride * static_cast<size_t>(h < 0 ? -h : h), 0);
    }
    // With a positive height, row 0 is stored last. For height 300, row 0 starts at 299 * stride,
    // while a negative height stores rows top-down.
    uint8_t* row(int32_t y) { return bits.data() + stride * static_cast<size_t>(height > 0 ? height - 1 - y : y); }
    // 24-bit pixels are stored blue, green, red.
    void set24(int32_t x, int32_t y, ColorRef c) {
        uint8_t* p = row(y) + 3 * x;
        p[0] = static_cast<uint8_t>(gdi::blueOf(c)), p[1] = static_cast<uint8_t>(gdi::greenOf(c)),
        p[2] = static_cast<uint8_t>(gdi::redOf(c));
    }
    // Passes the picture's own width, height and header, which the call checks against each other.
    int32_t phase(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cw, int32_t ch, int32_t percent) const {
        return GFX_AnimationPhase(bits.data(), width, height, info.data(), x1, y1, x2, y2, cw, ch, percent);
    }
};

// Two patterns that differ at nearly every pixel, so a mix shows in each channel.
ColorRef leftLook(int32_t x, int32_t y) { return gdi::rgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255); }
ColorRef rightLook(int32_t x, int32_t y) { return gdi::rgb(255 - ((y * 3) & 255), (x * 11) & 255, 77); }

bool within(ColorRef got, ColorRef a, ColorRef b) {
    // Each channel must be within 1 of the integer mean. For example, 100 and 201 give 150, which
    // accepts 149 to 151.
    const auto near = [](int g, int x, int y) { return std::abs(g - (x + y) / 2) <= 1; };
    return near(gdi::redOf(got), gdi::redOf(a), gdi::redOf(b)) && near(gdi::greenOf(got), gdi::greenOf(a), gdi::greenOf(b)) &&
           near(gdi::blueOf(got), gdi::blueOf(a), gdi::blueOf(b));
}

TEST_F(TileLibrary, CrossFadeOfTrueColourAreasIsExactAtBothEndsAndTheMeanBetween) {
    const gdi::HDC swap = GFX_AnimationSwapInit(400, 400);
    ASSERT_NE(swap, 0);
    // Two 500 x 300 looks side by side, bottom-up rows: larger than the swap buffer.
    SlotPicture pic(1000, 300, 24);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 500; ++x) pic.set24(x, y, leftLook(x, y)), pic.set24(500 + x, y, rightLook(x, y));
    for (int percent : {0, 50, 100}) {
        // The first area starts at (0, 0), the second at (500, 0), and both are 500 by 300.
        // Percent 0 shows the first, 100 the second and 50 their mean.
        ASSERT_EQ(pic.phase(0, 0, 500, 0, 500, 300, percent), 1);
        for (int32_t y = 0; y < 300; y += 37)
            for (int32_t x = 0; x < 500; x += 41) {
                const ColorRef got = gdi::getPixel(swap, x, y);
                if (percent == 0) ASSERT_EQ(got, leftLook(x, y)) << x << "," << y;
                else if (percent == 100) ASSERT_EQ(got, rightLook(x, y)) << x << "," << y;
                else ASSERT_TRUE(within(got, leftLook(x, y), rightLook(x, y))) << x << "," << y;
            }
    }
    // The 500-wide area exceeded the 400 swap, so the swap grew while keeping its context.
    EXPECT_EQ(GFX_AnimationSwapInit(400, 400), swap);  // grown, same context
    EXPECT_GE(gdi::dcSurface(swap)->width, 500);
    // 32-bit pixels: the fourth byte of each is left out of the mix.
    SlotPicture wide(64, -16, 32);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            uint8_t* p = wide.row(y);
            for (const auto& [at, c] : {std::pair{x, leftLook(x, y)}, std::pair{32 + x, rightLook(x, y)}}) {
                p[4 * at] = static_cast<uint8_t>(gdi::blueOf(c)), p[4 * at + 1] = static_cast<uint8_t>(gdi::greenOf(c));
                p[4 * at + 2] = static_cast<uint8_t>(gdi::redOf(c)), p[4 * at + 3] = 0xEE;
            }
        }
    for (int percent : {0, 50, 100}) {
        ASSERT_EQ(wide.phase(0, 0, 32, 0, 32, 16, percent), 1);
        for (int32_t y = 0; y < 16; y += 5)
            for (int32_t x = 0; x < 32; x += 7) {
                const ColorRef got = gdi::getPixel(swap, x, y);
                if (percent == 0) ASSERT_EQ(got, leftLook(x, y)) << x << "," << y;
                else if (percent == 100) ASSERT_EQ(got, rightLook(x, y)) << x << "," << y;
                else ASSERT_TRUE(within(got, leftLook(x, y), rightLook(x, y))) << x << "," << y;
            }
    }
}

TEST_F(TileLibrary, CrossFadeReadsPalettePicturesOfEveryDepth) {
    const gdi::HDC swap = GFX_AnimationSwapInit(400, 400);
    // Index 1 fills the left half and index 6 the right, so `first` and `second` are the table
    // colours of those indexes.
    const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF, 0x102030, 0xC0A080};
    const ColorRef first = gdi::colorRefFromQuad(table[1]), second = gdi::colorRefFromQuad(table[6]);
    struct Depth {
        int bpp;
        int32_t height;  // negative: top-down
    } depths[] = {{8, 20}, {8, -20}, {4, 20}};
    for (const Depth& d : depths) {
        SlotPicture pic(40, d.height, d.bpp, table);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const uint32_t index = x < 20 ? 1 : 6;
                if (d.bpp == 8) pic.row(y)[x] = static_cast<uint8_t>(index);
                else pic.row(y)[x / 2] |= static_cast<uint8_t>(index << ((x & 1) ? 0 : 4));
            }
        ASSERT_EQ(pic.phase(0, 0, 20, 0, 20, 20, 0), 1) << d.bpp;
        EXPECT_EQ(gdi::getPixel(swap, 7, 9), first) << d.bpp;
        ASSERT_EQ(pic.phase(0, 0, 20, 0, 20, 20, 100), 1);
        EXPECT_EQ(gdi::getPixel(swap, 7, 9), second) << d.bpp;
        ASSERT_EQ(pic.phase(0, 0, 20, 0, 20, 20, 50), 1);
        EXPECT_TRUE(within(gdi::getPixel(swap, 7, 9), first, second)) << d.bpp;
    }
    // 16 bits, 5-5-5: pure channels stay pure at the ends.
    SlotPicture pic16(4, 1, 16);
    // In 5-5-5, red takes bits 10..14 and blue bits 0..4. Pixel 0 is red, and pixel 2 starts at
    // byte 4 and is blue. A full channel of 31 must come out as 255.
    const uint16_t red = 31 << 10, blue = 31;
    std::memcpy(pic16.row(0), &red, 2);
    std::memcpy(pic16.row(0) + 4, &blue, 2);
    ASSERT_EQ(pic16.phase(0, 0, 2, 0, 1, 1, 0), 1);
    EXPECT_EQ(gdi::getPixel(swap, 0, 0), gdi::rgb(255, 0, 0));
    ASSERT_EQ(pic16.phase(0, 0, 2, 0, 1, 1, 100), 1);
    EXPECT_EQ(gdi::getPixel(swap, 0, 0), gdi::rgb(0, 0, 255));
}

TEST_F(TileLibrary, CrossFadeClipsAreasToThePictureAndRefusesMismatchedDescriptions) {
    const gdi::HDC swap = GFX_AnimationSwapInit(400, 400);
    gdi::fillSolid(swap, gdi::Rect{0, 0, 400, 400}, gdi::rgb(1, 2, 3));
    SlotPicture pic(100, 50, 24);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x) pic.set24(x, y, leftLook(x, y));
    // Both areas reach past the right and bottom edges: only the covered part is written.
    ASSERT_EQ(pic.phase(60, 20, 70, 30, 300, 300, 0), 1);
    EXPECT_EQ(gdi::getPixel(swap, 0, 0), leftLook(60, 20));
    EXPECT_EQ(gdi::getPixel(swap, 29, 19), leftLook(89, 39));
    EXPECT_EQ(gdi::getPixel(swap, 30, 0), gdi::rgb(1, 2, 3));
    EXPECT_EQ(gdi::getPixel(swap, 0, 20), gdi::rgb(1, 2, 3));
    // Wholly outside, or negative origins: nothing read outside, still accepted.
    EXPECT_EQ(pic.phase(500, 500, 0, 0, 10, 10, 50), 1);
    // A negative origin shifts the area, so swap (5, 5) shows picture (0, 0).
    EXPECT_EQ(pic.phase(-5, -5, 0, 0, 10, 10, 0), 1);
    EXPECT_EQ(gdi::getPixel(swap, 5, 5), leftLook(0, 0));
    // The description must match the pixels it claims.
    EXPECT_EQ(GFX_AnimationPhase(pic.bits.data(), 101, 50, pic.info.data(), 0, 0, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(GFX_AnimationPhase(pic.bits.data(), 100, 49, pic.info.data(), 0, 0, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(GFX_AnimationPhase(pic.bits.data(), 100, 50, pic.info.data(), 0, 0, 0, 0, 0, 10, 0), 0);
    SlotPicture odd(10, 10, 24);
    // 12 bits per pixel is not a depth the cross-fade reads.
    odd.info[14] = 12;
    EXPECT_EQ(odd.phase(0, 0, 0, 0, 5, 5, 0), 0);
    // A 4-bit picture has only 16 indexes, so a 17-colour table is refused.
    SlotPicture overfull(10, 10, 4, std::vector<uint32_t>(17, 0));
    EXPECT_EQ(overfull.phase(0, 0, 0, 0, 5, 5, 0), 0);
    // Closing the tiles also drops the swap context, so the next phase is refused.
    GFX_SampleClose();
    EXPECT_EQ(pic.phase(0, 0, 0, 0, 5, 5, 0), 0);  // no swap context
}

}  // namespace
