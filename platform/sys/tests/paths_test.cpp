/*
 * Checks how Windows-style paths map to native ones under a per-test root that stands for drive
 * c:. toNative resolves existing components case-insensitively and keeps the caller's case for new
 * ones, and fromNative maps native paths back through the drive map. The confinement helpers keep
 * names and paths inside a folder. Other tests cover drive types and free space, the fixed
 * folders, the private temp folder, and the text helpers for splitting and joining. Expected
 * native paths are built with root_.native so they follow the fixture's root.
 */
#include "platform/sys/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using PathsTest = testing::TestRootFixture;

// Names are written in one case and asked in another. The last case shows that "." and ".." are
// removed before lookup: ".." leaves zul and "ZUL" enters it again.
TEST_F(PathsTest, ExistingComponentsAreFoundWithoutRegardToCase) {
    root_.writeNative("yaxo/zul/file.wav", "x");
    root_.writeNative("WINDOWS/SYSTEM/Yx.dll", "x");
    root_.writeNative(
        "Daten/\xC3\x9C"
        "ber.txt",
        "x");  // "Über.txt" on disk (UTF-8)
    // Two of the paths mix backslashes and slashes. The fourth is Windows-1252 while the disk name
    // is UTF-8, so matching needs both the encoding converted and the non-ASCII letter folded, ü
    // against Ü.
    struct Case {
        const char* windows;
        const char* native;
    } cases[] = {
        {"c:\\Yaxo\\ZUL\\File.Wav", "yaxo/zul/file.wav"},
        {"C:/YAXO/zul/FILE.WAV", "yaxo/zul/file.wav"},
        {"c:\\windows\\system\\YX.DLL", "WINDOWS/SYSTEM/Yx.dll"},
        {"c:\\daten\\\xFC"
         "BER.TXT",
         "Daten/\xC3\x9C"
         "ber.txt"},  // "üBER.TXT" in Windows-1252
        {"c:\\yaxo\\zul\\..\\ZUL\\.\\file.wav", "yaxo/zul/file.wav"},
    };
    for (const auto& c : cases) {
        auto n = toNative(c.windows);
        ASSERT_TRUE(n) << c.windows;
        EXPECT_EQ(*n, root_.native(c.native)) << c.windows;
    }
}

// A trailing dot means no extension, whether or not the file exists. Only that last dot goes, so
// "a.b." becomes "a.b".
TEST_F(PathsTest, TrailingDotMeansNoExtension) {
    root_.writeNative("data/readme", "x");
    EXPECT_EQ(toNative("c:\\data\\README."), root_.native("data/readme"));
    EXPECT_EQ(toNative("c:\\data\\new."), root_.native("data/new"));
    EXPECT_EQ(toNative("c:\\data\\a.b."), root_.native("data/a.b"));
}

// The existing "songs" folder is matched without regard to case. Components that do not exist keep
// the caller's spelling, so a file about to be created gets the name asked for.
TEST_F(PathsTest, NewComponentsKeepTheCaseGiven) {
    root_.writeNative("songs/old.mix", "x");
    EXPECT_EQ(toNative("c:\\SONGS\\New Folder\\My Song.MIX"), root_.native("songs/New Folder/My Song.MIX"));
    EXPECT_EQ(toNative("c:\\Other\\Deep\\X.wav"), root_.native("Other/Deep/X.wav"));
}

// With both Name.txt and name.txt present, an exact match is taken. When neither matches exactly,
// the test expects Name.txt.
TEST_F(PathsTest, ExactCaseWinsWhenNamesDifferOnlyInCase) {
    root_.writeNative("dup/Name.txt", "a");
    root_.writeNative("dup/name.txt", "b");
    EXPECT_EQ(toNative("c:\\dup\\name.txt"), root_.native("dup/name.txt"));
    EXPECT_EQ(toNative("c:\\dup\\Name.txt"), root_.native("dup/Name.txt"));
    // Neither matches exactly: the choice is stable.
    EXPECT_EQ(toNative("c:\\dup\\NAME.TXT"), root_.native("dup/Name.txt"));
    // Once the folder's table exists the exact name still wins.
    EXPECT_EQ(toNative("c:\\dup\\name.txt"), root_.native("dup/name.txt"));
}

// These steps expect changes made just after the folder was first read, including a rename that
// only changes case, to be seen on the next lookup.
TEST_F(PathsTest, LookupSeesFolderChangesAtOnce) {
    root_.writeNative("big/first.txt", "x");
    EXPECT_EQ(toNative("c:\\big\\FIRST.TXT"), root_.native("big/first.txt"));
    // Changed within the same clock tick as the table was built.
    root_.writeNative("big/second.txt", "x");
    EXPECT_EQ(toNative("c:\\big\\SECOND.TXT"), root_.native("big/second.txt"));
    std::filesystem::rename(root_.native("big/first.txt"), root_.native("big/First.Txt"));
    EXPECT_EQ(toNative("c:\\big\\FIRST.TXT"), root_.native("big/First.Txt"));

    // A quiet folder (last changed long ago) keeps its table until it changes again.
    const std::string big = root_.native("big");
    // Both folder times are set far in the past. The later writes change the folder's modification
    // time again, and the new and re-cased names must then be found.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, big.c_str(), old, 0), 0);
    EXPECT_EQ(toNative("c:\\big\\SECOND.TXT"), root_.native("big/second.txt"));
    root_.writeNative("big/third.txt", "x");
    EXPECT_EQ(toNative("c:\\big\\THIRD.TXT"), root_.native("big/third.txt"));
    std::filesystem::remove(root_.native("big/second.txt"));
    root_.writeNative("big/Second.TXT", "x");
    EXPECT_EQ(toNative("c:\\big\\SECOND.TXT"), root_.native("big/Second.TXT"));
}

// The current folder starts at c:\, and setCurrentFolder lowers the drive letter and adds a
// trailing backslash. Relative names, the drive-relative "c:rel.txt" and the rooted "\top.txt" are
// resolved against it, while "Z:etc" resolves from the root of z:.
TEST_F(PathsTest, AbsolutePathsAgainstTheCurrentFolder) {
    EXPECT_EQ(currentFolder(), "c:\\");
    setCurrentFolder("C:\\Yaxo\\Mixes");
    EXPECT_EQ(currentFolder(), "c:\\Yaxo\\Mixes\\");
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"song.mix", "c:\\Yaxo\\Mixes\\song.mix"},
        {"..\\x.wav", "c:\\Yaxo\\x.wav"},
        {"..\\..\\..\\..\\x.wav", "c:\\x.wav"},  // ".." stops at the drive root
        {"\\top.txt", "c:\\top.txt"},
        {"c:rel.txt", "c:\\Yaxo\\Mixes\\rel.txt"},
        {"Z:etc", "z:\\etc"},
        {"c:/a//b/./c/", "c:\\a\\b\\c\\"},
        {"c:\\", "c:\\"},
        {"q:\\x", std::nullopt},  // unmapped drive
        {"\\\\server\\share\\x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(absoluteWindowsPath(c.in), c.out) << c.in;
    // toNative also resolves a bare relative name against the current folder, matching the
    // existing file's case.
    root_.writeNative("Yaxo/Mixes/song.mix", "x");
    EXPECT_EQ(toNative("SONG.MIX"), root_.native("Yaxo/Mixes/song.mix"));
}

// A name is joined only when the result stays inside the folder. Separators need subfolders to be
// allowed, and dot components, rooted or drive paths, a colon, a newline and empty text are
// refused.
TEST_F(PathsTest, ConfinedJoinNeverLeavesTheFolder) {
    struct Case {
        const char* name;
        bool subfolders;
        std::optional<std::string> out;
    } cases[] = {
        {"kick.wav", false, "c:\\lib\\kick.wav"},
        {"drums\\kick.wav", true, "c:\\lib\\drums\\kick.wav"},
        {"drums/kick.wav", true, "c:\\lib\\drums\\kick.wav"},
        {"drums\\kick.wav", false, std::nullopt},
        {"..", false, std::nullopt},
        {"..\\x.wav", true, std::nullopt},
        {"a\\..\\..\\x.wav", true, std::nullopt},
        {"a\\...\\x.wav", true, std::nullopt},
        {".", false, std::nullopt},
        {"\\windows\\x.dll", true, std::nullopt},
        {"/etc/passwd", true, std::nullopt},
        {"c:\\x.wav", true, std::nullopt},
        {"c:x.wav", false, std::nullopt},
        {"x.wav:stream", false, std::nullopt},
        {"bad\nname", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(confinedJoin("c:\\lib", c.name, c.subfolders), c.out) << c.name;
    // Whatever it accepts resolves inside the folder.
    auto p = confinedJoin("c:\\lib\\", "sub/../x", true);
    EXPECT_FALSE(p);
}

// An absolute path is returned in the folder's spelling only when it lies strictly inside the
// folder. The folder itself, with or without a backslash, counts as outside, as do other drives
// and native paths.
TEST_F(PathsTest, ConfinedPathTakesBackOnlyWhatLiesInsideTheFolder) {
    struct Case {
        const char* path;
        bool subfolders;
        std::optional<std::string> out;
    } cases[] = {
        {"c:\\lib\\kick.wav", false, "c:\\lib\\kick.wav"},
        {"C:\\LIB\\kick.wav", false, "c:\\lib\\kick.wav"},  // the folder's spelling is kept
        {"c:/lib/drums/kick.wav", true, "c:\\lib\\drums\\kick.wav"},
        {"c:\\lib\\drums\\kick.wav", false, std::nullopt},
        {"c:\\lib\\..\\Mixes\\song.mix", true, std::nullopt},
        {"c:\\lib\\a\\..\\..\\x", true, std::nullopt},
        {"c:\\library\\x.wav", true, std::nullopt},  // another folder with the same start
        {"c:\\lib\\", true, std::nullopt},
        {"c:\\lib", true, std::nullopt},
        {"c:\\Mixes\\song.mix", true, std::nullopt},
        {"d:\\lib\\x.wav", true, std::nullopt},
        {"/etc/passwd", true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(confinedPath("c:\\lib", c.path, c.subfolders), c.out) << c.path;
    // Whatever confinedJoin gave comes back unchanged.
    EXPECT_EQ(confinedPath("c:\\lib\\", *confinedJoin("c:\\lib\\", "a\\b.ini", true), true), "c:\\lib\\a\\b.ini");
}

TEST_F(PathsTest, NativePathsMapBackThroughTheDriveMap) {
    const std::string cd = root_.native("cdrom");
    std::filesystem::create_directories(cd);
    ASSERT_TRUE(mapDrive('D', cd, DriveType::CdRom));
    struct Case {
        std::string native;
        std::optional<std::string> windows;
    } cases[] = {
        {root_.native("Yaxo/song.mix"), "c:\\Yaxo\\song.mix"},
        {root_.root(), "c:\\"},
        {cd + "/Loops/a.wav", "d:\\Loops\\a.wav"},  // the longest mapped folder wins
        {"/etc/hosts", "z:\\etc\\hosts"},
        {"/", "z:\\"},
        {"file://" + root_.native("My%20Song.mix"), "c:\\My Song.mix"},
        {"file://localhost/usr/share/x.txt", "z:\\usr\\share\\x.txt"},
        {"file://otherhost/x.txt", std::nullopt},
        {"/usr/./share/../lib/x", "z:\\usr\\lib\\x"},
        {root_.native("\xC3\x9C"
                      "ber.wav"),
         "c:\\\xDC"
         "ber.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(fromNative(c.native), c.windows) << c.native;
    // A path that reaches a mapped folder through a link maps to that drive.
    std::filesystem::create_directories(root_.native("Yaxo"));
    // The link lies outside the root, so only resolving it to its target reaches the c: mapping;
    // the pid keeps its name apart from other runs.
    const std::string outside =
        std::filesystem::temp_directory_path() / ("yx-link-" + std::to_string(getpid()));
    std::filesystem::create_directory_symlink(root_.native("Yaxo"), outside);
    EXPECT_EQ(fromNative(outside + "/Song.mix"), "c:\\Yaxo\\Song.mix");
    std::filesystem::remove(outside);
    EXPECT_EQ(toNative("z:\\etc\\hosts"), "/etc/hosts");
    EXPECT_EQ(toNative("d:\\Loops\\a.wav"), cd + "/Loops/a.wav");
    EXPECT_EQ(driveType('d'), DriveType::CdRom);
    // After unmapping, d: reports NoRootDir, and the cdrom folder maps back through c: as an
    // ordinary subfolder.
    unmapDrive('d');
    EXPECT_EQ(driveType('d'), DriveType::NoRootDir);
    EXPECT_EQ(fromNative(cd + "/x"), "c:\\cdrom\\x");
}

// driveFreeBytes takes a Windows path, resolves it case-insensitively and asks the file system
// holding it. A missing folder, an unmapped drive and empty text give no value.
TEST_F(PathsTest, FreeSpaceIsAskedOfAnyFolder) {
    root_.writeNative("songs/a.mix", "x");
    EXPECT_GT(driveFreeBytes("c:\\SONGS\\").value_or(0), 0u);
    EXPECT_GT(driveFreeBytes("C:\\").value_or(0), 0u);
    EXPECT_GT(driveFreeBytes("c:\\songs\\a.mix").value_or(0), 0u);  // a file answers for its file system
    EXPECT_FALSE(driveFreeBytes("c:\\missing\\"));
    EXPECT_FALSE(driveFreeBytes("q:\\"));  // not mapped
    EXPECT_FALSE(driveFreeBytes(""));
}

TEST_F(PathsTest, FreeSpaceOfAFolderOnAnotherMountIsThatMountsOwn) {
    // The memory file system below "z:\" (which is "/"), where the machine has one apart from "/".
    struct stat top {}, shm {};
    // The test runs only when /dev/shm is on a different device than /, since only then can the
    // two answers differ.
    if (stat("/", &top) != 0 || stat("/dev/shm", &shm) != 0 || top.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system below /";
    auto freeOf = [](const char* native) {
        struct statvfs v {};
        // Free bytes for an unprivileged user are f_bavail blocks times f_frsize, widened to 64
        // bits before multiplying; a failed call gives 0.
        return statvfs(native, &v) == 0 ? static_cast<uint64_t>(v.f_bavail) * v.f_frsize : 0;
    };
    auto apart = [](uint64_t a, uint64_t b) { return a > b ? a - b : b - a; };
    const auto asked = driveFreeBytes("z:\\dev\\shm\\");
    ASSERT_TRUE(asked);
    // Other processes may write meanwhile: the answer is the folder's own within a margin,
    // and where the two file systems differ by more than twice that, it is not the drive's.
    constexpr uint64_t kMargin = 64ull << 20;
    EXPECT_LE(apart(*asked, freeOf("/dev/shm")), kMargin);
    if (apart(freeOf("/dev/shm"), freeOf("/")) > 4 * kMargin) {
        EXPECT_GT(apart(*asked, driveFreeBytes('z').value_or(0)), kMargin);
    }
}

// c: is the root and reports Fixed, while q: is not mapped. mapDrive refuses both c: and z:, which
// keep their fixed folders, and drive letters are taken in either case.
TEST_F(PathsTest, DrivesReportTypeAndSpace) {
    EXPECT_EQ(driveType('c'), DriveType::Fixed);
    EXPECT_EQ(driveType('q'), DriveType::NoRootDir);
    auto free = driveFreeBytes('c');
    auto total = driveTotalBytes('C');
    ASSERT_TRUE(free && total);
    EXPECT_LE(*free, *total);
    EXPECT_GT(*total, 0u);
    EXPECT_FALSE(driveFreeBytes('q'));
    EXPECT_FALSE(mapDrive('c', "/"));  // "c" belongs to the root
    EXPECT_FALSE(mapDrive('z', "/tmp"));
}

// The fixed folders are Windows paths with a trailing backslash. The last check puts the system
// folder in lower case on disk to show these names resolve like any other path.
TEST_F(PathsTest, FixedFolders) {
    EXPECT_EQ(windowsFolder(), "c:\\WINDOWS\\");
    EXPECT_EQ(systemFolder(), "c:\\WINDOWS\\SYSTEM\\");
    EXPECT_EQ(programFolder(), "c:\\Yaxo\\Yaxo\\");
    root_.writeNative("windows/system/x.dll", "x");
    EXPECT_EQ(toNative(systemFolder() + "X.DLL"), root_.native("windows/system/x.dll"));
}

// The per-user temp folder is named after the effective user id. configureRoot is expected to turn
// an existing one left at 0777 back to 0700, owned by that user.
TEST_F(PathsTest, PrivateTempFolderIsOwnerOnly) {
    const std::string name = "tmp-" + std::to_string(geteuid());
    // A folder left with group and other access is made private again.
    ASSERT_EQ(mkdir(root_.native(name).c_str(), 0777), 0);
    ASSERT_EQ(chmod(root_.native(name).c_str(), 0777), 0);
    ASSERT_TRUE(configureRoot(root_.root()));
    EXPECT_EQ(tempFolder(), "c:\\" + name + "\\");
    struct stat st {};
    ASSERT_EQ(stat(root_.native(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
}

// When that name is a symbolic link instead of a folder, configureRoot still succeeds but
// tempFolder() gives empty text.
TEST_F(PathsTest, TempFolderReplacedByALinkIsRefused) {
    const std::string name = "tmp-" + std::to_string(geteuid());
    std::filesystem::create_directories(root_.native("elsewhere"));
    std::filesystem::create_directory_symlink(root_.native("elsewhere"), root_.native(name));
    ASSERT_TRUE(configureRoot(root_.root()));
    EXPECT_EQ(tempFolder(), "");
}

// These helpers work on text only, and both separators count when splitting. A path ending in a
// separator has an empty file name. withTrailingBackslash adds a backslash unless the text already
// ends in either separator, and leaves empty text empty.
TEST(PathText, SplittingHelpers) {
    EXPECT_EQ(fileNameOf("c:\\a\\b.wav"), "b.wav");
    EXPECT_EQ(fileNameOf("c:\\a/b\\c/d.wav"), "d.wav");
    EXPECT_EQ(fileNameOf("name"), "name");
    EXPECT_EQ(fileNameOf("c:\\a\\"), "");
    EXPECT_EQ(folderOf("c:\\a\\b.wav"), "c:\\a\\");
    EXPECT_EQ(folderOf("b.wav"), "");
    EXPECT_EQ(withTrailingBackslash("c:\\a"), "c:\\a\\");
    EXPECT_EQ(withTrailingBackslash("c:\\a\\"), "c:\\a\\");
    EXPECT_EQ(withTrailingBackslash("c:/a/"), "c:/a\\");
    EXPECT_EQ(withTrailingBackslash(""), "");
}

// Every folder-and-name join goes through these two: one separator whatever the folder ends
// with, and an empty folder never turns into a drive's root.
TEST(PathText, JoinsAFolderAndANameWithOneSeparator) {
    const struct {
        std::string_view folder, name, joined;
    } cases[] = {
        {"c:\\a", "b.wav", "c:\\a\\b.wav"},
        {"c:\\a\\", "b.wav", "c:\\a\\b.wav"},
        {"c:/a/", "b.wav", "c:/a\\b.wav"},
        {"c:\\", "MIXWAVES\\", "c:\\MIXWAVES\\"},
        {"", "savetemp.wav", "savetemp.wav"},
        {"", "", ""},
        {"c:\\a", "", "c:\\a\\"},
    };
    // The second check ties joinPath with an empty name to withTrailingBackslash for every folder
    // in the table, the empty one included.
    for (const auto& c : cases) {
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
        EXPECT_EQ(joinPath(c.folder, ""), withTrailingBackslash(c.folder)) << c.folder;
    }
}

}  // namespace
}  // namespace yx::sys
