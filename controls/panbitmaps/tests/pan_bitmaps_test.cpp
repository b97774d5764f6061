// The strip control: the geometry and buffer of bottom-up and top-down strips, the headers
// it refuses without changing anything, and a pixel block cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/panbitmaps/pan_bitmaps_ctrl.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

// The defaults give a 50-wide, 1550-row, 24-bit strip: 31 frames of 50 x 50.
struct StripSpec {
    int32_t width = 50;
    int32_t height = 1550;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
};

// Little-endian writes; put32 writes its low half, then its high half.
void put16(std::string& f, size_t at, uint32_t v) {
    f[at] = static_cast<char>(v & 255);
    f[at + 1] = static_cast<char>((v >> 8) & 255);
}
void put32(std::string& f, size_t at, uint32_t v) {
    put16(f, at, v & 0xFFFF);
    put16(f, at + 2, v >> 16);
}

// A BMP file with a numbered pixel block of |height| rows.
std::string stripFile(const StripSpec& s) {
    // Same rounding as the control: 3 x 50 = 150 becomes 152.
    const size_t row = (static_cast<size_t>(s.bitCount / 8) * s.width + 3) / 4 * 4;
    const size_t block = row * static_cast<size_t>(std::abs(s.height));
    // 14 bytes of file header plus 40 of info header, matching the pixel offset of 54.
    std::string f(54 + block, '\0');
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 2, static_cast<uint32_t>(f.size()));
    put32(f, 10, 54);
    put32(f, 14, 40);
    put32(f, 18, static_cast<uint32_t>(s.width));
    put32(f, 22, static_cast<uint32_t>(s.height));
    put16(f, 26, 1);
    put16(f, 28, s.bitCount);
    put32(f, 30, s.compression);
    // A pattern that depends on position, so a block read from the wrong offset or cut short fails
    // the memcmp.
    for (size_t i = 0; i < block; ++i) f[54 + i] = static_cast<char>((i * 7 + i / 151) & 255);
    return f;
}

class PanStrips : public sys::testing::TestRootFixture {
  protected:
    // Writes the file as c:\strips\<name>.bmp and returns that path.
    std::string write(const std::string& name, const std::string& bytes) {
        // The file goes under the test root and is addressed through the c:\strips path the
        // control opens.
        root_.writeNative("strips/" + name + ".bmp", bytes);
        return "c:\\strips\\" + name + ".bmp";
    }
    // Holds everything a host can read, including the buffer address, so a refused load that
    // reallocated or reset anything would not compare equal.
    struct Snapshot {
        bool topDownFlag;
        int16_t bpp, w, h;
        intptr_t buffer;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        return {ctrl_.isTopDown().value, ctrl_.getBytePerPixel(), ctrl_.getSizeX(), ctrl_.getSizeY(), ctrl_.getBuffer()};
    }
    PanBitmapsCtrl ctrl_;
};

TEST_F(PanStrips, BottomUpStripIsReadAsStored) {
    const std::string file = stripFile({});
    // 31 frames over 1550 rows give a frame height of 50.
    ASSERT_TRUE(ctrl_.loadBitmap(write("knob", file), 31).value);
    EXPECT_EQ(ctrl_.getBytePerPixel(), 3);
    EXPECT_EQ(ctrl_.getSizeX(), 50);
    EXPECT_EQ(ctrl_.getSizeY(), 50);
    EXPECT_TRUE(ctrl_.isTopDown().value) << "1 = rows stored bottom-up";
    constexpr size_t kRow = 152;  // 3 x 50 rounded up to 4
    constexpr size_t kBlock = kRow * 50 * 31;
    EXPECT_EQ(kBlock, 235600u);
    ASSERT_NE(ctrl_.getBuffer(), 0);
    // The whole block must equal the file's bytes from offset 54, in stored row order.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(ctrl_.getBuffer()), file.data() + 54, kBlock), 0);
}

TEST_F(PanStrips, RowOrderAndSpareRowsSetTheFrameHeight) {
    struct Case {
        int32_t height;
        bool flag;
    };
    // A negative height is top-down, so the flag is 0; 1551 and -1551 leave one spare row, and
    // 1551 / 31 is still 50.
    for (Case c : {Case{-1550, false}, Case{1551, true}, Case{-1551, false}}) {
        SCOPED_TRACE(c.height);
        ASSERT_TRUE(ctrl_.loadBitmap(write("knob", stripFile({.height = c.height})), 31).value);
        EXPECT_EQ(ctrl_.getSizeY(), 50) << "truncating: a spare row is ignored";
        EXPECT_EQ(ctrl_.isTopDown().value, c.flag);
    }
}

TEST_F(PanStrips, RefusedFilesChangeNothing) {
    const std::string good = stripFile({});
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        int16_t count = 31;
    };
    auto edited = [&](std::function<void(std::string&)> edit) {
        return [=] {
            std::string f = good;
            edit(f);
            return f;
        };
    };
    // Most cases edit a copy of the good file so that exactly one field fails its check.
    const Case cases[] = {
        {"not BM", edited([](std::string& f) { f[0] = 'X'; })},
        {"count 0", [&] { return good; }, 0},
        {"count negative", [&] { return good; }, -3},
        {"bit count 4", edited([](std::string& f) { put16(f, 28, 4); })},
        {"RLE compression", [] { return stripFile({.bitCount = 8, .compression = 1}); }},
        {"bit fields at 24 bits", edited([](std::string& f) { put32(f, 30, 3); })},
        {"width 0", edited([](std::string& f) { put32(f, 18, 0); })},
        {"width too wide", edited([](std::string& f) { put32(f, 18, 40000); })},
        {"height 0", edited([](std::string& f) { put32(f, 22, 0); })},
        {"count above the height", [&] { return good; }, 1551},
        {"pixel offset past the end", edited([](std::string& f) { put32(f, 10, static_cast<uint32_t>(f.size() + 10)); })},
        {"small info header", edited([](std::string& f) { put32(f, 14, 12); })},
        {"two planes", edited([](std::string& f) { put16(f, 26, 2); })},
        {"over 64 MiB", edited([](std::string& f) {
             // 30000 x 4 = 120000-byte rows, 967 rows a frame over 31 frames: about 3.6 GB, far
             // over 64 MiB.
             put32(f, 18, 30000);
             put32(f, 22, 30000);
             put16(f, 28, 32);
         })},
        {"header cut short", [&] { return good.substr(0, 40); }},
        {"missing file", [] { return std::string(); }},
    };
    // A top-down strip first puts the flag at 0, so a refusal that rewrote the row order would
    // show.
    ASSERT_TRUE(ctrl_.loadBitmap(write("previous", stripFile({.height = -1550})), 31).value);
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.bytes();
        // none.bmp is never written, so the open itself fails.
        const std::string path = bytes.empty() ? "c:\\strips\\none.bmp" : write("bad", bytes);
        EXPECT_FALSE(ctrl_.loadBitmap(path, c.count).value);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(PanStrips, CutPixelBlockLeavesNoBuffer) {
    // The top-down strip puts the flag at 0, so the 1 checked at the end comes from the cut file.
    ASSERT_TRUE(ctrl_.loadBitmap(write("previous", stripFile({.height = -1550})), 31).value);
    const std::string file = stripFile({});
    // One byte short: the header still passes because offset 54 lies inside the file, but the
    // block read cannot complete.
    EXPECT_FALSE(ctrl_.loadBitmap(write("cut", file.substr(0, file.size() - 1)), 31).value);
    EXPECT_EQ(ctrl_.getBuffer(), 0);
    EXPECT_EQ(ctrl_.getBytePerPixel(), 0);
    EXPECT_EQ(ctrl_.getSizeX(), 0);
    EXPECT_EQ(ctrl_.getSizeY(), 0);
    // loadBitmap stores the row order before reading the block, so the cut bottom-up file leaves
    // 1.
    EXPECT_TRUE(ctrl_.isTopDown().value) << "the row order of the file just read stays";
}

}  // namespace
}  // namespace yx::ctl
