// The raster helpers of the picture generator: blur, cursor and icon files, 16- and 8-bit BMPs.
#include <gtest/gtest.h>

#include <numeric>

#include "content/ui/raster/blur.h"
#include "content/ui/raster/bmp16.h"
#include "content/ui/raster/bmp8.h"
#include "content/ui/raster/icon_file.h"
#include "platform/gui/draw/image_io.h"

namespace yx::content::ui::raster {
namespace {

TEST(RasterBlur, SpreadsAPointEvenlyAndKeepsFlatAreas) {
    constexpr int32_t kSide = 41;
    std::vector<uint8_t> px(static_cast<size_t>(kSide * kSide * 4), 0);
    auto at = [&](int32_t x, int32_t y, int c) -> uint8_t& { return px[static_cast<size_t>((y * kSide + x) * 4 + c)]; };
    // A bright square in the middle of a flat field of 40.
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            for (int c = 0; c < 4; ++c) at(x, y, c) = (std::abs(x - 20) <= 2 && std::abs(y - 20) <= 2) ? 240 : 40;
    blur32(px.data(), kSide, kSide, kSide * 4, 9);
    // Symmetric around the centre, falling off outwards, the far corners untouched.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(at(14, 20, c), at(26, 20, c));
        EXPECT_EQ(at(20, 14, c), at(20, 26, c));
        EXPECT_EQ(at(14, 20, c), at(20, 14, c));
        EXPECT_GT(at(20, 20, c), at(17, 20, c));
        EXPECT_GT(at(17, 20, c), at(14, 20, c));
        EXPECT_LT(at(20, 20, c), 240);
        EXPECT_EQ(at(0, 0, c), 40);
    }
    // Radius 0 changes nothing.
    const std::vector<uint8_t> before = px;
    blur32(px.data(), kSide, kSide, kSide * 4, 0);
    EXPECT_EQ(px, before);
}

IconImage sample(int32_t side, int32_t hotX, int32_t hotY) {
    IconImage img;
    img.width = img.height = side;
    img.hotX = hotX;
    img.hotY = hotY;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            img.argb.push_back(x < side / 2 ? 0u : (x == side / 2 ? 0x80FF0000u : 0xFF102030u + static_cast<uint32_t>(y)));
    return img;
}

TEST(RasterIconFiles, CursorReadsBackWithHotspotAlphaAndColours) {
    const IconImage img = sample(32, 3, 29);
    const std::vector<uint8_t> file = writeCursorFile(img);
    gdi::CursorImage back;
    ASSERT_TRUE(gdi::readCursorFile(file.data(), file.size(), back));
    EXPECT_EQ(back.width, 32);
    EXPECT_EQ(back.height, 32);
    EXPECT_EQ(back.hotX, 3);
    EXPECT_EQ(back.hotY, 29);
    // Rows come back top-down: transparent, half-transparent and opaque pixels as written.
    EXPECT_EQ(back.argb, img.argb);
}

TEST(RasterIconFiles, IconDirectoryListsEveryImageAndMalformedImagesWriteNothing) {
    const std::vector<uint8_t> ico = writeIconFile({sample(48, 0, 0), sample(16, 0, 0)});
    ASSERT_GE(ico.size(), 6u + 32u);
    EXPECT_EQ(ico[2], 1);  // icon
    EXPECT_EQ(ico[4], 2);  // two images
    EXPECT_EQ(ico[6], 48);
    EXPECT_EQ(ico[6 + 16], 16);
    // The second image's block starts where the first one's ends.
    auto le32 = [&](size_t at) { return static_cast<uint32_t>(ico[at] | ico[at + 1] << 8 | ico[at + 2] << 16 | ico[at + 3] << 24); };
    EXPECT_EQ(le32(6 + 12), 38u);
    EXPECT_EQ(le32(6 + 16 + 12), 38u + le32(6 + 8));
    EXPECT_EQ(ico.size(), le32(6 + 16 + 12) + le32(6 + 16 + 8));

    IconImage bad = sample(16, 0, 0);
    bad.argb.pop_back();
    EXPECT_TRUE(writeIconFile({bad}).empty());
    IconImage hot = sample(16, 16, 0);
    EXPECT_TRUE(writeCursorFile(hot).empty());
    EXPECT_TRUE(writeIconFile({}).empty());
}

TEST(RasterBmp16, ReadsBackAsTheRoundedColours) {
    gdi::SurfacePtr s = gdi::makeSurface(37, 5, 24, true);
    ASSERT_TRUE(s);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 37; ++x) s->setColor(x, y, gdi::rgb(x * 7, y * 50 + 3, 255 - x * 5));
    const std::vector<uint8_t> file = writeBmp16(*s);
    ASSERT_EQ(file.size(), 54u + gdi::dibStride(37, 16) * 5);
    gdi::SurfacePtr back = gdi::readBmp(file.data(), file.size());
    ASSERT_TRUE(back);
    roundTo555(*s);
    // The same five bits of each channel; black stays black.
    auto five = [](gdi::ColorRef c) { return gdi::rgb(gdi::redOf(c) >> 3, gdi::greenOf(c) >> 3, gdi::blueOf(c) >> 3); };
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(five(back->getColor(x, y)), five(s->getColor(x, y))) << x << "," << y;
    EXPECT_EQ(gdi::redOf(s->getColor(0, 0)), 0);
    EXPECT_EQ(gdi::redOf(back->getColor(0, 0)), 0);
    // Rounding twice changes nothing more.
    gdi::SurfacePtr again = s->clone();
    roundTo555(*again);
    EXPECT_TRUE(std::equal(s->bits, s->bits + s->byteSize(), again->bits));
    EXPECT_TRUE(writeBmp16(gdi::Surface{}).empty());
}

// A page-like picture: a large flat ground in two close shades (alternating rows), a
// gradient, a black and a white patch and a few small saturated marks.
gdi::SurfacePtr pageLike(int32_t w, int32_t h) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24, true);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            gdi::ColorRef c = (y / 8) % 2 ? gdi::rgb(0x1B, 0x20, 0x28) : gdi::rgb(0x20, 0x26, 0x2F);
            if (x >= w / 2) c = gdi::rgb(0x15 + 7 * y / h, 0x18 + 9 * y / h, 0x1D + 11 * y / h);
            if (x < 6 && y < 6) c = gdi::rgb(0, 0, 0);
            if (x >= 6 && x < 12 && y < 6) c = gdi::rgb(255, 255, 255);
            if (y % 17 == 3 && x % 13 == 5) c = gdi::rgb((x * 37) % 256, (y * 91) % 256, 200);
            s->setColor(x, y, c);
        }
    return s;
}

TEST(RasterBmp8, OnePaletteKeepsFlatShadesApartAndMapsEveryColourAlike) {
    const gdi::SurfacePtr a = pageLike(101, 64), b = pageLike(64, 101);
    PaletteBuilder colours;
    colours.add(*a);
    colours.add(*b);
    const Palette palette = colours.build();
    for (const gdi::SurfacePtr& s : {a, b}) {
        const std::vector<uint8_t> file = writeBmp8(*s, palette);
        // The header, the full colour table and rows of whole words.
        ASSERT_EQ(file.size(), 54u + 1024u + gdi::dibStride(s->width, 8) * static_cast<size_t>(s->height));
        EXPECT_EQ(file[28], 8);
        gdi::SurfacePtr back = gdi::readBmp(file.data(), file.size());
        ASSERT_TRUE(back);
        gdi::SurfacePtr quantized = s->clone();
        quantize(*quantized, palette);
        for (int32_t y = 0; y < s->height; ++y)
            for (int32_t x = 0; x < s->width; ++x) {
                const gdi::ColorRef was = s->getColor(x, y), got = back->getColor(x, y);
                // The file shows what quantize gives, close to the original colour.
                ASSERT_EQ(got, quantized->getColor(x, y)) << x << "," << y;
                const int off = std::abs(gdi::redOf(was) - gdi::redOf(got)) + std::abs(gdi::greenOf(was) - gdi::greenOf(got)) +
                                std::abs(gdi::blueOf(was) - gdi::blueOf(got));
                ASSERT_LE(off, 48) << x << "," << y;
            }
        // Black, white and the two flat shades exactly; the shades stay apart.
        EXPECT_EQ(back->getColor(0, 0), gdi::rgb(0, 0, 0));
        EXPECT_EQ(back->getColor(8, 0), gdi::rgb(255, 255, 255));
        EXPECT_EQ(back->getColor(1, 10), gdi::rgb(0x1B, 0x20, 0x28));
        EXPECT_EQ(back->getColor(1, 17), gdi::rgb(0x20, 0x26, 0x2F));
    }
    // Close shades of the ground keep entries of their own.
    EXPECT_NE(palette.indexOf(0x1B, 0x20, 0x28), palette.indexOf(0x20, 0x26, 0x2F));
    EXPECT_TRUE(writeBmp8(gdi::Surface{}, palette).empty());
}

}  // namespace
}  // namespace yx::content::ui::raster
