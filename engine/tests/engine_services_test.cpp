/*
 * Checks the engine's smaller services: the seam wrapper, the string sorter and its star order,
 * temp-file naming, the choice between the temp and work folders, the record limit, the dither
 * brush, the uninstall registry entry and free-space queries. Most tests run an Engine on a
 * FakePlatform whose per-drive free megabytes, registry and brush hooks are set before init. Tests
 * that vary these therefore build their own platform and engine per case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/seam.h"
#include "engine/sorter.h"
#include "engine/tests/fake_platform.h"

namespace yx::engine {
namespace {

using testing::FakePlatform;

// Returns the sorted order as indexes of the added texts. The second init rewinds next() to the
// start while keeping the sorted order, which the read-back relies on.
std::vector<int16_t> sortedOrder(const std::vector<const char*>& texts, bool stars) {
    StringSorter s;
    s.init();
    for (const char* t : texts) s.add(t);
    if (stars) s.sortStars();
    else s.sortFolded();
    const int16_t n = s.count();
    s.init();
    std::vector<int16_t> out;
    for (int16_t i = 0; i < n; ++i) out.push_back(s.next());
    return out;
}

// A seam given an empty function stops the program at once, naming where it was given; a
// seam given a function calls it.
TEST(EngineSeam, AnEmptyFunctionStopsTheProgramNamingWhereItWasGiven) {
    const std::function<int32_t()> empty;
    EXPECT_DEATH(Seam<int32_t()>{empty},
                 "the program is incomplete: the engine seam given at .*engine_services_test.cpp:[0-9]+ is an "
                 "empty function");
    const Seam<int32_t(int32_t)> doubled = [](int32_t v) { return 2 * v; };
    EXPECT_EQ(doubled(21), 42);
}

// "A" (1) sorts before "b" (0) because letters fold. With stars, one-star texts come first ("*a",
// "*y"), then two stars, then none.
TEST(StringSorter, OrdersByFoldedTextAndByStars) {
    EXPECT_EQ(sortedOrder({"b", "A", "c"}, false), (std::vector<int16_t>{1, 0, 2}));
    EXPECT_EQ(sortedOrder({"x", "*y", "**z", "*a"}, true), (std::vector<int16_t>{3, 1, 2, 0}));
    EXPECT_EQ(sortedOrder({"ab", "a", "AB"}, false).front(), 1);  // a prefix first
    // Only A..Z fold: '[' (0x5B) and '_' (0x5F) sort below 'a' (0x61), 0xE9 above 'z'.
    EXPECT_EQ(sortedOrder({"z", "\xE9", "_"}, false), (std::vector<int16_t>{2, 0, 1}));
}

// Adding one past kCapacity leaves the count at kCapacity. The second part reuses slots just
// filled with "zzz" and "yyy": the empty text and nullptr must take slots 0 and 2 in either order,
// both before "mmm".
TEST(StringSorter, IgnoresEntriesBeyondCapacityAndClearsEmptyTexts) {
    StringSorter s;
    s.init();
    for (int i = 0; i < StringSorter::kCapacity + 1; ++i) s.add("x");
    EXPECT_EQ(s.count(), StringSorter::kCapacity);

    s.init();
    s.add("zzz");
    s.add("yyy");
    s.sortFolded();
    s.init();
    s.add("");       // must sort as empty, not as the previous "zzz"
    s.add("mmm");
    s.add(nullptr);  // likewise
    s.sortFolded();
    s.init();
    const int16_t first = s.next();
    const int16_t second = s.next();
    EXPECT_TRUE((first == 0 && second == 2) || (first == 2 && second == 0));
    EXPECT_EQ(s.next(), 1);
}

// A star as the 128th character does not count, so that text has no stars and sorts after "*b".
// "*A" before "*b" shows that the text after the stars compares folded.
TEST(StarOrder, CountsStarsInTheFirst127Characters) {
    std::string late(127, 'a');
    late += '*';
    EXPECT_TRUE(starOrderLess("*b", late));  // the late star does not count
    EXPECT_TRUE(starOrderLess("*b", "**a"));
    EXPECT_FALSE(starOrderLess("a", "*z"));
    EXPECT_TRUE(starOrderLess("*A", "*b"));
}

class EngineServices : public ::testing::Test {
protected:
    FakePlatform platform;
    Engine engine{platform};
};

// The cases show slots 0 to 19 taking letters a to t, slot 20 giving "0" and slot 25 giving "z".
// Any slot outside 0 to 25 gives an empty name.
TEST_F(EngineServices, TempNamesInThePrivateFolder) {
    engine.init(0);
    const std::string t = "c:\\tmp\\private\\";
    struct Case { int32_t which; std::string name; };
    for (const Case& c : {Case{0, t + "zul32pa.tmp"}, {1, t + "zul32pb.tmp"}, {2, t + "zul32pc.tmp"},
                          {3, t + "zul32pd.tmp"}, {14, t + "zul32po.tmp"}, {19, t + "zul32pt.tmp"},
                          {20, t + "zul32p0.tmp"}, {25, t + "zul32pz.tmp"}, {26, ""}, {-1, ""}}) {
        EXPECT_EQ(engine.tempName(c.which), c.name) << c.which;
    }
}

// With 26 MB on c, a move needs 77 MB on d, not 76; with 1000 MB it needs 1051, not 1049; with 0
// MB, 36 already suffices while 35 does not. A moved engine puts slots 0, 1 and 20 as zul01 to
// zul03 under zultmp1 in the work folder and leaves other slots in the private folder. It then
// takes its record limit from the work drive.
TEST_F(EngineServices, TempFolderChoice) {
    struct Case { int32_t a; int32_t w; bool moved; };
    const Case cases[] = {{100, 35, false}, {0, 35, false}, {26, 76, false}, {26, 77, true},
                          {0, 36, true},    {25, 1000, true}, {1000, 1049, false}, {1000, 1051, true}};
    for (const Case& c : cases) {
        FakePlatform p;
        Engine e(p);
        p.freeMb[2] = c.a;  // the temp folder's drive c
        p.freeMb[3] = c.w;  // the work folder's drive d
        e.init(0);
        e.setWorkFolder("d:\\work");
        EXPECT_EQ(e.tempFiles().moved(), c.moved) << c.a << "/" << c.w;
        const std::string record = e.tempName(0);
        if (c.moved) {
            EXPECT_EQ(record, "d:\\work\\zultmp1\\zul01.tmp");
            EXPECT_EQ(e.tempName(1), "d:\\work\\zultmp1\\zul02.tmp");
            EXPECT_EQ(e.tempName(20), "d:\\work\\zultmp1\\zul03.tmp");
            EXPECT_EQ(e.tempName(2), "c:\\tmp\\private\\zul32pc.tmp");
            EXPECT_EQ(e.recordLimit(), EngineTempFiles::recordLimitFor(c.w));
        } else {
            EXPECT_EQ(record, "c:\\tmp\\private\\zul32pa.tmp");
            EXPECT_EQ(e.recordLimit(), EngineTempFiles::recordLimitFor(c.a));
        }
    }
}

// Once slot 0's name has been handed out, a work folder with far more space no longer moves it.
TEST_F(EngineServices, HandedOutNamesDoNotMove) {
    platform.freeMb[2] = 10;
    platform.freeMb[3] = 5000;
    engine.init(0);
    const std::string record = engine.tempName(0);
    engine.setWorkFolder("d:\\work\\");
    EXPECT_FALSE(engine.tempFiles().moved());
    EXPECT_EQ(engine.tempName(0), record);
}

// Setting the folder appends a backslash. A 254-character result is refused and the old folder
// kept, while 247 characters is accepted.
TEST_F(EngineServices, WorkFolderLimits) {
    engine.init(0);
    engine.setWorkFolder("d:\\work");
    EXPECT_EQ(engine.tempFiles().workFolder(), "d:\\work\\");
    engine.setWorkFolder("d:\\" + std::string(250, 'x'));
    EXPECT_EQ(engine.tempFiles().workFolder(), "d:\\work\\");
    engine.setWorkFolder("d:\\" + std::string(243, 'y'));  // 247 characters with the "\"
    EXPECT_EQ(engine.tempFiles().workFolder().size(), 247u);

    // A work folder whose names would not fit 219 characters gets no move.
    FakePlatform p;
    p.freeMb[2] = 10;
    p.freeMb[3] = 5000;
    Engine e(p);
    e.init(0);
    // The folder takes 204 characters with its backslash, and zultmp1\zul01.tmp adds 17, making
    // 221.
    e.setWorkFolder("d:\\" + std::string(200, 'z'));
    EXPECT_FALSE(e.tempFiles().moved());
    EXPECT_LE(e.tempName(0).size(), kMaxTempNameChars);
}

// The temp folder alone is 219 characters, so each name in it would reach 230, and tempName gives
// the empty string instead.
TEST_F(EngineServices, TooLongTempFolderGivesNoNames) {
    platform.temp = "c:\\" + std::string(215, 't') + "\\";
    engine.init(0);
    EXPECT_EQ(engine.tempName(0), "");
    EXPECT_EQ(engine.tempName(5), "");
}

// The limit in MiB is the free space less 5, capped at 1495, which 1500 and 3000 both give. 0 MB
// gives 55, and 5 and 7 give −5.
TEST(RecordLimit, FollowsTheFreeSpace) {
    struct Case { int32_t a; int64_t mib; };
    for (Case c : {Case{5, -5}, {0, 55}, {3000, 1495}, {7, -5}, {8, 3}, {1500, 1495}, {100, 95}}) {
        EXPECT_EQ(EngineTempFiles::recordLimitFor(c.a), c.mib * 1048576) << c.a;
    }
}

// Only one brush exists at a time: a second create returns 0 without making another. Delete
// returns 1 whether or not a brush was left, and removes its bitmap too.
TEST_F(EngineServices, DitherBrushOnceUntilDeleted) {
    const int32_t brush = engine.createDitherBrush();
    ASSERT_NE(brush, 0);
    EXPECT_EQ(platform.liveBrushes(), std::set<int32_t>{brush});
    // One 8 x 8 checkerboard: rows alternate 0xAA and 0x55, each padded to a 16-bit word.
    const auto bitmaps = platform.liveBitmaps();
    ASSERT_EQ(bitmaps.size(), 1u);
    std::vector<uint8_t> checkerboard;
    for (int y = 0; y < 8; ++y) checkerboard.insert(checkerboard.end(), {uint8_t(y % 2 ? 0x55 : 0xAA), 0});
    EXPECT_EQ(bitmaps.begin()->second, checkerboard);
    EXPECT_EQ(engine.createDitherBrush(), 0);  // exists already
    EXPECT_EQ(engine.deleteDitherBrush(), 1);
    EXPECT_TRUE(platform.liveBrushes().empty());
    EXPECT_TRUE(platform.liveBitmaps().empty());
    EXPECT_NE(engine.createDitherBrush(), 0);  // made again after the delete
    EXPECT_EQ(engine.deleteDitherBrush(), 1);
    EXPECT_EQ(engine.deleteDitherBrush(), 1);  // nothing left to delete
    EXPECT_TRUE(platform.liveBitmaps().empty());
}

// A failed brush must also free the bitmap made for it and must not count as existing, so the next
// create succeeds.
TEST_F(EngineServices, DitherBrushThatCannotBeMadeLeavesNoBitmapBehind) {
    platform.failBrushes = true;
    EXPECT_EQ(engine.createDitherBrush(), 0);
    EXPECT_TRUE(platform.liveBitmaps().empty());
    platform.failBrushes = false;
    EXPECT_NE(engine.createDitherBrush(), 0);  // not marked as existing by the failure
    EXPECT_EQ(engine.deleteDitherBrush(), 1);
}

// registerUninstall writes the display name and the uninstall command under one key with a
// single-space class, and returns 1. deleteUninstall removes the whole key, and an unwritable
// registry makes registration return 0.
TEST_F(EngineServices, UninstallEntry) {
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Rilo Yaxo3";
    EXPECT_EQ(engine.registerUninstall("c:\\Yaxo\\remove.exe", "Yaxo 3"), 1);
    EXPECT_EQ(platform.registryClass[key], " ");
    EXPECT_EQ(platform.registry[key]["DisplayName"], "Yaxo 3");
    EXPECT_EQ(platform.registry[key]["UninstallString"], "c:\\Yaxo\\remove.exe");
    EXPECT_EQ(engine.deleteUninstall(), 1);
    EXPECT_EQ(platform.registry.count(key), 0u);
    platform.registryWritable = false;
    EXPECT_EQ(engine.registerUninstall("x", "y"), 0);
}

// Drive 2 is the one the tests treat as c. An unset drive, and any index outside 0 to 25, gives 0.
TEST_F(EngineServices, FreeSpaceOfDrives) {
    platform.freeMb[2] = 1234;
    EXPECT_EQ(engine.freeMegabytes(2), 1234);
    EXPECT_EQ(engine.freeMegabytes(5), 0);
    EXPECT_EQ(engine.freeMegabytes(-1), 0);
    EXPECT_EQ(engine.freeMegabytes(26), 0);
}

}  // namespace
}  // namespace yx::engine
