/*
 * Tests the picture readers and writers against inputs built independently of them: BMPs from
 * makeBmp, JPEGs from the encoder, SZDD streams from the literal compressor or by hand, and icon
 * and cursor files wrapped around a 1-bit BMP. Each BMP test computes the expected colour from the
 * same raw function that built the file, so a test passes only if the reader undoes the packing,
 * row order, table and masks as the fixture applies them. Damaged headers and cut files must give
 * null or false, while an SZDD body cut short still expands to the bytes before the cut. The SZDD
 * tests also require the group loop, the byte loop and the whole-block expansion to agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/gui/draw/image_io.h"
#include "platform/gui/draw/lz.h"
#include "platform/gui/draw/tests/bmp_fixture.h"

namespace yx::gdi {
namespace {

using testing::BmpLayout;
using testing::makeBmp;

// Each channel stays within 0..255 for the sizes used here: gradient(4, 2) is rgb(160, 100, 160).
ColorRef gradient(int32_t x, int32_t y) { return rgb(x * 40, y * 50, 200 - x * 10); }

TEST(BmpReader, EveryDepthReadsTheSamePicture) {
    const std::vector<uint32_t> pal16 = [] {
        std::vector<uint32_t> p;
        // Entries put i * 16, 255 - i * 16 and i * 8 into bits 16-23, 8-15 and 0-7, so all 16
        // entries differ.
        for (uint32_t i = 0; i < 16; ++i) p.push_back((i * 16) << 16 | (255 - i * 16) << 8 | (i * 8));
        return p;
    }();
    struct Case { int bpp; std::vector<uint32_t> pal; int32_t height; };
    // Every depth once, plus top-down rows (negative height) at 8 and 24 bits; 16 bits and above
    // carry no table.
    for (const Case& c : {Case{1, {0x000000, 0xFFFFFF}, 3}, Case{4, pal16, 3}, Case{8, pal16, -3}, Case{16, {}, 3},
                          Case{24, {}, 3}, Case{24, {}, -3}, Case{32, {}, 3}}) {
        BmpLayout s;
        s.width = 5;
        s.height = c.height;
        s.bitCount = c.bpp;
        s.palette = c.pal;
        // The lambda is called again below to work out the wanted colour, so file and expectation
        // come from the same values.
        s.raw = [&](int32_t x, int32_t y) -> uint32_t {
            if (c.bpp == 1) return static_cast<uint32_t>((x + y) & 1);
            // Indices stay inside pal16: the largest is 4 * 3 + 2 = 14.
            if (c.bpp <= 8) return static_cast<uint32_t>((x * 3 + y) & 15);
            ColorRef g = gradient(x, y);
            // Five bits per channel at bits 10-14, 5-9 and 0-4: gradient(1, 0) = rgb(40, 0, 190)
            // packs as (5 << 10) | 23.
            if (c.bpp == 16) return static_cast<uint32_t>(((redOf(g) >> 3) << 10) | ((greenOf(g) >> 3) << 5) | (blueOf(g) >> 3));
            return quadFromColorRef(g);
        };
        auto file = makeBmp(s);
        SurfacePtr img = readBmp(file.data(), file.size());
        ASSERT_TRUE(img) << c.bpp;
        EXPECT_EQ(img->width, 5);
        EXPECT_EQ(img->height, 3);
        // The reader widens every depth to 24 bits.
        EXPECT_EQ(img->bitCount, 24);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                uint32_t raw = s.raw(x, y);
                ColorRef want;
                if (c.bpp <= 8) want = colorRefFromQuad(c.pal[raw]);
                else if (c.bpp == 16) {
                    // The 5-bit value is scaled back to 0..255: red 40 keeps 40 >> 3 = 5, and (5 *
                    // 255 + 15) / 31 = 41.
                    auto five = [](int v) { return ((v >> 3) * 255 + 15) / 31; };  // 5 bits scaled, rounded
                    ColorRef g = gradient(x, y);
                    want = rgb(five(redOf(g)), five(greenOf(g)), five(blueOf(g)));
                }
                else want = gradient(x, y);
                ASSERT_EQ(img->getColor(x, y), want) << c.bpp << " at " << x << "," << y;
            }
    }
}

// 8, 24 and 32 bits are read whole rows at a time: on odd widths (rows padded in the file),
// both row orders, a short colour table with indices past it and a 32-bit top byte that must
// not show, every pixel is what the pixel-by-pixel reading gives.
TEST(BmpReader, WholeRowReadsMatchThePixelRuleOnOddWidths) {
    const std::vector<uint32_t> shortTable = {0x102030, 0xFFEEDD, 0x00FF00, 0x7F7F7F, 0x0000FF};
    for (int bpp : {8, 24, 32})
        for (int32_t width : {1, 3, 5, 7, 13})
            for (int32_t height : {4, -4}) {
                BmpLayout s;
                s.width = width;
                s.height = height;
                s.bitCount = bpp;
                if (bpp == 8) s.palette = shortTable;
                s.raw = [bpp](int32_t x, int32_t y) -> uint32_t {
                    // Values run 0..8, so 5..8 index past the five-entry table and are expected to
                    // read as black.
                    if (bpp == 8) return static_cast<uint32_t>((x * 3 + y * 5) % 9);  // 5..8 lie past the table
                    const uint32_t quad = quadFromColorRef(rgb(x * 19 + 1, y * 61 + 2, x * y + 3));
                    // The top byte varies per column so a reader that let it through would differ;
                    // the expectation masks it off.
                    return bpp == 32 ? quad | (static_cast<uint32_t>(x + 1) << 24) : quad;
                };
                auto file = makeBmp(s);
                SurfacePtr img = readBmp(file.data(), file.size());
                ASSERT_TRUE(img) << bpp << " " << width << " " << height;
                // Four rows, since height is 4 or -4.
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        const uint32_t raw = s.raw(x, y);
                        const ColorRef want = bpp == 8 ? (raw < shortTable.size() ? colorRefFromQuad(shortTable[raw]) : 0)
                                                       : colorRefFromQuad(raw & 0xFFFFFF);
                        ASSERT_EQ(img->getColor(x, y), want) << bpp << " bits, width " << width << ", height " << height
                                                             << " at " << x << "," << y;
                    }
            }
}

// Bit-field masks go right after the 40-byte header, at 54, 58 and 62, with compression 3 written
// at 30; the red mask is all ones, split across both ends, or ordinary, while green stays
// 0x0000FF00, so pixel 0's value 0x12345678 must give green 0x56 every time.
TEST(BmpReader, BitFieldMasksOfAnyShapeAreSafe) {
    BmpLayout s;
    s.bitCount = 32;
    s.headerSize = 52;  // room for the three masks
    s.raw = [](int32_t x, int32_t) { return 0x12345678u * static_cast<uint32_t>(x + 1); };
    for (uint32_t red : {0xFFFFFFFFu, 0x80000001u, 0x00FF0000u}) {
        auto f = makeBmp(s);
        testing::put32(f, 30, 3);  // bit fields
        testing::put32(f, 54, red);
        testing::put32(f, 58, 0x0000FF00u);
        testing::put32(f, 62, 0x000000FFu);
        auto img = readBmp(f.data(), f.size());
        ASSERT_TRUE(img) << std::hex << red;
        EXPECT_EQ(greenOf(img->getColor(0, 0)), 0x56);
    }
}

// With the count field 0 the whole 2-entry table of a 1-bit file applies: x = 1 is index 1, the
// quad 0x00FF00, so pure green.
TEST(BmpReader, ZeroColourCountMeansFullTable) {
    BmpLayout s;
    s.bitCount = 1;
    s.palette = {0x0000FF, 0x00FF00};
    s.colorsUsedField = 0;
    s.raw = [](int32_t x, int32_t) { return static_cast<uint32_t>(x & 1); };
    auto f = makeBmp(s);
    auto img = readBmp(f.data(), f.size());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getColor(1, 0), rgb(0, 255, 0));
}

// Each bad file differs from a readable 8 by 8 file in one field or its length, and the last check
// shows the unpatched file still reads, so the patch alone makes each one fail.
TEST(BmpReader, BrokenHeadersAndTruncationFailCleanly) {
    BmpLayout s;
    s.width = 8;
    s.height = 8;
    auto good = makeBmp(s);
    auto patched = [&](size_t at, uint32_t v) {
        auto f = good;
        testing::put32(f, at, v);
        return f;
    };
    // Offsets: 18 width, 22 height, 14 header size, 46 colours used, 30 compression; cutting at 60
    // lands inside the pixels (they start at 54), cutting at 20 inside the header.
    std::vector<std::vector<uint8_t>> bad = {
        patched(18, 0),                // width 0
        patched(18, 0x7FFFFFFF),       // absurd width
        patched(22, 0x80000000),       // height INT_MIN
        patched(22, 100000),           // height beyond the limit
        patched(14, 7),                // header size
        patched(46, 300),              // colours used beyond the table
        patched(30, 1),                // run-length compression
        std::vector<uint8_t>(good.begin(), good.begin() + 60),  // pixels cut off
        std::vector<uint8_t>(good.begin(), good.begin() + 20),  // header cut off
    };
    {
        auto f = good;
        // The bit count is a 16-bit field, hence put16.
        testing::put16(f, 28, 7);  // bit count
        bad.push_back(f);
    }
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(readBmp(bad[i].data(), bad[i].size()), nullptr) << "case " << i;
    EXPECT_NE(readBmp(good.data(), good.size()), nullptr);
}

// Left half reddish, right half bluish. The six-argument encodeJpeg called below is a different
// overload; calls are told apart by argument count.
std::vector<uint8_t> encodeJpeg(int w, int h) {
    Surface s;
    EXPECT_TRUE(s.allocate(w, h, 24, true));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.setColor(x, y, x < w / 2 ? rgb(220, 30, 20) : rgb(20, 30, 220));
    return writeJpeg(s);
}

// Samples sit well inside each half, with loose bounds, since JPEG is lossy; a 40-byte prefix and
// a start marker followed by junk must both fail.
TEST(JpegReader, DecodesIntoTwentyFourBitsAndRejectsDamage) {
    auto jpg = encodeJpeg(32, 16);
    auto img = readPicture(jpg.data(), jpg.size());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 16);
    ColorRef l = img->getColor(4, 8), r = img->getColor(28, 8);
    EXPECT_GT(redOf(l), 180);
    EXPECT_LT(blueOf(l), 60);
    EXPECT_GT(blueOf(r), 180);
    auto cut = std::vector<uint8_t>(jpg.begin(), jpg.begin() + 40);
    EXPECT_EQ(readJpeg(cut.data(), cut.size()), nullptr);
    std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
    EXPECT_EQ(readJpeg(junk.data(), junk.size()), nullptr);
}

// Saved pictures hand the encoder R, G, B rows, video frames B, G, R, X rows: both decode to
// the picture they were made from.
TEST(JpegWriter, BothPixelLayoutsDecodeToTheirPicture) {
    const int32_t w = 48, h = 24;
    // Green ramps with y from 10 to 4 * 23 + 10 = 102, so both layouts must keep channel order and
    // row order.
    const auto colour = [](int32_t x, int32_t y) { return rgb(x < 24 ? 220 : 20, 4 * y + 10, x < 24 ? 20 : 220); };
    std::vector<uint8_t> rgbRows(size_t(w) * h * 3), bgrxRows(size_t(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const ColorRef c = colour(x, y);
            uint8_t* p = &rgbRows[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(redOf(c)), p[1] = uint8_t(greenOf(c)), p[2] = uint8_t(blueOf(c));
            uint8_t* q = &bgrxRows[(size_t(y) * w + x) * 4];
            // The fourth byte is filler and must not affect the decoded colour.
            q[0] = uint8_t(blueOf(c)), q[1] = uint8_t(greenOf(c)), q[2] = uint8_t(redOf(c)), q[3] = 0x5A;
        }
    const struct {
        JpegPixels layout;
        const std::vector<uint8_t>& rows;
        size_t bytesPerPixel;
    } cases[] = {{JpegPixels::Rgb24, rgbRows, 3}, {JpegPixels::Bgrx32, bgrxRows, 4}};
    for (const auto& c : cases) {
        std::vector<uint8_t> file;
        // Quality 95; the callback returns the start of row y in the chosen layout.
        ASSERT_TRUE(encodeJpeg(w, h, c.layout, 95,
                               [&](int32_t y) { return c.rows.data() + size_t(y) * w * c.bytesPerPixel; }, file));
        const SurfacePtr back = readPicture(file.data(), file.size());
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width, w);
        ASSERT_EQ(back->height, h);
        // Rows 2, 7, 12 and 17 and columns away from the edge at x = 24, where lossy coding smears
        // the two halves together; each channel may be off by 16.
        for (int32_t y = 2; y < h - 2; y += 5)
            for (int32_t x : {4, 18, 30, 44}) {
                const ColorRef want = colour(x, y), got = back->getColor(x, y);
                EXPECT_NEAR(redOf(got), redOf(want), 16) << x << "," << y;
                EXPECT_NEAR(greenOf(got), greenOf(want), 16) << x << "," << y;
                EXPECT_NEAR(blueOf(got), blueOf(want), 16) << x << "," << y;
            }
    }
    std::vector<uint8_t> untouched{1, 2, 3};
    // Zero width fails and must leave the output vector as it was.
    EXPECT_FALSE(encodeJpeg(0, h, JpegPixels::Rgb24, 90, [&](int32_t) { return rgbRows.data(); }, untouched));
    EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Szdd, LiteralWriterRoundTripsAndBackReferencesExpand) {
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    auto packed = szddCompressLiteral(data.data(), data.size());
    ASSERT_TRUE(isSzdd(packed.data(), packed.size()));
    auto back = szddExpand(packed.data(), packed.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, data);
    // Hand-made stream: literals "ab", then a reference to the pre-filled spaces, then a
    // reference copying "ab" three more times (overlapping copy).
    std::vector<uint8_t> s = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 13, 0, 0, 0};
    s.push_back(0x03);  // flags: literal, literal, ref, ref
    s.push_back('a');
    s.push_back('b');
    s.push_back(0x00);  // position 0 (inside the spaces), length 3
    s.push_back(0x00);
    // The window holds 'a' at 0xFF0, 'b' at 0xFF1 and the spaces at 0xFF2..0xFF4, so copying 8
    // bytes from 0xFF0 while writing from 0xFF5 rereads its own output: "ab   ab " follows "ab
    // ".
    s.push_back(0xF0);  // position 0xFF0 = where "a" was written, length 3 + 5 = 8
    s.push_back(0xF5);
    auto out = szddExpand(s.data(), s.size());
    ASSERT_TRUE(out);
    EXPECT_EQ(std::string(out->begin(), out->end()), "ab   ab   ab ");
    // Truncated or wrong streams.
    std::vector<uint8_t> bad(packed.begin(), packed.begin() + 10);
    EXPECT_FALSE(szddExpand(bad.data(), bad.size()));
    auto shortBody = std::vector<uint8_t>(packed.begin(), packed.begin() + 100);
    auto partial = szddExpand(shortBody.data(), shortBody.size());
    ASSERT_TRUE(partial);
    EXPECT_LT(partial->size(), data.size());
}

// Random streams (literal groups, references into the spaces, runs that read what they
// write, references across the window's end, long literal runs followed by references into
// them, stated lengths shorter and longer than the body, bodies cut anywhere) expand to the
// same bytes through the group loop as through the byte-at-a-time loop, whatever the read
// and input chunk sizes, and the whole-block expansion from memory gives the same bytes.
TEST(Szdd, GroupLoopExpandsLikeTheByteLoop) {
    // A fixed seed makes every run build the same 120 streams.
    std::mt19937 rng(11);
    int cases = 0;
    for (int k = 0; k < 120; ++k) {
        std::vector<uint8_t> s = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 0, 0, 0, 0};
        const int groups = 1 + int(rng() % 2000);
        // Percentage chance, 0 to 100, that an unforced item is a literal.
        const int literalShare = int(rng() % 101);
        // Every sixth stream opens with a literal run longer than the window (and ends
        // another one past it), then references back into it.
        const int longRun = k % 6 == 5 ? 520 + int(rng() % 300) : 0;
        size_t expanded = 0;
        for (int g = 0; g < groups + longRun; ++g) {
            uint8_t flags = 0;
            const size_t at = s.size();
            s.push_back(0);
            for (int i = 0; i < 8; ++i) {
                if (g < longRun || int(rng() % 100) < literalShare) {
                    flags = uint8_t(flags | (1u << i));
                    s.push_back(uint8_t(rng()));
                    expanded += 1;
                } else {
                    s.push_back(uint8_t(rng()));
                    s.push_back(uint8_t(rng()));
                    // A reference expands to the low nibble of its second byte plus 3, so expanded
                    // is the output length of the full body.
                    expanded += (s.back() & 0x0F) + 3;
                }
            }
            s[at] = flags;
        }
        // The stated length cycles through exact, half and 100 more than the body gives.
        const uint32_t stated = k % 3 == 0 ? uint32_t(expanded) : k % 3 == 1 ? uint32_t(expanded / 2) : uint32_t(expanded + 100);
        for (int i = 0; i < 4; ++i) s[10 + size_t(i)] = uint8_t(stated >> (8 * i));
        // Every fourth stream is cut at a random point past the header; 14 + rng() % (size - 14)
        // is always shorter than the stream.
        if (k % 4 == 3) s.resize(14 + rng() % (s.size() - 14));
        const size_t readChunk = k % 5 == 0 ? 1 : k % 5 == 1 ? 159 : k % 5 == 2 ? 160 : 8192;
        // Together with the read sizes, groups and references straddle both kinds of boundary.
        const size_t inputChunk = k % 7 == 0 ? 1 : k % 7 == 1 ? 17 : 4096;
        std::vector<uint8_t> outs[2];
        for (int path = 0; path < 2; ++path) {
            size_t at = 0;
            SzddReader r([&](uint8_t* buf, size_t want) {
                // Serves at most inputChunk bytes per call and 0 once the stream is used up.
                const size_t n = std::min({want, inputChunk, s.size() - at});
                std::memcpy(buf, s.data() + at, n);
                at += n;
                return n;
            });
            ASSERT_TRUE(r.open());
            std::vector<uint8_t> chunk(readChunk);
            for (;;) {
                // Path 0 runs the group loop, path 1 the byte loop; a zero return ends the stream.
                const size_t n = path == 0 ? r.read(chunk.data(), readChunk) : r.readBytewise(chunk.data(), readChunk);
                if (n == 0) break;
                outs[path].insert(outs[path].end(), chunk.begin(), chunk.begin() + long(n));
            }
        }
        SCOPED_TRACE(::testing::Message() << "case " << k);
        ASSERT_EQ(outs[0], outs[1]);
        const auto whole = szddExpand(s.data(), s.size());
        ASSERT_TRUE(whole);
        ASSERT_EQ(*whole, outs[1]);
        ++cases;
    }
    // Confirms each of the 120 streams reached the end of the loop body.
    EXPECT_EQ(cases, 120);
}

TEST(PictureReader, SzddWrappedBmpReadsLikeThePlainFile) {
    BmpLayout s;
    s.width = 7;
    s.height = 5;
    s.raw = [](int32_t x, int32_t y) { return quadFromColorRef(gradient(x, y)); };
    auto plain = makeBmp(s);
    auto packed = szddCompressLiteral(plain.data(), plain.size());
    // readPicture expands the SZDD wrapper first, so both pictures must match byte for byte.
    auto a = readPicture(plain.data(), plain.size()), b = readPicture(packed.data(), packed.size());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::vector<uint8_t>(a->bits, a->bits + a->byteSize()), std::vector<uint8_t>(b->bits, b->bits + b->byteSize()));
    // A 24-bit write read back keeps the bottom-right pixel, gradient(6, 4) = rgb(240, 200, 140).
    auto again = writeBmp24(*a);
    auto c = readBmp(again.data(), again.size());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getColor(6, 4), gradient(6, 4));
}

// Builds a one-image cursor file: a 6-byte header with type 2 and count 1, one 16-byte directory
// entry (width and height bytes, hot spot at 10 and 12, data size at 14, data offset 22 at 18),
// then the BMP without its 14-byte file header.
std::vector<uint8_t> makeCursor(int32_t w, int32_t h, uint16_t hx, uint16_t hy) {
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bitCount = 1;
    s.palette = {0x000000, 0xFFFFFF};
    s.raw = [](int32_t x, int32_t) { return static_cast<uint32_t>(x & 1); };
    auto bmp = makeBmp(s);
    std::vector<uint8_t> dib(bmp.begin() + 14, bmp.end());
    // The info header's height field is doubled because the colour rows are followed by an AND
    // mask of the same height.
    testing::put32(dib, 8, static_cast<uint32_t>(2 * h));  // colour image plus mask
    // One bit per pixel padded to whole words: 32 pixels give 4 bytes per mask row.
    size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    for (int32_t y = 0; y < h; ++y)
        for (size_t k = 0; k < andStride; ++k) dib.push_back(y == 0 ? 0xFF : 0x00);  // bottom row transparent
    std::vector<uint8_t> f(22, 0);
    testing::put16(f, 2, 2);
    testing::put16(f, 4, 1);
    f[6] = static_cast<uint8_t>(w);
    f[7] = static_cast<uint8_t>(h);
    testing::put16(f, 10, hx);
    testing::put16(f, 12, hy);
    testing::put32(f, 14, static_cast<uint32_t>(dib.size()));
    testing::put32(f, 18, 22);
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

// Rewritten to type 1, the file reads as an icon with hot spot 0,0; the cursor reader rejects it,
// the icon reader rejects it one byte short, and rejects the untouched type-2 file.
TEST(IconFile, TypeOneReadsAsAnIconWithoutHotSpotAndEachReaderKeepsItsType) {
    auto f = makeCursor(32, 32, 5, 7);
    testing::put16(f, 2, 1);  // an icon
    CursorImage c;
    ASSERT_TRUE(readIconFile(f.data(), f.size(), c));
    EXPECT_EQ(c.width, 32);
    EXPECT_EQ(c.hotX, 0);
    EXPECT_EQ(c.hotY, 0);
    // Pixel 1 of the top row is index 1, white, and opaque; index 31 * 32 + 1 is the bottom row,
    // whose alpha is 0.
    EXPECT_EQ(c.argb[1], 0xFFFFFFFFu);
    EXPECT_EQ(c.argb[31 * 32 + 1] >> 24, 0u);
    CursorImage d;
    EXPECT_FALSE(readCursorFile(f.data(), f.size(), d));
    EXPECT_FALSE(readIconFile(f.data(), f.size() - 1, d));
    const auto cursor = makeCursor(32, 32, 5, 7);
    EXPECT_FALSE(readIconFile(cursor.data(), cursor.size(), d));
}

TEST(CursorFile, ReadsImageMaskAndHotSpot) {
    auto f = makeCursor(32, 32, 5, 7);
    CursorImage c;
    ASSERT_TRUE(readCursorFile(f.data(), f.size(), c));
    EXPECT_EQ(c.width, 32);
    EXPECT_EQ(c.height, 32);
    EXPECT_EQ(c.hotX, 5);
    EXPECT_EQ(c.hotY, 7);
    EXPECT_EQ(c.argb[1], 0xFFFFFFFFu);  // top row, odd column: opaque white
    EXPECT_EQ(c.argb[0], 0xFF000000u);
    EXPECT_EQ(c.argb[31 * 32 + 1] >> 24, 0u) << "bottom row is transparent";
    // Cuts inside the directory entry, inside the info header and one byte before the end must all
    // fail.
    for (size_t cut : {size_t(10), size_t(30), f.size() - 1}) {
        CursorImage d;
        EXPECT_FALSE(readCursorFile(f.data(), cut, d)) << cut;
    }
}

}  // namespace
}  // namespace yx::gdi
