// Files of a content folder (a skin, a mix's samples, pictures copied in from elsewhere): a
// symbolic link shipped inside never leads out of the folder, for reading or for saving.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/sys/beneath.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

namespace fs = std::filesystem;
using ContentFolderTest = testing::TestRootFixture;

constexpr std::string_view kSecret = "the user's own file";

std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

struct LinkAttack {
    const char* what;
    const char* link;    // native, below the root
    const char* target;  // what the link names (relative to the link's folder, or under the root)
    bool folderLink;
    const char* path;  // the Windows path the program is handed, inside the skin folder
    bool saveReplacesLink;  // a save takes the link's place; otherwise it is refused
};

// The user's own file lies in c:\home\; the content folder is c:\skin\.
const LinkAttack kAttacks[] = {
    {"a file that is a link to a file outside", "skin/scene.ini", "../home/secret.txt", false, "c:\\skin\\scene.ini",
     true},
    {"a file that is a link by an absolute path", "skin/cache.raw", "", false, "c:\\Skin\\CACHE.raw", true},
    {"a subfolder that is a link to a folder outside", "skin/pics", "../home", true, "c:\\skin\\pics\\secret.txt",
     false},
    {"a link deeper inside", "skin/a/b", "../../home", true, "c:\\skin\\a\\b\\secret.txt", false},
    {"a link that stays inside", "skin/alias.ini", "real.ini", false, "c:\\skin\\alias.ini", true},
};

TEST_F(ContentFolderTest, LinksShippedInsideNeverLeadOut) {
    for (const LinkAttack& c : kAttacks) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_.native("skin"));
        fs::remove_all(root_.native("home"));
        root_.writeNative("home/secret.txt", kSecret);
        root_.writeNative("skin/real.ini", "inside");
        fs::create_directories(fs::path(root_.native(c.link)).parent_path());
        const std::string target = *c.target ? std::string(c.target) : root_.native("home/secret.txt");
        if (c.folderLink)
            fs::create_directory_symlink(target, root_.native(c.link));
        else
            fs::create_symlink(target, root_.native(c.link));

        EXPECT_FALSE(readFileBeneath("c:\\skin\\", c.path));
        EXPECT_EQ(fileOpenBeneath("c:\\skin\\", c.path, kRead, kShareReadWrite, Disposition::OpenExisting), 0);
        EXPECT_EQ(fileOpenBeneath("c:\\skin\\", c.path, kReadWrite, kShareNone, Disposition::OpenAlways), 0);
        EXPECT_EQ(writeFileAtomicBeneath("c:\\skin\\", c.path, "saved", 5), c.saveReplacesLink);

        EXPECT_EQ(root_.readNative("home/secret.txt"), kSecret);
        EXPECT_EQ(root_.readNative("skin/real.ini"), "inside");
        EXPECT_EQ(std::distance(fs::directory_iterator(root_.native("home")), fs::directory_iterator()), 1)
            << "nothing new beside the user's file";
        if (c.saveReplacesLink) {
            EXPECT_FALSE(fs::is_symlink(root_.native(c.link)));
            EXPECT_EQ(root_.readNative(c.link), "saved");
            EXPECT_EQ(readFileBeneath("c:\\skin\\", c.path), bytesOf("saved"));
        } else {
            EXPECT_TRUE(fs::is_symlink(root_.native(c.link)));
        }
    }
}

TEST_F(ContentFolderTest, NamesThatLeaveTheFolderAreRefused) {
    root_.writeNative("home/secret.txt", kSecret);
    fs::create_directories(root_.native("skin"));
    for (const char* path : {"c:\\skin\\..\\home\\secret.txt", "c:\\home\\secret.txt", "c:\\skin\\x\\..\\..\\home\\secret.txt",
                             "d:\\skin\\secret.txt", "c:\\skin\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(readFileBeneath("c:\\skin\\", path));
        EXPECT_FALSE(writeFileAtomicBeneath("c:\\skin\\", path, "saved", 5));
        EXPECT_EQ(root_.readNative("home/secret.txt"), kSecret);
    }
}

// The ordinary case: names found without regard to case, subfolders, new files, and a content
// folder that is itself a link the user made.
TEST_F(ContentFolderTest, FilesInsideAreReadAndSavedAsEverywhere) {
    root_.writeNative("skins/Dark/Pics/Knob.BMP", "knob");
    fs::create_directory_symlink(root_.native("skins/Dark"), root_.native("myskin"));
    for (const char* folder : {"c:\\skins\\dark\\", "c:\\MYSKIN"}) {
        SCOPED_TRACE(folder);
        const std::string base = withTrailingBackslash(folder);
        EXPECT_EQ(readFileBeneath(folder, base + "pics\\knob.bmp"), bytesOf("knob"));
        EXPECT_TRUE(writeFileAtomicBeneath(folder, base + "PICS\\scene.ini", "one", 3));
        EXPECT_TRUE(atomicReplaceBeneath(folder, base + "pics\\SCENE.INI",
                                         [](FileHandle h) { return fileWrite(h, "two", 3) == 3; }));
        EXPECT_EQ(root_.readNative("skins/Dark/Pics/scene.ini"), "two");
        const FileHandle h = fileOpenBeneath(folder, base + "pics\\new.raw", kReadWrite, kShareNone, Disposition::CreateNew);
        ASSERT_NE(h, 0);
        EXPECT_EQ(fileWrite(h, "new", 3), 3);
        EXPECT_TRUE(fileClose(h));
        EXPECT_EQ(root_.readNative("skins/Dark/Pics/new.raw"), "new");
        fs::remove(root_.native("skins/Dark/Pics/new.raw"));
    }
    // A file held open beneath its folder can be handed on by a path that names that very file.
    const FileHandle held = fileOpenBeneath("c:\\skins\\dark", "c:\\skins\\dark\\pics\\knob.bmp", kRead,
                                            kShareReadWrite, Disposition::OpenExisting);
    ASSERT_NE(held, 0);
    fs::rename(root_.native("skins/Dark/Pics/Knob.BMP"), root_.native("skins/Dark/Pics/moved.bmp"));
    EXPECT_EQ(readWholeFile(fileReopenPath(held)), bytesOf("knob"));
    EXPECT_TRUE(fileClose(held));
}

// The kernel's resolution and the walk for kernels without it agree on every kind of name.
TEST_F(ContentFolderTest, TheWalkRefusesWhatTheKernelRefuses) {
    fs::create_directories(root_.native("skin/sub/deeper"));
    fs::create_directories(root_.native("home"));
    fs::create_directory_symlink("../home", root_.native("skin/out"));
    fs::create_directory_symlink("deeper", root_.native("skin/sub/in"));
    const int root = open(root_.native("skin").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    const struct {
        const char* relative;
        bool opens;
    } cases[] = {{"", true},       {"sub", true},        {"sub/deeper", true}, {"sub//deeper/", true},
                 {"out", false},   {"sub/in", false},    {"..", false},        {"sub/../..", false},
                 {"/tmp", false},  {"missing", false},   {"out/x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        for (const bool walk : {false, true}) {
            const int fd = walk ? beneath::openFolderByWalk(root, c.relative) : beneath::openFolder(root, c.relative);
            EXPECT_EQ(fd >= 0, c.opens) << (walk ? "walk" : "kernel");
            if (fd >= 0) close(fd);
        }
    }
    close(root);
}

}  // namespace
}  // namespace yx::sys
