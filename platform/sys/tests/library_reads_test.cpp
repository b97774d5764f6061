// Files of a library named by names from elsewhere (the samples a mix or a sample index
// names): read beneath the folder their drive maps to. A link inside the library is followed;
// a link or a name that leads out of it never reads the file it names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/beneath.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

namespace fs = std::filesystem;

constexpr char kLibraryLetter = 'q';
constexpr std::string_view kUserFile = "the user's own file, outside the library";
constexpr std::string_view kLibrarySample = "RIFF the library's real sample";

// The library is the folder "q:" maps to (<root>/lib); the user's own file lies beside it in
// <root>/home, outside the library.
class LibraryReads : public testing::TestRootFixture {
  protected:
    void SetUp() override {
        root_.writeNative("home/secret.wav", kUserFile);
        root_.writeNative("lib/ZUL/real.wav", kLibrarySample);
        root_.writeNative("lib/Other/real.wav", kLibrarySample);
        ASSERT_TRUE(mapDrive(kLibraryLetter, root_.native("lib")));
    }
    void TearDown() override { unmapDrive(kLibraryLetter); }

    void link(const std::string& target, std::string_view at, bool folder) const {
        fs::create_directories(fs::path(root_.native(at)).parent_path());
        if (folder)
            fs::create_directory_symlink(target, root_.native(at));
        else
            fs::create_symlink(target, root_.native(at));
    }

    // What a read of the file gives through a handle and through a mapping; nullopt (with
    // `refused` saying why) when neither opens.
    struct Read {
        std::optional<std::string> handle, mapping;
        bool refused = false;
    };
    static Read read(std::string_view path) {
        Read r;
        const FileHandle h = fileOpenWithinDrive(path, kShareReadWrite);
        const bool handleRefused = h == 0 && refusedBeneath(errno);
        if (h != 0) {
            std::string bytes(size_t(fileSize(h).value_or(0)), '\0');
            if (fileReadAt(h, 0, bytes.data(), bytes.size()) == int64_t(bytes.size())) r.handle = bytes;
            EXPECT_TRUE(fileClose(h));
        }
        Mapping m = mapReadOnlyWithinDrive(path);
        const bool mappingRefused = m.id == 0 && refusedBeneath(errno);
        if (m.id != 0) {
            r.mapping = std::string(reinterpret_cast<const char*>(m.data), m.size);
            EXPECT_TRUE(unmap(m));
        }
        EXPECT_EQ(handleRefused, mappingRefused);
        r.refused = handleRefused;
        return r;
    }
};

enum class Outcome { Reads, Refused, Missing };

struct LibraryCase {
    const char* what;
    const char* linkAt;      // native, below <root>; "" for none
    const char* linkTarget;  // the link's text; "@" stands for the secret's absolute path
    bool folderLink;
    const char* path;  // the Windows path the program is handed
    Outcome outcome;
};

const LibraryCase kCases[] = {
    {"a sample that is a link to a file outside", "lib/ZUL/out.wav", "../../home/secret.wav", false,
     "q:\\zul\\OUT.WAV", Outcome::Refused},
    {"a sample that is a link by an absolute path", "lib/ZUL/abs.wav", "@", false, "q:\\ZUL\\abs.wav",
     Outcome::Refused},
    {"a sample reached through a linked folder leading out", "lib/ZUL/Imported", "../../home", true,
     "q:\\zul\\imported\\secret.wav", Outcome::Refused},
    {"a linked folder deeper down leading out", "lib/a/b", "../../../home", true, "q:\\a\\b\\secret.wav",
     Outcome::Refused},
    {"a link that leaves the library and comes back in", "lib/ZUL/back.wav", "../../lib/ZUL/real.wav", false,
     "q:\\zul\\back.wav", Outcome::Refused},
    {"\"..\" out of the library's folder", "", "", false, "q:\\..\\home\\secret.wav", Outcome::Missing},
    {"\"..\" below the library's folder", "", "", false, "q:\\zul\\..\\..\\..\\home\\secret.wav", Outcome::Missing},
    {"a sample that is a link to another sample inside", "lib/ZUL/alias.wav", "real.wav", false,
     "q:\\ZUL\\ALIAS.wav", Outcome::Reads},
    {"a link inside through \"..\"", "lib/ZUL/other.wav", "../Other/real.wav", false, "q:\\zul\\other.wav",
     Outcome::Reads},
    {"a linked folder inside", "lib/ZUL/more", "../Other", true, "q:\\zul\\more\\REAL.WAV", Outcome::Reads},
    {"a link to a link inside", "lib/Other/chain.wav", "../ZUL/alias.wav", false, "q:\\other\\chain.wav",
     Outcome::Reads},
    {"the real sample", "", "", false, "q:\\Zul\\real.wav", Outcome::Reads},
};

TEST_F(LibraryReads, LinksInsideAreFollowedAndNothingLeadsOut) {
    // The chain of links further down needs this inner link before its own turn.
    link("real.wav", "lib/ZUL/alias.wav", false);
    for (const LibraryCase& c : kCases) {
        SCOPED_TRACE(c.what);
        if (*c.linkAt && !fs::is_symlink(root_.native(c.linkAt))) {
            const std::string target = std::string(c.linkTarget) == "@" ? root_.native("home/secret.wav") : c.linkTarget;
            link(target, c.linkAt, c.folderLink);
        }
        const Read r = read(c.path);
        switch (c.outcome) {
            case Outcome::Reads:
                EXPECT_EQ(r.handle, std::string(kLibrarySample));
                EXPECT_EQ(r.mapping, std::string(kLibrarySample));
                break;
            case Outcome::Refused:
            case Outcome::Missing:
                EXPECT_FALSE(r.handle);
                EXPECT_FALSE(r.mapping);
                EXPECT_EQ(r.refused, c.outcome == Outcome::Refused);
                break;
        }
        EXPECT_EQ(root_.readNative("home/secret.wav"), kUserFile);
    }
}

// The drive of the whole file system names files the user picked anywhere: nothing lies
// outside it, so even a link by an absolute path is read.
TEST_F(LibraryReads, TheWholeFileSystemDriveFollowsEveryLink) {
    link(root_.native("home/secret.wav"), "lib/ZUL/abs.wav", false);
    std::string path = "z:" + root_.native("lib/ZUL/abs.wav");
    std::replace(path.begin(), path.end(), '/', '\\');
    const Read r = read(path);
    EXPECT_EQ(r.handle, std::string(kUserFile));
    EXPECT_EQ(r.mapping, std::string(kUserFile));
}

// A name of the library that is no file is missing, not refused; nothing but a regular file
// is read.
TEST_F(LibraryReads, FoldersAndNamesThroughFilesAreMissing) {
    ASSERT_EQ(mkfifo(root_.native("lib/ZUL/pipe.wav").c_str(), 0600), 0);
    for (const char* path : {"q:\\zul\\", "q:\\zul\\real.wav\\x.wav", "q:\\zul\\none.wav", "q:\\zul\\pipe.wav"}) {
        SCOPED_TRACE(path);
        const Read r = read(path);
        EXPECT_FALSE(r.handle);
        EXPECT_FALSE(r.mapping);
        EXPECT_FALSE(r.refused);
    }
}

// The kernel's resolution and the walk for kernels without it open the same file, or both
// refuse it for the same reason.
TEST_F(LibraryReads, TheWalkFollowsWhatTheKernelFollows) {
    link("real.wav", "lib/ZUL/alias.wav", false);
    link("../Other", "lib/ZUL/more", true);
    link("../../home", "lib/ZUL/out", true);
    link("../../home/secret.wav", "lib/ZUL/out.wav", false);
    link(root_.native("home/secret.wav"), "lib/ZUL/abs.wav", false);
    link("loop2.wav", "lib/ZUL/loop1.wav", false);
    link("loop1.wav", "lib/ZUL/loop2.wav", false);
    link("../ZUL/more/../ZUL/alias.wav", "lib/Other/winding.wav", false);
    const int root = open(root_.native("lib").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    const struct {
        const char* relative;
        int error;  // 0: opens a real sample
    } cases[] = {
        {"ZUL/real.wav", 0},         {"ZUL/alias.wav", 0},      {"ZUL/more/real.wav", 0},
        {"ZUL/../ZUL/alias.wav", 0}, {"Other/winding.wav", 0},  {"ZUL/out.wav", EXDEV},
        {"ZUL/out/secret.wav", EXDEV}, {"ZUL/abs.wav", EXDEV},  {"../home/secret.wav", EXDEV},
        {"/etc/hostname", EXDEV},    {"ZUL/loop1.wav", ELOOP},  {"ZUL/none.wav", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        for (const bool walk : {false, true}) {
            SCOPED_TRACE(walk ? "walk" : "kernel");
            errno = 0;
            const int fd = walk ? beneath::openFollowingInnerLinksByWalk(root, c.relative, O_RDONLY)
                                : beneath::openFollowingInnerLinks(root, c.relative, O_RDONLY);
            const int error = fd >= 0 ? 0 : errno;
            EXPECT_EQ(error, c.error);
            if (fd < 0) continue;
            std::string bytes(kLibrarySample.size() + 1, '\0');
            bytes.resize(size_t(std::max<ssize_t>(::read(fd, bytes.data(), bytes.size()), 0)));
            EXPECT_EQ(bytes, kLibrarySample);
            close(fd);
        }
    }
    close(root);
}

}  // namespace
}  // namespace yx::sys
