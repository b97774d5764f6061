// Loading our libraries by their Windows names, and the embedded version records.
#include "platform/sys/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/sys/version.h"

namespace yx::sys {
namespace {

namespace fs = std::filesystem;

// The cases show that .dll and .ocx in any case gain a "lib" prefix and an ".so" suffix, and that
// .exe loses its extension. Other names, including a bare ".dll" with no stem, pass through
// unchanged.
TEST(ComponentName, WindowsFileNamesMapToThePlatformForm) {
    struct Case {
        const char* windows;
        const char* native;
    };
    const Case cases[] = {
        {"Yaxo_m01.dll", "libYaxo_m01.so"},
        {"animation2.DLL", "libanimation2.so"},
        {"yx_panctrl.ocx", "libyx_panctrl.so"},
        {"r_yaxo3d.exe", "r_yaxo3d"},
        {"REGSVR32.EXE", "REGSVR32"},
        {"Pattern.dat", "Pattern.dat"},
        {".dll", ".dll"},
        {"noext", "noext"},
    };
    // Streaming c.windows into the message names the failing case, since every case reports from
    // this one line.
    for (const Case& c : cases) EXPECT_EQ(nativeComponentName(c.windows), c.native) << c.windows;
}

// The fixture clears the library search folder before and after each test, so a folder set by one
// test never enters another test's resolution order.
class LibraryFolders : public testing::TestRootFixture {
  protected:
    void SetUp() override { setLibrarySearchFolder(""); }
    void TearDown() override { setLibrarySearchFolder(""); }
    // Places the probe library under the root at a relative native path.
    std::string place(const std::string& relative) {
        const std::string target = root_.native(relative);
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(YX_PROBE_LIBRARY, target, fs::copy_options::overwrite_existing);
        return target;
    }
};

TEST_F(LibraryFolders, PathsAndBareNamesResolveLikeTheLoaderSearches) {
    const std::string inX = place("x/libanimation2.so");
    const std::string inProgram = place("Yaxo/Yaxo/libYaxo_m01.so");
    const std::string inSystem = place("WINDOWS/SYSTEM/libfader.so");
    const std::string inBoth = place("WINDOWS/SYSTEM/libYaxo_m01.so");
    const std::string inBuild = place("build/lib/libbeatfx.so");
    setLibrarySearchFolder(root_.native("build/lib/"));

    EXPECT_EQ(resolveLibraryPath("c:\\x\\animation2.dll"), inX);
    EXPECT_EQ(resolveLibraryPath("C:\\X\\ANIMATION2.DLL"), inX) << "case-insensitive like every path";
    EXPECT_EQ(resolveLibraryPath("Yaxo_m01.dll"), inProgram)
        << "the program folder comes before the system folder";
    EXPECT_EQ(resolveLibraryPath("fader.dll"), inSystem);
    EXPECT_EQ(resolveLibraryPath("beatfx.dll"), inBuild) << "then the library search folder";
    // A bare name without extension and in another case still finds libbeatfx.so in the search
    // folder.
    EXPECT_EQ(resolveLibraryPath("BeatFX"), inBuild);
    EXPECT_EQ(resolveLibraryPath(inX), inX) << "a native path is taken as it is";
    EXPECT_EQ(resolveLibraryPath(root_.native("x/animation2.dll")), inX);
    (void)inBoth;

    // animation2 exists only under x, so a path naming another folder must not fall back to the
    // search order.
    EXPECT_EQ(resolveLibraryPath("c:\\Yaxo\\Yaxo\\animation2.dll"), std::nullopt)
        << "a given folder is the only one";
    EXPECT_EQ(resolveLibraryPath("missing.dll"), std::nullopt);
    EXPECT_EQ(resolveLibraryPath(""), std::nullopt);
    // Clearing the search folder removes the only place beatfx lives, so the name that resolved
    // above now gives nullopt.
    setLibrarySearchFolder("");
    EXPECT_EQ(resolveLibraryPath("beatfx.dll"), std::nullopt);
}

// The placed file is in mixed case while the name asked for is all lower case, so load goes
// through the same case-insensitive resolution. path() then reports the native file actually
// opened.
TEST_F(LibraryFolders, LoadLookUpAndFree) {
    place("x/libYx_ProbeLib.so");
    SharedLibrary lib;
    ASSERT_TRUE(lib.load("c:\\x\\yx_probelib.dll")) << lib.error();
    EXPECT_EQ(lib.path(), root_.native("x/libYx_ProbeLib.so"));
    // function<T> returns the looked-up symbol as the given pointer type; the probe's export is
    // expected to give 40 + 2 = 42.
    auto add = lib.function<int (*)(int, int)>("yx_probe_add");
    ASSERT_NE(add, nullptr) << lib.error();
    EXPECT_EQ(add(40, 2), 42);

    EXPECT_EQ(lib.symbol("yx_probe_missing"), nullptr);
    EXPECT_NE(lib.error().find("yx_probe_missing"), std::string::npos);

    // Moving hands the loaded library to the new object and leaves the source unloaded. After
    // free(), even a symbol found before is no longer found.
    SharedLibrary moved = std::move(lib);
    EXPECT_FALSE(lib.loaded());
    EXPECT_TRUE(moved.loaded());
    moved.free();
    EXPECT_FALSE(moved.loaded());
    EXPECT_EQ(moved.symbol("yx_probe_add"), nullptr);
}

// Two kinds of failure are tested. For a name that resolves to no file, the error names the
// Windows name given. For a file that exists but is not a shared library, the error names the
// native file found.
TEST_F(LibraryFolders, LoadFailuresGiveClearErrors) {
    SharedLibrary lib;
    EXPECT_FALSE(lib.load("c:\\x\\nothere.dll"));
    EXPECT_NE(lib.error().find("nothere.dll"), std::string::npos);

    root_.writeNative("x/libbroken.so", "this is not a shared library");
    EXPECT_FALSE(lib.load("c:\\x\\broken.dll"));
    EXPECT_NE(lib.error().find("libbroken.so"), std::string::npos);
    EXPECT_FALSE(lib.loaded());
}

// zlib stands in for the system libraries features load when first used: this test program
// does not link it.
TEST(LazyLibrary, LoadsAtTheFirstCallAndItsFunctionsWork) {
    // Exports are named at construction and fetched later by index, 0 for zlibVersion and 1 for
    // crc32, so the order of this list fixes the indexes used below.
    LazyLibrary zlib("libz.so.1", {"zlibVersion", "crc32"});
    using Crc = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
    const Crc crc = zlib.function<Crc>(1);
    ASSERT_NE(crc, nullptr) << zlib.error();
    const unsigned char text[] = "abc";
    // The crc32 export of the three bytes "abc" with a starting value of 0 must return this exact
    // value.
    EXPECT_EQ(crc(0, text, 3), 0x352441C2u);
    EXPECT_EQ(zlib.error(), "");
    using Version = const char* (*)();
    // Two calls give the same pointer, so the table is built on first use and kept.
    EXPECT_EQ(zlib.functions(), zlib.functions()) << "loaded once";
    EXPECT_EQ(zlib.function<Version>(0)()[0], '1');
}

// Each case fails at a different step: an uninstalled library, one missing export, a path instead
// of a bare name, and an empty name. The second case shows that one missing export empties the
// whole table, since function(0), crc32, is also nullptr.
TEST(LazyLibrary, AMissingLibraryOrExportGivesNoFunctionsAndSaysWhich) {
    struct Case {
        const char* file;
        std::vector<const char*> exports;
        const char* named;
    };
    const Case cases[] = {
        {"libyx-not-installed.so.9", {"anything"}, "libyx-not-installed.so.9"},
        {"libz.so.1", {"crc32", "yx_no_such_export"}, "yx_no_such_export"},
        {"/usr/lib/libz.so.1", {"crc32"}, "not a system library name"},
        {"", {"crc32"}, "not a system library name"},
    };
    for (const Case& c : cases) {
        LazyLibrary lib(c.file, c.exports);
        EXPECT_EQ(lib.functions(), nullptr) << c.file;
        EXPECT_EQ(lib.function<void (*)()>(0), nullptr) << c.file;
        EXPECT_NE(lib.error().find(c.named), std::string::npos) << lib.error();
    }
}

// fileVersion is asked in three ways: by native path, by full Windows path, and by a bare Windows
// name that resolves through the program folder where the copy was placed.
TEST(VersionRecord, ReadFromALibraryWithoutLoadingIt) {
    testing::ScopedTestRoot root;
    fs::create_directories(root.native("Yaxo/Yaxo"));
    fs::copy_file(YX_PROBE_LIBRARY, root.native("Yaxo/Yaxo/libYaxo_m01.so"));
    const Version expected{1, 2, 3, 4};
    EXPECT_EQ(fileVersion(YX_PROBE_LIBRARY), expected);
    EXPECT_EQ(fileVersion("c:\\Yaxo\\Yaxo\\Yaxo_m01.dll"), expected) << "by the Windows name";
    EXPECT_EQ(fileVersion("Yaxo_m01.dll"), expected);
    EXPECT_EQ(expected.text(), "1.2.3.4");
    // Each part takes 16 bits: high() packs 1 and 2 as 0x00010002, and low() packs 3 and 4 as
    // 0x00030004.
    EXPECT_EQ(expected.high(), 0x00010002u);
    EXPECT_EQ(expected.low(), 0x00030004u);

    root.writeNative("plain.txt", "no record in here");
    // A readable file without a record and a missing file both give nullopt.
    EXPECT_EQ(fileVersion("c:\\plain.txt"), std::nullopt);
    EXPECT_EQ(fileVersion("c:\\missing.dll"), std::nullopt);
}

TEST(VersionRecord, OnlyAValidRecordCounts) {
    // Marker bytes, four version parts, then the check that versionRecordCheck computes over those
    // parts.
    VersionRecord good{{'\x7f', 'Y', 'X', '-', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '\x01'},
                       7,
                       0,
                       1,
                       99,
                       versionRecordCheck(7, 0, 1, 99)};
    std::vector<char> data(3000, 'x');
    // A marker with a wrong check first, then the real record straddling nothing special.
    VersionRecord bad = good;
    // Flipping one bit of the check leaves the marker matching but makes the record invalid, so
    // the search must skip it.
    bad.check ^= 1;
    std::memcpy(data.data() + 100, &bad, sizeof bad);
    EXPECT_EQ(findVersionRecord(data.data(), data.size()), std::nullopt);
    // The next call shortens the length by one, which cuts the last byte off this record, and then
    // nothing may be found.
    std::memcpy(data.data() + 2976, &good, sizeof good);  // ends exactly at the end
    EXPECT_EQ(findVersionRecord(data.data(), data.size()), (Version{7, 0, 1, 99}));
    EXPECT_EQ(findVersionRecord(data.data(), data.size() - 1), std::nullopt) << "a cut record is no record";

    // A record across the reader's chunk boundary in a large file.
    testing::ScopedTestRoot root;
    // The record starts 10 bytes before offset 1 << 20, so it straddles that offset, and the file
    // is 4096 bytes longer than it.
    std::string big((1 << 20) + 4096, '\0');
    std::memcpy(big.data() + (1 << 20) - 10, &good, sizeof good);
    root.writeNative("big.bin", big);
    EXPECT_EQ(fileVersion(root.native("big.bin")), (Version{7, 0, 1, 99}));
}

TEST(VersionRecord, ParseAndCompare) {
    EXPECT_EQ(parseVersion("1.2.0.280"), (Version{1, 2, 0, 280}));
    EXPECT_EQ(parseVersion("3"), (Version{3, 0, 0, 0}));
    // Rejected inputs: empty text, an empty part, five parts, letters, 70000 (which is over
    // 65535), a trailing dot, and a sign.
    for (const char* bad : {"", "1..2", "1.2.3.4.5", "a.b", "1.70000", "1.", "-1"})
        EXPECT_EQ(parseVersion(bad), std::nullopt) << bad;
    EXPECT_LT((Version{1, 2, 0, 280}), (Version{1, 2, 0, 281}));
    EXPECT_LT((Version{1, 2, 9, 9}), (Version{1, 3, 0, 0}));
    EXPECT_GT((Version{2, 0, 0, 0}), (Version{1, 65535, 65535, 65535}));
    EXPECT_EQ((Version{1, 2, 3, 4}), *parseVersion("1.2.3.4"));
}

}  // namespace
}  // namespace yx::sys
