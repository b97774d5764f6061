// Colour sets, picture fitting and reading, blend masks and the blend.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/pictures.h"

namespace yx::vis {
namespace {

// Returns n bytes counting up from start and wrapping past 255, so each byte's value is its index
// mod 256: in bytes(900), bytes 765..767 are 0xFD, 0xFE and 0xFF.
std::string bytes(size_t n, uint8_t start = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(uint8_t(start + i));
    return s;
}

class ColourSets : public sys::testing::TestRootFixture {};

// A table holds one entry per three bytes read, up to its cap: 300 bytes give 100 entries, an
// empty file 0, and 12288 + 30 bytes only 4096. An absent light file keeps its table's default and
// sets the message.
TEST_F(ColourSets, CountsComeFromTheBytesReadAndMissingFilesKeepTheirDefaults) {
    root_.writeNative("vis/a_spec.act", bytes(900));  // more than 768: only 768 read
    root_.writeNative("vis/a_oszi.act", bytes(300));
    root_.writeNative("vis/a_l0.act", "");
    root_.writeNative("vis/a_l1.act", bytes(12288 + 30));
    ColourTables t;
    std::string message;
    // With true the light tables are loaded too; the next test passes false and the lights are
    // left alone.
    loadColourSet("c:\\vis\\a", true, t, message);
    EXPECT_EQ(t.spectrum.count, 256);
    EXPECT_EQ(t.spectrum.entries[255], pixelOf(0xFD, 0xFE, 0xFF));  // bytes 765..767 as R, G, B
    EXPECT_EQ(t.oscilloscope.count, 100);
    EXPECT_EQ(t.oscilloscope.entry(100), t.oscilloscope.entry(0));  // the index cycles through 100
    // Entry 1 is bytes 3, 4 and 5 of the file, taken in R, G, B order.
    EXPECT_EQ(t.oscilloscope.entries[1], pixelOf(3, 4, 5));
    EXPECT_EQ(t.lights[0].count, 0);
    EXPECT_EQ(t.lights[1].count, 4096);
    EXPECT_EQ(t.lights[2].count, 4096);  // missing: the default with its message
    EXPECT_EQ(t.lights[2].entries[7], pixelOf(200, 200, 200));
    EXPECT_EQ(message, kMessageColourOpen);
}

TEST_F(ColourSets, MissingSpectrumIsSilentMissingOscilloscopeStoresTheMessage) {
    root_.writeNative("vis/b_oszi.act", bytes(30));
    ColourTables t;
    std::string message;
    // With no spectrum file the spectrum keeps its default grey (252 at entry 3) and the message
    // stays empty. The 30 bytes of b_oszi.act give 10 entries.
    loadColourSet("c:\\vis\\b", false, t, message);
    EXPECT_EQ(message, "");
    EXPECT_EQ(t.spectrum.entries[3], pixelOf(252, 252, 252));
    EXPECT_EQ(t.oscilloscope.count, 10);

    root_.writeNative("vis/c_spec.act", bytes(768));
    root_.writeNative("vis/c_l0.act", bytes(3));
    // A planted count in the first light table: with the flag false it must survive, although
    // c_l0.act exists.
    t.lights[0].count = 17;
    loadColourSet("c:\\vis\\c", false, t, message);  // a record entry: no light tables
    EXPECT_EQ(message, kMessageColourOpen);
    // The missing c_oszi.act resets the oscilloscope to its 4096-entry default and brings the
    // message.
    EXPECT_EQ(t.oscilloscope.count, 4096);
    EXPECT_EQ(t.lights[0].count, 17);
    // A base name of any length works.
    const std::string longName = "c:\\vis\\" + std::string(300, 'x');
    // A very long base name must load without failing; no result is compared.
    loadColourSet(longName, true, t, message);
}

TEST(PictureFit, FitsTheLimitingSideTo2700Of4096AndGuardsSidesBelowTwo) {
    // A 640 x 480 picture in a 320 x 240 area scales both sides by half. 320 x 2700 / 4096 ≈ 210.9
    // gives width 210, and height 158 keeps 4:3. Centring puts it at ((320 − 210) / 2, (240 − 158)
    // / 2) = (55, 41).
    const PictureFit f = fitPicture(320, 240, 640, 480);
    EXPECT_EQ(f.width, 210);
    EXPECT_EQ(f.height, 158);
    EXPECT_EQ((320 - f.width) / 2, 55);
    EXPECT_EQ((240 - f.height) / 2, 41);
    // A side of 1, in the area or in the picture, makes fits() false in each of the four cases.
    for (auto [w, h, pw, ph] : {std::array{1, 240, 640, 480}, {320, 1, 640, 480}, {320, 240, 1, 480}, {320, 240, 640, 1}})
        EXPECT_FALSE(fitPicture(w, h, pw, ph).fits());
}

// A BMP file: 24-bit bottom-up, or 8-bit with a palette of `colours` entries (0 = 256).
std::string bmp(int w, int h, int bits, uint32_t compression = 0, uint32_t coloursUsed = 0, bool topDown = false,
                uint32_t gap = 0) {
    // Palette size is coloursUsed when given, otherwise 2^bits: 256 for 8-bit, 16 for 4-bit, 2 for
    // 1-bit. 24-bit files have none.
    const int paletteEntries = bits <= 8 ? (coloursUsed ? int(coloursUsed) : 1 << bits) : 0;
    // Rows are padded to whole 32-bit words. 100 pixels at 24 bits are 2400 bits, 75 words, 300
    // bytes; at 1 bit, 100 bits round up to 16 bytes.
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    // Pixel data follows the 14-byte file header, the 40-byte info header, four bytes per palette
    // entry and the optional gap. The offset field records this position, so a reader can find
    // gapped data.
    const size_t offset = 54 + size_t(paletteEntries) * 4 + gap;
    std::string f(offset + stride * size_t(h), '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 255);
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, uint32_t(f.size()), 4);
    put(10, uint32_t(offset), 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    // A negative height marks a top-down file.
    put(22, uint32_t(topDown ? -h : h), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, compression, 4);
    put(46, coloursUsed, 4);
    // Palette entries are greys (i, i, i). At most 256 are written even when coloursUsed says
    // more, while the offset still leaves room for every declared colour.
    for (int i = 0; i < paletteEntries && i < 256; ++i) put(54 + size_t(i) * 4, uint32_t(i * 0x010101), 4);
    for (int y = 0; y < h; ++y)
        for (size_t b = 0; b < stride; ++b) f[offset + size_t(y) * stride + b] = char(bits == 24 ? 0x80 : (y * 7 + int(b)) & 1);
    return f;
}

class Pictures : public sys::testing::TestRootFixture {
  protected:
    // A 64 x 48 canvas filled with 0xABCDEF, so any pixel still holding that value was not
    // written.
    Pictures() : c(size_t(64) * 48, 0xABCDEF) { view = {c.data(), 64, 48, 64}; }
    bool load(const std::string& name, const std::string& file) {
        root_.writeNative("pics/" + name, file);
        // The file is written under the test root and read back through its drive-letter path.
        return loadPicture("c:\\pics\\" + name, view, layer, message);
    }
    std::vector<uint32_t> c;
    FrameView view;
    PictureLayer layer;
    std::string message;
};

TEST_F(Pictures, EveryDepthAndLayoutTheReaderKnowsIsResampled) {
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {{"p24.bmp", bmp(100, 80, 24)},         {"p8.bmp", bmp(100, 80, 8, 0, 0)},
                 {"p1.bmp", bmp(100, 80, 1)},           {"p4.bmp", bmp(100, 80, 4)},
                 {"top.bmp", bmp(100, 80, 24, 0, 0, true)}, {"gap.bmp", bmp(100, 80, 24, 0, 0, false, 16)}};
    for (const Case& k : cases) {
        // Layer and canvas are reset for each case, so each file has to change them on its own.
        layer = {};
        std::fill(c.begin(), c.end(), 0xABCDEF);
        ASSERT_TRUE(load(k.name, k.file)) << k.name;
        // Whatever the depth or row order, the layer takes the size fitPicture gives a 100 x 80
        // picture on the 64 x 48 canvas.
        EXPECT_EQ(layer.width, fitPicture(64, 48, 100, 80).width) << k.name;
        EXPECT_NE(view.at(0, 0), 0xABCDEFu) << k.name;
    }
    // After the loop the canvas holds the last case, the gapped file. Mid grey at (3, 3) shows its
    // pixels were taken from the header's offset, 16 bytes past the headers.
    EXPECT_EQ(view.at(3, 3), pixelOf(0x80, 0x80, 0x80));  // the gapped 24-bit file at its offset
}

TEST_F(Pictures, RefusedFilesChangeNothing) {
    std::string truncated = bmp(100, 80, 24);
    // The headers are intact, but the pixel data is cut off after 200 bytes.
    truncated.resize(200);
    std::string huge = bmp(4, 4, 24);
    // The width bytes are set to 0x0FFFFFFF, far more than the file's bytes can hold.
    huge[18] = char(0xFF), huge[19] = char(0xFF), huge[20] = char(0xFF), huge[21] = 0x0F;
    // Also refused: an 8-bit file declaring 300 palette colours, one with compression 1, and a
    // four-byte file holding little more than the signature.
    const std::string cases[] = {truncated, huge, bmp(10, 10, 8, 0, 300), bmp(10, 10, 8, 1), "BMxx"};
    int i = 0;
    for (const std::string& file : cases) {
        message.clear();
        EXPECT_FALSE(load("bad" + std::to_string(i++) + ".bmp", file));
        // A refusal leaves the layer unsized and the canvas as filled, and it sets
        // kMessagePicture.
        EXPECT_EQ(layer.width, 0);
        EXPECT_EQ(c[0], 0xABCDEFu);
        EXPECT_EQ(message, kMessagePicture);
    }
    message.clear();
    EXPECT_FALSE(loadPicture("c:\\pics\\missing.bmp", view, layer, message));
    EXPECT_EQ(message, "");  // a file that cannot be opened changes nothing, silently
}

TEST_F(Pictures, AFileLongerThanTheLimitIsNotRead) {
    // A good picture followed by bytes up to one past the limit (a sparse file): the reader
    // would take the picture and ignore the rest, but the file is refused before that.
    root_.writeNative("pics/long.bmp", bmp(100, 80, 24));
    // Growing the file past kMaxPictureFileBytes gets it refused, although its first bytes are
    // still a good picture.
    std::filesystem::resize_file(root_.native("pics/long.bmp"), kMaxPictureFileBytes + 1);
    EXPECT_FALSE(loadPicture("c:\\pics\\long.bmp", view, layer, message));
    EXPECT_EQ(layer.width, 0);
    EXPECT_EQ(c[0], 0xABCDEFu);
    // At exactly the limit it loads, so the limit itself is allowed.
    std::filesystem::resize_file(root_.native("pics/long.bmp"), kMaxPictureFileBytes);
    EXPECT_TRUE(loadPicture("c:\\pics\\long.bmp", view, layer, message));
}

// A record's picture folder may come from elsewhere: a picture reached through a link there,
// whether the file itself or a folder on its way is the link, is not read, the user's file it
// names stays as it was, and the refusal is noted for the user; a picture simply missing is
// not.
TEST_F(Pictures, APictureReachedThroughALinkInItsFolderIsNotRead) {
    namespace fs = std::filesystem;
    enum class Link { None, File, Folder, Missing };
    const struct Case {
        const char* what;
        Link link;
        const char* path;
    } cases[] = {{"the picture inside", Link::None, "c:\\pics\\mine.bmp"},
                 {"the picture a link to a file outside", Link::File, "c:\\pics\\mine.bmp"},
                 {"a folder on its way a link", Link::Folder, "c:\\pics\\sub\\mine.bmp"},
                 {"the picture missing", Link::Missing, "c:\\pics\\mine.bmp"}};
    const std::string picture = bmp(100, 80, 24);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both folders are cleared each round, so a link or file left by the case before cannot
        // affect this one.
        fs::remove_all(root_.native("pics"));
        fs::remove_all(root_.native("home"));
        // The user's picture lives in home, outside the picture folder given as loadPicture's last
        // argument.
        root_.writeNative("home/mine.bmp", picture);
        fs::create_directories(root_.native("pics"));
        switch (k.link) {
            case Link::None: root_.writeNative("pics/mine.bmp", picture); break;
            case Link::File: fs::create_symlink(root_.native("home/mine.bmp"), root_.native("pics/mine.bmp")); break;
            // pics/sub links to home, so c:\pics\sub\mine.bmp reaches the same file through a
            // linked folder.
            case Link::Folder: fs::create_directory_symlink(root_.native("home"), root_.native("pics/sub")); break;
            case Link::Missing: break;
        }
        layer = PictureLayer{};
        // A stale value, to show that each call sets refusedAsLink afresh: to the path when the
        // picture is refused as a link, otherwise to empty.
        layer.refusedAsLink = "left from before";
        message.clear();
        // Only the plain file inside the folder loads; the link and missing cases both return
        // false.
        EXPECT_EQ(loadPicture(k.path, view, layer, message, "c:\\pics\\"), k.link == Link::None);
        EXPECT_EQ(layer.width > 0, k.link == Link::None);
        // The link's target must be unchanged byte for byte after the refusal.
        EXPECT_EQ(root_.readNative("home/mine.bmp"), picture);
        const bool linked = k.link == Link::File || k.link == Link::Folder;
        EXPECT_EQ(layer.refusedAsLink, linked ? std::string(k.path) : std::string()) << "only a link is told";
    }
}

TEST_F(Pictures, LayOverTakesTheLargerChannelInTheMiddle) {
    std::vector<uint32_t> a(size_t(64) * 48, pixelOf(10, 200, 10));
    const FrameView av{a.data(), 64, 48, 64};
    layer.width = 20;
    layer.height = 10;
    view.at(0, 0) = pixelOf(100, 100, 5);
    // The 20 x 10 layer is centred on the 64 x 48 frame at ((64 − 20) / 2, (48 − 10) / 2) = (22,
    // 19). Each channel keeps the larger value, so (10, 200, 10) under (100, 100, 5) gives (100,
    // 200, 10).
    layPictureOver(av, view, layer);
    EXPECT_EQ(av.at(22, 19), pixelOf(100, 200, 10));
    // One pixel left of the layer, the frame stays as it was.
    EXPECT_EQ(av.at(21, 19), pixelOf(10, 200, 10));
}

class Masks : public sys::testing::TestRootFixture {};

TEST_F(Masks, BlueChannelRowsFlippedOtherSizesPaddedWithZero) {
    // 4 x 3 pixels at 24 bits: rows of 12 bytes from offset 54, each pixel stored in blue, green,
    // red byte order.
    std::string file = bmp(4, 3, 24);
    // File row 0 (the picture's bottom row) blue 11, row 2 (the top) blue 33; green 99 everywhere.
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 4; ++x) {
            file[54 + size_t(row) * 12 + size_t(x) * 3] = char(11 * (row + 1));
            file[54 + size_t(row) * 12 + size_t(x) * 3 + 1] = char(99);
        }
    root_.writeNative("m.bmp", file);
    std::vector<uint8_t> mask;
    std::string message;
    // The mask takes only the blue byte and turns the rows over, so mask row 0 is the picture's
    // top. mask[0] comes from file row 2 (33), and the bottom-right mask[11] from file row 0 (11).
    ASSERT_TRUE(loadBlendMask("c:\\m.bmp", 4, 3, mask, message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(mask[0], 33);
    EXPECT_EQ(mask[2 * 4 + 3], 11);
    // A 6 x 4 request on the 4 x 3 file still succeeds, with kMessageMaskSize; columns 4..5 and
    // row 3 come out as 0.
    ASSERT_TRUE(loadBlendMask("c:\\m.bmp", 6, 4, mask, message));
    EXPECT_EQ(message, kMessageMaskSize);
    EXPECT_EQ(mask[0], 33);
    EXPECT_EQ(mask[5], 0);
    EXPECT_EQ(mask[3 * 6], 0);

    root_.writeNative("m8.bmp", bmp(4, 3, 8));
    message.clear();
    // An 8-bit file is refused with the depth message.
    EXPECT_FALSE(loadBlendMask("c:\\m8.bmp", 4, 3, mask, message));
    EXPECT_EQ(message, kMessageMaskDepth);
    // A missing file fails as well; its message is not checked.
    EXPECT_FALSE(loadBlendMask("c:\\none.bmp", 4, 3, mask, message));
}

TEST(Blend, MaskValuesGiveFrameBackgroundOrTheirMix) {
    std::vector<uint32_t> a(3, pixelOf(200, 100, 50)), b(3, 0x123456);
    const FrameView av{a.data(), 3, 1, 3}, bv{b.data(), 3, 1, 3};
    const std::vector<uint8_t> mask = {255, 0, 128};
    const uint8_t background[12] = {10, 20, 30, 10, 20, 30, 10, 20, 30};  // blue, green, red
    // Mask 255 keeps the frame pixel, 0 takes the background and 128 mixes the two. Red, for
    // example: (200 × 128 + 30 × 128) / 256 = 115.
    blendFrame(av, bv, mask, background, 12);
    EXPECT_EQ(b[0], pixelOf(200, 100, 50));
    // Pixel 1's background bytes are blue 10, green 20, red 30, so it reads back as pixelOf(30,
    // 20, 10).
    EXPECT_EQ(b[1], pixelOf(30, 20, 10));
    EXPECT_EQ(b[2], pixelOf((200 * 128 + 30 * 128) / 256, (100 * 128 + 20 * 128) / 256, (50 * 128 + 10 * 128) / 256));
    // Without a background, that side of the mix is black: mask 0 gives 0, and mask 128 halves the
    // frame, so 200 becomes 100.
    blendFrame(av, bv, mask, nullptr, 0);
    EXPECT_EQ(b[1], 0u);
    EXPECT_EQ(b[2], pixelOf(100, 50, 25));
    EXPECT_EQ(a[0], pixelOf(200, 100, 50));  // the frame itself is left as it was
}

}  // namespace
}  // namespace yx::vis
