/*
 * Exercises the picture slots and AWelle through their C exports on real files. Each test makes
 * its own temporary directory, points the file layer's root at it and writes its inputs as c:
 * paths. TearDown frees every slot, because the slot table is process-wide and would otherwise
 * carry loaded pictures, and their count toward 200, into the next test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "engine/engine.h"
#include "engine/pictures/pictures.h"
#include "engine/tests/fake_platform.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/lz.h"
#include "platform/gui/draw/tests/bmp_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using yx::gdi::testing::BmpLayout;
using yx::gdi::testing::makeBmp;

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id plus a random number keeps parallel test processes apart.
        root_ = std::filesystem::temp_directory_path() /
                ("yx_pictures_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(yx::sys::configureRoot(root_.string()));
    }
    void TearDown() override {
        ACloseAll();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = "c:\\" + name;
        EXPECT_TRUE(yx::sys::writeFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    // hdc starts at -1 so a test can see ALoad overwrite it. The name is padded with spaces so the
    // loader's trimming is exercised.
    static PictureSlotRecord record(const std::string& path) {
        PictureSlotRecord r;
        std::memset(&r, 0, sizeof r);
        r.hdc = -1;
        std::memset(r.fileName, ' ', sizeof r.fileName);  // fixed text, space padded
        std::memcpy(r.fileName, path.data(), std::min(path.size(), sizeof r.fileName));
        return r;
    }
    std::filesystem::path root_;
};

BmpLayout wide24() {
    BmpLayout s;
    s.width = 101;
    s.height = 3;
    s.bitCount = 24;
    // The colour varies with both x and y, so a wrong row order or stride shows up.
    s.raw = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 2) | (y * 80) << 8 | 0x40 << 16); };
    return s;
}

TEST_F(Pictures, TwentyFourBitRowsArePaddedAndPixelsReadAsStored) {
    auto file = makeBmp(wide24());
    PictureSlotRecord r = record(write("wide.bmp", file));
    EXPECT_EQ(ALoad(&r), 0);
    ASSERT_NE(r.hdc, 0);
    EXPECT_EQ(r.width, 101);
    EXPECT_EQ(r.height, 3);
    ASSERT_NE(r.bits, 0);
    // Rows of 304 bytes (303 rounded up): the memory is the file's pixel block as is.
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(r.bits);
    // Pixels start at 54 = 14-byte file header + 40-byte info header, since a 24-bit picture has
    // no colour table.
    EXPECT_EQ(0, std::memcmp(bits, file.data() + 54, 304 * 3));
    // The device context draws that picture (visual top row is file row 2).
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 100, 0), yx::gdi::rgb(0x40, 0, 200));
    // The colour table address has the 40-byte info header before it.
    const uint8_t* header = reinterpret_cast<const uint8_t*>(r.colors) - 40;
    EXPECT_EQ(header[0], 40);
    EXPECT_EQ(header[4], 101);
    EXPECT_EQ(AClose(r.hdc), 1);
    // A released device context answers getPixel with 0xFFFFFFFF.
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 0, 0), 0xFFFFFFFFu) << "device context released";
}

TEST_F(Pictures, TwoHundredSlotsThenZeroUntilOneIsClosed) {
    std::string path = write("small.bmp", makeBmp(BmpLayout{}));
    // Fills all 200 slots with the same small file.
    std::vector<int32_t> dcs;
    for (int i = 0; i < kPictureSlots; ++i) {
        PictureSlotRecord r = record(path);
        ALoad(&r);
        ASSERT_NE(r.hdc, 0) << i;
        dcs.push_back(r.hdc);
    }
    PictureSlotRecord extra = record(path);
    ALoad(&extra);
    // The 201st load finds no free slot and reports the failure through hdc and bits.
    EXPECT_EQ(extra.hdc, 0);
    EXPECT_EQ(extra.bits, 0);
    EXPECT_EQ(AClose(987654), 1) << "an unknown device context changes nothing";
    ALoad(&extra);
    EXPECT_EQ(extra.hdc, 0);
    // Freeing one slot in the middle of the table makes room again.
    AClose(dcs[17]);
    ALoad(&extra);
    EXPECT_NE(extra.hdc, 0);
    EXPECT_EQ(ACloseAll(), 1);
    PictureSlotRecord again = record(path);
    ALoad(&again);
    EXPECT_NE(again.hdc, 0);
}

// Ending an engine frees the picture slots only when the engine had been initialised, as the two
// live-count checks show.
TEST_F(Pictures, TheEnginesEndFreesEverySlot) {
    std::string path = write("small.bmp", makeBmp(BmpLayout{}));
    PictureSlotRecord a = record(path), b = record(path);
    ALoad(&a);
    ALoad(&b);
    ASSERT_NE(a.hdc, 0);
    ASSERT_NE(b.hdc, 0);
    const size_t live = yx::gdi::liveDCCount();
    yx::engine::testing::FakePlatform platform;
    yx::engine::Engine engine(platform);
    engine.end();
    EXPECT_EQ(yx::gdi::liveDCCount(), live) << "an engine that never started ends without freeing";
    engine.init(0, false);
    ASSERT_TRUE(engine.initialised());
    engine.end();
    // Both slots loaded before the engine existed are freed when it ends.
    EXPECT_EQ(yx::gdi::liveDCCount(), live - 2);
    EXPECT_EQ(yx::gdi::getPixel(a.hdc, 0, 0), 0xFFFFFFFFu) << "device context released";
    EXPECT_EQ(AClose(a.hdc), 1) << "closing a freed slot changes nothing";
    PictureSlotRecord again = record(path);
    ALoad(&again);
    // The freed slots can be used again.
    EXPECT_NE(again.hdc, 0);
}

TEST_F(Pictures, SzddCopyLoadsTheSamePixels) {
    auto plain = makeBmp(wide24());
    auto packed = yx::gdi::szddCompressLiteral(plain.data(), plain.size(), 'p');
    // The packed copy has a different extension, but the loader goes by the SZDD magic, not the
    // name.
    PictureSlotRecord a = record(write("a.bmp", plain)), b = record(write("b.bm_", packed));
    ALoad(&a);
    ALoad(&b);
    ASSERT_NE(a.hdc, 0);
    ASSERT_NE(b.hdc, 0);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Both sections hold the same padded rows, 304 x 3 bytes.
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<void*>(a.bits), reinterpret_cast<void*>(b.bits), 304 * 3));
}

TEST_F(Pictures, PaletteAndOneBitPicturesKeepTheirColours) {
    BmpLayout p8;
    p8.width = 3;
    p8.height = 2;
    p8.bitCount = 8;
    // Three palette entries, and each pixel's index equals its x.
    p8.palette = {0x112233, 0xFF0000, 0x00FF00};
    p8.raw = [](int32_t x, int32_t) { return static_cast<uint32_t>(x); };
    PictureSlotRecord r = record(write("pal.bmp", makeBmp(p8)));
    ALoad(&r);
    ASSERT_NE(r.hdc, 0);
    // Index 1 is red; row 1, column 0 holds index 0.
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 1, 0), yx::gdi::rgb(255, 0, 0));
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 0, 1), yx::gdi::rgb(0x11, 0x22, 0x33));
    // The table address the host receives holds the entries as stored in the file, here index 2.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(r.colors)[2], 0x00FF00u);
    // One bit, 100 pixels wide, colour count 0: a 2-entry table and 16-byte rows.
    BmpLayout p1;
    p1.width = 100;
    p1.height = 2;
    p1.bitCount = 1;
    p1.palette = {0x0000FF, 0xFFFF00};
    p1.colorsUsedField = 0;
    p1.raw = [](int32_t x, int32_t) { return static_cast<uint32_t>(x >= 50); };
    PictureSlotRecord m = record(write("mono.bmp", makeBmp(p1)));
    ALoad(&m);
    ASSERT_NE(m.hdc, 0);
    EXPECT_EQ(yx::gdi::getPixel(m.hdc, 10, 0), yx::gdi::rgb(0, 0, 255));
    EXPECT_EQ(yx::gdi::getPixel(m.hdc, 99, 1), yx::gdi::rgb(255, 255, 0));
    // 100 bits need 13 bytes, rounded up to a multiple of 4: 16.
    EXPECT_EQ(yx::gdi::dcSurface(m.hdc)->stride, 16u);
}

TEST_F(Pictures, ThirtyTwoBitPicturesReadFourBytesPerPixelWithoutATable) {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 32;
    s.raw = [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x00102030 + x + 16 * y); };
    PictureSlotRecord r = record(write("deep.bmp", makeBmp(s)));
    ALoad(&r);
    ASSERT_NE(r.hdc, 0);
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 2, 1), yx::gdi::colorRefFromQuad(0x00102030 + 2 + 16));
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 0, 0), yx::gdi::colorRefFromQuad(0x00102030));
}

TEST_F(Pictures, BrokenFilesFailCleanlyOrLoadSafely) {
    auto good = makeBmp(wide24());
    auto patched = [&](size_t at, uint32_t v) {
        auto f = good;
        yx::gdi::testing::put32(f, at, v);
        return f;
    };
    // Offsets 14, 18, 22 and 46 are the info header's size, width, height and used-colour fields,
    // each set to a value that one of loadInto's checks rejects.
    const std::vector<std::vector<uint8_t>> broken = {
        {},                                                    // empty
        std::vector<uint8_t>(good.begin(), good.begin() + 30), // header cut
        patched(18, 0),                                        // width 0
        patched(18, 0xFFFFFFF0),                               // negative width
        patched(22, 0x7FFFFFFF),                               // huge height
        patched(14, 12),                                       // not an info header
        patched(46, 1000),                                     // colour count beyond 256
        yx::gdi::szddCompressLiteral(good.data(), 20),         // SZDD with a cut header
    };
    for (size_t i = 0; i < broken.size(); ++i) {
        PictureSlotRecord r = record(write("broken" + std::to_string(i) + ".bmp", broken[i]));
        EXPECT_EQ(ALoad(&r), 0);
        EXPECT_EQ(r.hdc, 0) << "case " << i;
        EXPECT_EQ(r.bits, 0);
    }
    // Pixels cut short: the picture loads, the missing part stays black.
    auto cut = std::vector<uint8_t>(good.begin(), good.begin() + 54 + 304);
    PictureSlotRecord r = record(write("cut.bmp", cut));
    ALoad(&r);
    ASSERT_NE(r.hdc, 0);
    // The file holds one 304-byte row, the bottom one since rows are stored bottom-up, so visual
    // row 0 stays black and row 2 is filled.
    EXPECT_EQ(yx::gdi::getPixel(r.hdc, 0, 0), 0u);
    EXPECT_NE(yx::gdi::getPixel(r.hdc, 1, 2), 0u);
    // A file that does not exist fails before any slot is taken.
    PictureSlotRecord missing = record("c:\\nothing.bmp");
    ALoad(&missing);
    EXPECT_EQ(missing.hdc, 0);
}

// 90 filler bytes stand in front, where AWelle skips; the samples follow little-endian.
std::vector<uint8_t> waveFile(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> f(90, 0xAB);
    for (int16_t s : samples) {
        f.push_back(static_cast<uint8_t>(s));
        f.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return f;
}

TEST_F(Pictures, WaveOverviewPartsAndEdges) {
    int16_t out[8];
    // With no body each part is 0 bytes, so every pair keeps its start values.
    std::string empty = write("empty.zul", waveFile({}));
    EXPECT_EQ(AWelle(empty.c_str(), 4, out), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], 32760);
        EXPECT_EQ(out[2 * i + 1], -32760);
    }
    // Two parts of 3 samples; the last odd sample is beyond the parts.
    std::string w = write("w.zul", waveFile({5, -7, 32767, -32768, 100, 200, 9}));
    int16_t two[4];
    EXPECT_EQ(AWelle(w.c_str(), 2, two), 0);
    // The first part holds 5, -7, 32767 and the second -32768, 100, 200.
    EXPECT_EQ(two[0], -7);
    EXPECT_EQ(two[1], 32767);
    EXPECT_EQ(two[2], -32768);
    EXPECT_EQ(two[3], 200);
    // An all-loud part reports its real minimum, not the start value.
    std::string loud = write("loud.zul", waveFile({32767, 32765}));
    int16_t one[2];
    AWelle(loud.c_str(), 1, one);
    EXPECT_EQ(one[0], 32765);
    EXPECT_EQ(one[1], 32767);
    // n below 1 and a missing file both return 1.
    EXPECT_EQ(AWelle(w.c_str(), 0, two), 1);
    EXPECT_EQ(AWelle(w.c_str(), -3, two), 1);
    EXPECT_EQ(AWelle("c:\\missing.zul", 2, two), 1);
    EXPECT_EQ(AWellePos(5), 0);
}

}  // namespace
