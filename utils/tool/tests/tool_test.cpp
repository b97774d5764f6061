// The tool library: picture slots and the stretch against a per-byte reference, versions
// from the embedded record, free space through a fake query, and the uninstall entry in a
// temporary registry store.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/gui/draw/gdi.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/sys/version.h"
#include "utils/tool/tool.h"
#include "utils/tool/tool_core.h"

namespace yx::tool {
namespace {

using sys::testing::TestRootFixture;

// The stretch formula written from the cumulative step: after x pixels the source position
// is (x * dx) >> 11 pixels with the fraction (x * dx) & 2047.
std::vector<uint8_t> referenceStretch(const Slot& a, const Slot& b, std::vector<uint8_t> out) {
    // Steps shrink by 0.2 pixel, and dx is the x step scaled by 2047. For 2 to 4 wide, xstep is
    // 0.45 and dx is 921. So x=3 gives 2763, which is source pixel 1 (2763 >> 11) with fraction
    // 715.
    const double xstep = (a.width - 0.2) / b.width, ystep = (a.height - 0.2) / b.height;
    const int64_t dx = static_cast<int64_t>(xstep * 2047);
    // y adds ystep in double for each row, while x comes from the integer product x*dx.
    double y = 0;
    for (int32_t r = 0; r < b.height; ++r, y += ystep) {
        const int64_t yi = static_cast<int64_t>(y);
        const double fy = y - static_cast<double>(yi);
        // Each weight is truncated, so the row weights sum to at most 2047. Full weight is then at
        // most 2047*2047 = 4190209, below 2^22, so the final >> 22 lowers results slightly: 255
        // becomes 254, 10 becomes 9.
        const int64_t wt = static_cast<int64_t>((1 - fy) * 2047), wb = static_cast<int64_t>(fy * 2047);
        for (int32_t x = 0; x < b.width; ++x) {
            const int64_t xi = (x * dx) >> 11, fx = (x * dx) & 2047;
            for (int k = 0; k < 3; ++k) {
                // k picks the byte within a 3-byte pixel; a row starts at row*stride.
                auto src = [&](int64_t row, int64_t px) { return int64_t{a.bits[row * static_cast<int64_t>(a.stride) + 3 * px + k]}; };
                // Row yi+1 gets weight wb and row yi gets wt; within each row, pixel xi and xi+1
                // blend by the fraction fx.
                const int64_t v = ((src(yi + 1, xi) * (2047 - fx) + src(yi + 1, xi + 1) * fx) * wb +
                                   (src(yi, xi) * (2047 - fx) + src(yi, xi + 1) * fx) * wt) >> 22;
                // Writes rows 1 to height of b, leaving row 0 and the top margin row as they were.
                out[static_cast<size_t>(r + 1) * b.stride + 3 * static_cast<size_t>(x) + k] = static_cast<uint8_t>(v);
            }
        }
    }
    return out;
}

// Covers the margin rows too, so reads beyond the picture see random bytes, not zeros.
void fillRandom(const Slot& s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < s.stride * static_cast<size_t>(s.height + kMarginRows); ++i) s.bits[i] = static_cast<uint8_t>(rng());
}

// Includes the margin rows, so comparisons also catch writes outside the picture.
std::vector<uint8_t> bytesOf(const Slot& s) {
    return {s.bits, s.bits + s.stride * static_cast<size_t>(s.height + kMarginRows)};
}

TEST(ToolSlotsTest, TempPicMakesAGreyPictureWithTwoMarginRowsAndSizeZeroFreesIt) {
    PictureSlots slots;
    const size_t dcsBefore = gdi::liveDCCount();
    // 100 pixels at 24 bits give a 300-byte stride, so the grey fill covers 300*50 = 15000 bytes.
    // The surface height 52 adds the two margin rows.
    const int32_t dc = slots.tempPic(100, 50, 0);
    ASSERT_NE(dc, 0);
    const Slot& s = slots.slot(0);
    const auto surface = gdi::dcSurface(dc);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->width, 100);
    EXPECT_EQ(surface->height, 52);
    EXPECT_EQ(surface->bitCount, 24);
    EXPECT_FALSE(surface->topDown);
    EXPECT_EQ(surface->bits, s.bits);
    for (size_t i = 0; i < 15000; ++i) ASSERT_EQ(s.bits[i], 0xEE) << i;
    EXPECT_EQ(s.bits[15000], 0);  // the margin rows are not filled
    uint32_t words[7];
    std::memcpy(words, s.header, sizeof words);
    EXPECT_EQ(words[0], 40u);
    EXPECT_EQ(words[1], 100u);
    EXPECT_EQ(words[2], 52u);
    EXPECT_EQ(s.header[12], 1);
    EXPECT_EQ(s.header[14], 24);
    EXPECT_EQ(words[6], 2834u);

    // Size zero frees the slot and its DC and returns 0. A negative size and slot index 2 are
    // refused with 0.
    EXPECT_EQ(slots.tempPic(0, 0, 0), 0);
    EXPECT_TRUE(slots.slot(0).empty());
    EXPECT_EQ(gdi::liveDCCount(), dcsBefore);
    EXPECT_EQ(slots.tempPic(10, -1, 1), 0);
    EXPECT_EQ(slots.tempPic(10, 10, 2), 0);  // only slots 0 and 1
}

TEST(ToolSlotsTest, StretchWritesRowsOneToHeightAndKeepsRowZero) {
    PictureSlots slots;
    ASSERT_NE(slots.tempPic(2, 2, 0), 0);
    ASSERT_NE(slots.tempPic(4, 4, 1), 0);
    const Slot& a = slots.slot(0);
    // Here stride*4 covers both picture rows and both margin rows, so every neighbour read is also
    // 10.
    std::memset(a.bits, 10, a.stride * 4);
    EXPECT_EQ(slots.stretch(), 4);
    const Slot& b = slots.slot(1);
    // Row 0 keeps the 0xEE grey, rows 1 to 4 get 10 weighted just under full, and row 5 stays 0.
    for (size_t row = 0; row < 6; ++row)
        for (size_t i = 0; i < 12; ++i) {
            const uint8_t v = b.bits[row * b.stride + i];
            if (row == 0) EXPECT_EQ(v, 0xEE) << "row 0 is not written";
            else if (row <= 4) EXPECT_EQ(v, 9) << "row " << row;  // 11-bit weights lose a little
            else EXPECT_EQ(v, 0) << "the top margin row is not written";
        }
}

TEST(ToolSlotsTest, SmallStretchesMatchThePerByteReference) {
    struct Case {
        int32_t w0, h0, w1, h1;
    };
    // Up- and down-scaling, the same size, a 1x1 target and a 1x1 source, with the two axes
    // sometimes scaled in opposite directions.
    const Case cases[] = {{2, 2, 4, 4}, {3, 5, 7, 2}, {8, 8, 8, 8}, {5, 3, 1, 1}, {1, 1, 6, 3}, {13, 7, 29, 11}, {17, 9, 4, 20}};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        PictureSlots slots;
        ASSERT_NE(slots.tempPic(c.w0, c.h0, 0), 0);
        ASSERT_NE(slots.tempPic(c.w1, c.h1, 1), 0);
        fillRandom(slots.slot(0), seed++);
        // The reference starts from b's current bytes, so rows the stretch must not touch are
        // compared too.
        const auto expected = referenceStretch(slots.slot(0), slots.slot(1), bytesOf(slots.slot(1)));
        EXPECT_EQ(slots.stretch(), c.h1);
        EXPECT_EQ(bytesOf(slots.slot(1)), expected) << c.w0 << "x" << c.h0 << " -> " << c.w1 << "x" << c.h1;
    }
}

TEST(ToolSlotsTest, WhiteBecomes254AndASameSizeStretchIsCloseButNotExact) {
    PictureSlots slots;
    slots.tempPic(6, 4, 0);
    slots.tempPic(9, 5, 1);
    // stride*6 whitens all four rows and both margin rows.
    std::memset(slots.slot(0).bits, 255, slots.slot(0).stride * 6);
    slots.stretch();
    // Row 1 is the first written row: 9 pixels * 3 bytes = 27.
    for (size_t i = 0; i < 27; ++i) EXPECT_EQ(slots.slot(1).bits[slots.slot(1).stride + i], 254);

    // A smooth picture stretched to its own size: each byte within a few steps, not all equal.
    slots.tempPic(16, 16, 0);
    slots.tempPic(16, 16, 1);
    const Slot& a = slots.slot(0);
    for (size_t row = 0; row < 18; ++row)
        for (size_t i = 0; i < a.stride; ++i) a.bits[row * a.stride + i] = static_cast<uint8_t>(row * 5 + (i / 3) * 4);
    slots.stretch();
    int differ = 0;
    for (size_t row = 0; row < 16; ++row)
        for (size_t i = 0; i < 48; ++i) {
            // Output row r+1 is compared with source row r, since the stretch writes from row 1.
            const int d = int{slots.slot(1).bits[(row + 1) * slots.slot(1).stride + i]} - int{a.bits[row * a.stride + i]};
            differ += d != 0;
            EXPECT_LE(std::abs(d), 8) << row << "," << i;
        }
    // The 0.2 shrink and truncation shift the samples, so at least one byte must differ.
    EXPECT_GT(differ, 0);
}

TEST(ToolSlotsTest, StretchWithAnEmptySlotWritesNothing) {
    PictureSlots slots;
    slots.tempPic(4, 4, 1);
    const auto before = bytesOf(slots.slot(1));
    // With slot 0 empty, stretch returns 0 and b is unchanged. Emptying slot 1 instead also gives
    // 0.
    EXPECT_EQ(slots.stretch(), 0);
    EXPECT_EQ(bytesOf(slots.slot(1)), before);
    slots.tempPic(4, 4, 0);
    slots.tempPic(0, 0, 1);
    EXPECT_EQ(slots.stretch(), 0);
}

class ToolFilesTest : public TestRootFixture {};

std::string recordBytes(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    // The record as it sits in memory: a 12-byte tag, four 16-bit parts and their check, so the
    // scan must find it among arbitrary bytes.
    sys::VersionRecord r{{'\x7f', 'Y', 'X', '-', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '\x01'}, a, b, c, d,
                         sys::versionRecordCheck(a, b, c, d)};
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

TEST_F(ToolFilesTest, VersionNumberComesFromTheEmbeddedRecord) {
    std::mt19937 rng(5);
    std::string noise(5000, '\0');
    for (char& ch : noise) ch = static_cast<char>(rng());
    const std::string rec = recordBytes(1, 2, 3, 4);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t expected;
    };
    // The third part does not show: 1,2,3,4 gives 1002004. A cut record, an empty file and a part
    // of 4000 all give 0.
    const Case cases[] = {
        {"a.dll", noise + rec + noise, 1002004},
        {"b.dll", noise + recordBytes(1, 2, 0, 280), 1002280},
        {"c.dll", noise, 0},
        {"d.dll", noise + rec.substr(0, 20), 0},
        {"e.dll", "", 0},
        {"f.dll", noise + recordBytes(4000, 0, 0, 0), 0},  // beyond a 32-bit result
    };
    for (const Case& c : cases) {
        // The native Yaxo/Yaxo/name in the test root is what c:\Yaxo\Yaxo\name reaches.
        root_.writeNative(std::string("Yaxo/Yaxo/") + c.name, c.bytes);
        EXPECT_EQ(versionNumber(std::string("c:\\Yaxo\\Yaxo\\") + c.name), c.expected) << c.name;
    }
    EXPECT_EQ(versionNumber("c:\\Yaxo\\Yaxo\\missing.dll"), 0);
    EXPECT_EQ(versionNumber(""), 0);
}

TEST(ToolDiskTest, FreeMegabytesFromTheQuery) {
    std::vector<std::string> asked;
    // Builds a query that records each root asked and answers a fixed byte count.
    auto query = [&asked](uint64_t bytes) {
        return [&asked, bytes](std::string_view root) -> std::optional<uint64_t> {
            asked.emplace_back(root);
            return bytes;
        };
    };
    // Megabytes truncate: 512 KiB gives 0 and 3 GiB gives 3072. 2^60 bytes is clamped to
    // INT32_MAX, and a failed query gives 0.
    EXPECT_EQ(freeMegabytes("C:\\", query(512 * 1024)), 0);
    EXPECT_EQ(freeMegabytes("C:\\", query(3ull << 30)), 3072);
    EXPECT_EQ(freeMegabytes("C:\\", query(1ull << 60)), INT32_MAX);
    EXPECT_EQ(freeMegabytes("C:\\", [](std::string_view) { return std::optional<uint64_t>(); }), 0);
    asked.clear();
    // Index 2 is asked as C:\. Indexes 26 and -1 never reach the query, as the unchanged count
    // shows.
    EXPECT_EQ(driveFreeMegabytes(2, query(5ull << 20)), 5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "C:\\");
    EXPECT_EQ(driveFreeMegabytes(26, query(5ull << 20)), 0);
    EXPECT_EQ(driveFreeMegabytes(-1, query(5ull << 20)), 0);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ToolFilesTest, RealQueryReadsTheMappedRoot) {
    EXPECT_GT(sys::driveFreeBytes("C:\\").value_or(0), 0u);
    EXPECT_FALSE(sys::driveFreeBytes("Q:\\"));  // not mapped
}

TEST_F(ToolFilesTest, UninstallEntryRoundTripsAndBadNamesTouchNothing) {
    // The entry key is kUninstallKey with the key name appended directly.
    std::string key(kUninstallKey);
    key += "Yaxo Demo";
    EXPECT_EQ(writeUninstallEntry("c:\\Yaxo\\uninst.exe /x", "Yaxo Demo 3", "Yaxo Demo"), 0);
    EXPECT_EQ(sys::regGetString(sys::Hive::LocalMachine, key, "DisplayName"), "Yaxo Demo 3");
    const auto command = sys::regGetString(sys::Hive::LocalMachine, key, "UninstallString");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->size(), std::strlen("c:\\Yaxo\\uninst.exe /x"));  // no NUL stored

    // A snapshot of the raw hive bytes shows that every rejected call leaves the store unchanged.
    const auto hive = root_.readNative("registry/HKLM");
    ASSERT_FALSE(hive.empty());
    const std::string longName(201, 'k');
    // Rejected: empty, either slash, ".." anywhere, control characters, and 201 characters. 200
    // characters are accepted below.
    for (const char* bad : {"", "a\\b", "a/b", "..", "x..y", "tab\there", "\x7f", longName.c_str()}) {
        EXPECT_EQ(writeUninstallEntry("cmd", "name", bad), 1) << bad;
        EXPECT_EQ(deleteUninstallEntry(bad), 1) << bad;
    }
    EXPECT_EQ(writeUninstallEntry(nullptr, "name", "k"), 1);
    EXPECT_EQ(root_.readNative("registry/HKLM"), hive);
    EXPECT_TRUE(sys::regKeyExists(sys::Hive::LocalMachine, kUninstallKey));

    EXPECT_EQ(writeUninstallEntry("c", "n", std::string(200, 'k').c_str()), 0);
    EXPECT_EQ(deleteUninstallEntry("Yaxo Demo"), 0);
    EXPECT_FALSE(sys::regKeyExists(sys::Hive::LocalMachine, key));
    // Deleting an entry that is gone reports 1.
    EXPECT_EQ(deleteUninstallEntry("Yaxo Demo"), 1);
}

TEST_F(ToolFilesTest, SharedLibraryExportsTheToolCalls) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here instead of at a
    // later call.
    void* lib = dlopen(YX_TOOL_SHARED_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"ATempPic", "AStretch", "AGetVersion", "AGetDiskFreeSpace", "AGetSize", "ARegUnIn", "ARegDelete"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    auto tempPic = reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t)>(dlsym(lib, "ATempPic"));
    auto stretch = reinterpret_cast<int32_t (*)()>(dlsym(lib, "AStretch"));
    auto getSize = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(lib, "AGetSize"));
    auto getVersion = reinterpret_cast<int32_t (*)(const char*)>(dlsym(lib, "AGetVersion"));
    // A freshly loaded library has empty slots, so stretch gives 0. After 8x6 and 16x12 it returns
    // the target height 12.
    EXPECT_EQ(stretch(), 0);
    EXPECT_NE(tempPic(8, 6, 0), 0);
    EXPECT_NE(tempPic(16, 12, 1), 0);
    EXPECT_EQ(stretch(), 12);
    // Frees both slots before dlclose releases the library's static state.
    EXPECT_EQ(tempPic(0, 0, 0), 0);
    EXPECT_EQ(tempPic(0, 0, 1), 0);
    EXPECT_EQ(getSize(26), 0);
    // Only a non-negative result is required, since real free space varies.
    EXPECT_GE(getSize(2), 0);
    EXPECT_EQ(getVersion(YX_TOOL_SHARED_PATH), 1002000);  // the library's own record
    EXPECT_EQ(getVersion(nullptr), 0);
    dlclose(lib);
}

}  // namespace
}  // namespace yx::tool
