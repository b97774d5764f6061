#include "platform/sys/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/sys/file_calls.h"
#include "platform/sys/lookup_cache.h"
#include "platform/sys/paths.h"
#include "platform/sys/save_batch.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using FilesTest = testing::TestRootFixture;

std::vector<std::string> nativeNames(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(FilesTest, ReadWriteSeekSizeAndEnd) {
    FileHandle h = fileOpen("c:\\Data\\Test.bin", kReadWrite, kShareRead, Disposition::CreateNew);
    ASSERT_EQ(h, 0) << "the folder does not exist yet";
    ASSERT_TRUE(createFolderTree("c:\\Data\\Deeper\\"));
    h = fileOpen("c:\\Data\\Test.bin", kReadWrite, kShareRead, Disposition::CreateNew);
    ASSERT_NE(h, 0);
    EXPECT_EQ(fileWrite(h, "hello world", 11), 11);
    EXPECT_EQ(fileTell(h), 11u);
    EXPECT_EQ(fileSeek(h, 6, SeekFrom::Begin), 6u);
    char buf[16] = {};
    EXPECT_EQ(fileRead(h, buf, 16), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(fileSeek(h, -6, SeekFrom::End), 5u);
    EXPECT_TRUE(fileSetEnd(h));
    EXPECT_EQ(fileSize(h), 5u);
    EXPECT_EQ(fileWriteAt(h, 10, "!", 1), 1);  // beyond the end: the gap reads as zeros
    EXPECT_EQ(fileSize(h), 11u);
    EXPECT_EQ(fileTell(h), 5u) << "positional I/O leaves the position alone";
    EXPECT_EQ(fileReadAt(h, 4, buf, 16), 7);
    EXPECT_EQ(std::string(buf, 7), std::string("o\0\0\0\0\0!", 7));
    EXPECT_TRUE(fileFlush(h));
    EXPECT_EQ(fileNativePath(h), root_.native("Data/Test.bin"));
    EXPECT_TRUE(fileClose(h));
    EXPECT_FALSE(fileClose(h));
    EXPECT_EQ(fileRead(h, buf, 1), -1);
    EXPECT_EQ(fileSizeOf("c:\\DATA\\TEST.BIN"), 11u);
    EXPECT_EQ(nativeNames(root_.native("Data")), (std::vector<std::string>{"Deeper", "Test.bin"}));

    // Access is checked per handle.
    h = fileOpen("c:\\data\\test.bin", kRead, kShareReadWrite, Disposition::OpenExisting);
    EXPECT_EQ(fileWrite(h, "x", 1), -1);
    EXPECT_FALSE(fileSetEnd(h));
    fileClose(h);
    EXPECT_EQ(fileOpen("c:\\data\\missing.bin", kRead, kShareRead, Disposition::OpenExisting), 0);
    EXPECT_EQ(fileOpen("c:\\data\\test.bin", kRead, kShareRead, Disposition::CreateNew), 0);
    EXPECT_EQ(fileOpen("c:\\data", kRead, kShareRead, Disposition::OpenExisting), 0);
}

TEST_F(FilesTest, ShareModesAmongOwnHandles) {
    root_.writeNative("f.bin", "content");
    struct Case {
        uint32_t access1, share1, access2, share2;
        bool secondOpens;
    } cases[] = {
        {kRead, kShareRead, kRead, kShareRead, true},
        {kRead, kShareRead, kWrite, kShareRead, false},  // first refuses writers
        {kRead, kShareReadWrite, kWrite, kShareRead, true},
        {kWrite, kShareRead, kRead, kShareRead, false},  // second refuses the writer
        {kWrite, kShareRead, kRead, kShareReadWrite, true},
        {kRead, kShareNone, kRead, kShareReadWrite, false},
        {kReadWrite, kShareReadWrite, kReadWrite, kShareReadWrite, true},
        {kReadWrite, kShareReadWrite, kRead, kShareRead, false},
    };
    for (const auto& c : cases) {
        FileHandle a = fileOpen("c:\\F.BIN", c.access1, c.share1, Disposition::OpenExisting);
        ASSERT_NE(a, 0);
        FileHandle b = fileOpen("c:\\f.bin", c.access2, c.share2, Disposition::OpenExisting);
        EXPECT_EQ(b != 0, c.secondOpens)
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        fileClose(b);
        fileClose(a);
        // Once the first handle is closed the second always opens.
        b = fileOpen("c:\\f.bin", c.access2, c.share2, Disposition::OpenExisting);
        EXPECT_NE(b, 0);
        fileClose(b);
    }
}

TEST_F(FilesTest, RefusedOpensDoNotTouchTheFile) {
    root_.writeNative("keep.bin", "precious");
    root_.writeNative("other.bin", "other");
    FileHandle reader = fileOpen("c:\\keep.bin", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(reader, 0);
    EXPECT_EQ(fileOpen("c:\\keep.bin", kWrite, kShareReadWrite, Disposition::CreateAlways), 0);
    EXPECT_EQ(fileOpen("c:\\keep.bin", kWrite, kShareReadWrite, Disposition::TruncateExisting), 0);
    EXPECT_FALSE(copyFile("c:\\other.bin", "c:\\keep.bin"));
    EXPECT_FALSE(writeFileAtomic("c:\\keep.bin", "new", 3)) << "a reader holds it without write sharing";
    EXPECT_FALSE(renameFile("c:\\keep.bin", "c:\\moved.bin"));
    EXPECT_EQ(root_.readNative("keep.bin"), "precious");
    fileClose(reader);
    EXPECT_TRUE(writeFileAtomic("c:\\keep.bin", "new", 3));
    EXPECT_EQ(root_.readNative("keep.bin"), "new");
}

TEST_F(FilesTest, AReadOfTheSpelledPathOpensWithTwoFileCalls) {
    root_.writeNative("Sounds/Kick.wav", "0123456789");
    const std::string m = root_.native("Sounds") + "/";
    ASSERT_EQ(mkfifo((m + "pipe.wav").c_str(), 0600), 0);
    {
        const FileCallCounter counter;
        const FileHandle h = fileOpen("c:\\Sounds\\Kick.wav", kRead, kShareReadWrite, Disposition::OpenExisting);
        ASSERT_NE(h, 0);
        EXPECT_EQ(fileSizeAtOpen(h), 10u);
        fileClose(h);
        const FileCallTally t = counter.tally();
        EXPECT_EQ(t.opens, 1u);
        EXPECT_EQ(t.status, 1u);
        EXPECT_EQ(t.lookups, 0u);
        EXPECT_EQ(t.closes, 1u);
    }
    // Other spellings fall back to the case-insensitive lookup; share rules still hold.
    const FileHandle h = fileOpen("c:\\SOUNDS\\kick.WAV", kRead, kShareNone, Disposition::OpenExisting);
    ASSERT_NE(h, 0);
    EXPECT_EQ(fileOpen("c:\\Sounds\\Kick.wav", kRead, kShareReadWrite, Disposition::OpenExisting), 0);
    fileClose(h);
    // Neither a pipe (no writer: a blocking open would hang) nor a folder is opened.
    EXPECT_EQ(fileOpen("c:\\Sounds\\pipe.wav", kRead, kShareReadWrite, Disposition::OpenExisting), 0);
    EXPECT_EQ(fileOpen("c:\\Sounds", kRead, kShareReadWrite, Disposition::OpenExisting), 0);
    EXPECT_EQ(fileOpen("c:\\Sounds\\none.wav", kRead, kShareReadWrite, Disposition::OpenExisting), 0);
}

TEST_F(FilesTest, OneReadCallStopsAtTheEndOrAtWhatWasAsked) {
    root_.writeNative("ten.bin", "0123456789");
    const FileHandle h = fileOpen("c:\\ten.bin", kRead, kShareReadWrite, Disposition::OpenExisting);
    ASSERT_NE(h, 0);
    char buf[16] = {};
    const FileCallCounter counter;
    EXPECT_EQ(fileReadOnce(h, buf, 4), 4);
    EXPECT_EQ(fileReadOnce(h, buf + 4, 12), 6) << "one byte past the size shows the end in the same call";
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(fileReadOnce(h, buf, 1), 0);
    EXPECT_EQ(counter.tally().reads, 3u);
    fileClose(h);
    EXPECT_EQ(fileReadOnce(h, buf, 1), -1) << "a closed handle";
    const FileHandle writer = fileOpen("c:\\ten.bin", kWrite, kShareReadWrite, Disposition::OpenExisting);
    ASSERT_NE(writer, 0);
    EXPECT_EQ(fileReadOnce(writer, buf, 1), -1) << "a handle without read access";
    fileClose(writer);
}

// Writes n bytes into `source`, copies them from their third byte on into c:\to.bin after
// "XY" there, and checks the copy and that handles without the access it needs are refused;
// true when the copy read through the buffer.
bool copyFromTheThirdByte(const testing::ScopedTestRoot& root, const char* source, size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 13 + 1);
    EXPECT_TRUE(writeFileAtomic(source, bytes.data(), bytes.size()));
    const FileHandle from = fileOpen(source, kRead, kShareReadWrite, Disposition::OpenExisting);
    const FileHandle to = fileOpen("c:\\to.bin", kWrite, kShareReadWrite, Disposition::CreateAlways);
    EXPECT_NE(from, 0);
    EXPECT_NE(to, 0);
    const size_t skipped = std::min<size_t>(n, 2);
    EXPECT_TRUE(fileSeek(from, static_cast<int64_t>(skipped), SeekFrom::Begin));
    EXPECT_EQ(fileWrite(to, "XY", 2), 2);
    const FileCallCounter calls;
    EXPECT_EQ(fileCopyContent(from, to), static_cast<int64_t>(n - skipped)) << n;
    const bool buffered = calls.tally().reads > 0;
    EXPECT_EQ(fileCopyContent(to, from), -1) << "the source cannot be read, the target not written";
    fileClose(from);
    fileClose(to);
    EXPECT_EQ(root.readNative("to.bin"), "XY" + bytes.substr(skipped)) << n;
    return buffered;
}

// A content copy moves the source's bytes from its position to its end to the target's
// position, and refuses handles without the access it needs.
TEST_F(FilesTest, ContentCopiesRunFromTheSourcesPositionToItsEnd) {
    for (size_t n : {size_t{0}, size_t{2}, size_t{3}, size_t{65539}, size_t{300000}})
        copyFromTheThirdByte(root_, "c:\\from.bin", n);
}

// Where the system cannot copy between two files (here: from a folder of the root that lies on
// another file system), the copy goes through a buffer, around its size included.
TEST_F(FilesTest, ContentCopiesFromAnotherFileSystemGoThroughABuffer) {
    struct stat shm {}, here {};
    if (stat("/dev/shm", &shm) != 0 || stat(root_.root().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system beside the test root";
    std::string other = "/dev/shm/yx-copy-XXXXXX";
    ASSERT_NE(mkdtemp(other.data()), nullptr);
    struct Removed {
        std::string path;
        ~Removed() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removed{other};
    std::filesystem::create_directory_symlink(other, root_.native("other"));
    bool buffered = true;
    for (size_t n : {size_t{0}, size_t{3}, size_t{65536 + 2}, size_t{65539}, size_t{300000}})
        buffered = copyFromTheThirdByte(root_, "c:\\other\\from.bin", n) && buffered;
    if (!buffered) GTEST_SKIP() << "this system copies between these file systems itself";
}

TEST_F(FilesTest, DeleteOfAnOpenFileFails) {
    root_.writeNative("busy.tmp", "x");
    FileHandle h = fileOpen("c:\\busy.tmp", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(h, 0);
    EXPECT_FALSE(deleteFile("c:\\busy.tmp"));
    EXPECT_TRUE(root_.existsNative("busy.tmp"));

    EXPECT_FALSE(deleteFileRetry("c:\\busy.tmp", 1, 0));
    fileClose(h);
    EXPECT_TRUE(deleteFileRetry("c:\\busy.tmp", 1, 0));
    EXPECT_FALSE(root_.existsNative("busy.tmp"));

    root_.writeNative("locked.tmp", "x");
    // Sharing delete lets the delete through; a missing file counts as deleted.
    h = fileOpen("c:\\locked.tmp", kRead, kShareRead | kShareDelete, Disposition::OpenExisting);
    EXPECT_TRUE(deleteFile("c:\\locked.tmp"));
    fileClose(h);
    EXPECT_FALSE(deleteFile("c:\\locked.tmp"));
    EXPECT_TRUE(deleteFileRetry("c:\\locked.tmp", 3, 100));
}

TEST_F(FilesTest, AttributesMapToTheOwnerWriteBit) {
    root_.writeNative("ro.txt", "x");
    std::filesystem::create_directories(root_.native("Folder"));
    EXPECT_EQ(fileAttributes("c:\\RO.TXT"), uint32_t{kAttrNormal});
    EXPECT_EQ(fileAttributes("c:\\folder"), uint32_t{kAttrDirectory});
    EXPECT_FALSE(fileAttributes("c:\\none"));

    ASSERT_TRUE(setFileAttributes("c:\\ro.txt", kAttrReadOnly | kAttrHidden | kAttrSystem));
    EXPECT_EQ(fileAttributes("c:\\ro.txt"), uint32_t{kAttrReadOnly});  // hidden and system read as clear
    struct stat st {};
    ASSERT_EQ(stat(root_.native("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
    // Read-only holds even for a process that could write anyway.
    EXPECT_FALSE(deleteFile("c:\\ro.txt"));
    EXPECT_EQ(fileOpen("c:\\ro.txt", kWrite, kShareRead, Disposition::OpenExisting), 0);
    EXPECT_FALSE(writeFileAtomic("c:\\ro.txt", "y", 1));
    FileHandle r = fileOpen("c:\\ro.txt", kRead, kShareRead, Disposition::OpenExisting);
    EXPECT_NE(r, 0);
    fileClose(r);
    // The copy of a read-only file is read-only; the retrying delete clears it first.
    EXPECT_TRUE(copyFile("c:\\ro.txt", "c:\\copy.txt"));
    EXPECT_EQ(fileAttributes("c:\\copy.txt"), uint32_t{kAttrReadOnly});
    EXPECT_TRUE(deleteFileRetry("c:\\ro.txt", 1, 0));
    EXPECT_TRUE(setFileAttributes("c:\\copy.txt", kAttrNormal));
    EXPECT_EQ(fileAttributes("c:\\copy.txt"), uint32_t{kAttrNormal});
}

TEST_F(FilesTest, WriteTimesAsFiletime) {
    root_.writeNative("t.txt", "x");
    const uint64_t y2020 = 132223104000000000ull;  // 2020-01-01 00:00:00 UTC
    ASSERT_TRUE(setFileWriteTime("c:\\T.TXT", y2020 + 12345670));
    struct stat st {};
    ASSERT_EQ(stat(root_.native("t.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1577836801);
    EXPECT_EQ(st.st_mtim.tv_nsec, 234567000);
    EXPECT_EQ(fileWriteTime("c:\\t.txt"), y2020 + 12345670);
    EXPECT_FALSE(fileWriteTime("c:\\none.txt"));
    // Copies keep the last-write time.
    EXPECT_TRUE(copyFile("c:\\t.txt", "c:\\u.txt"));
    EXPECT_EQ(fileWriteTime("c:\\u.txt"), y2020 + 12345670);
    EXPECT_FALSE(copyFile("c:\\t.txt", "c:\\u.txt", true));
}

TEST_F(FilesTest, WildcardListing) {
    for (const char* n :
         {"lib/a.wav", "lib/B.WAV", "lib/c.mix", "lib/noext", "lib/k_kick.zul", "lib/Sub/x.wav"})
        root_.writeNative(n, "12345");
    // Both listings find the same names in the same order.
    auto names = [](std::string_view pattern) {
        std::vector<std::string> out, light;
        for (const auto& e : listFolder(pattern)) out.push_back(e.name);
        for (const auto& e : listFolder(pattern, ListDetail::NamesAndKinds)) light.push_back(e.name);
        EXPECT_EQ(light, out) << pattern;
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names("c:\\LIB\\*.wav"), (V{"a.wav", "B.WAV"}));
    EXPECT_EQ(names("c:\\lib\\*.*"), (V{"a.wav", "B.WAV", "c.mix", "k_kick.zul", "noext", "Sub"}));
    EXPECT_EQ(names("c:\\lib\\*"), names("c:\\lib\\*.*"));
    EXPECT_EQ(names("c:\\lib\\noext.*"), (V{"noext"}));
    EXPECT_EQ(names("c:\\lib\\*."), (V{"noext", "Sub"}));
    EXPECT_EQ(names("c:\\lib\\?.WAV"), (V{"a.wav", "B.WAV"}));
    EXPECT_EQ(names("c:\\lib\\K_*"), (V{"k_kick.zul"}));
    EXPECT_EQ(names("c:\\lib\\"), V{});
    EXPECT_EQ(names("c:\\missing\\*.*"), V{});
    auto all = listFolder("c:\\lib\\s*");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].attributes, uint32_t{kAttrDirectory});
    auto wav = listFolder("c:\\lib\\a.wav");
    ASSERT_EQ(wav.size(), 1u);
    EXPECT_EQ(wav[0].size, 5u);
    EXPECT_EQ(wav[0].attributes, uint32_t{kAttrNormal});
    EXPECT_EQ(wav[0].writeTime, fileWriteTime("c:\\lib\\a.wav"));

    EXPECT_TRUE(wildcardMatch("*a*b*", "xxAyyBzz"));
    EXPECT_FALSE(wildcardMatch("*a*b", "xxAyyBzz"));
    EXPECT_TRUE(wildcardMatch("\xDC*",
                              "\xFC"
                              "ber"));  // Latin-1 letters without regard to case
}

TEST_F(FilesTest, ListingSaysWhatEachEntryIs) {
    root_.writeNative("mixed/song.mix", "12345");
    root_.writeNative("mixed/.settings", "abc");
    root_.writeNative("mixed/.cache/x", "x");
    root_.writeNative("mixed/target.wav", "1234");
    std::filesystem::create_directories(root_.native("mixed/Folder"));
    const std::string m = root_.native("mixed") + "/";
    ASSERT_EQ(mkfifo((m + "pipe.wav").c_str(), 0600), 0);
    // A socket bound to a name in the folder, reached through an open folder descriptor so
    // that a long temporary path still fits the socket address.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    int folder = open(m.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/sock.wav", folder);
    EXPECT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(folder);
    ASSERT_EQ(symlink((m + "missing.wav").c_str(), (m + "dangling.wav").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (m + "device.wav").c_str()), 0);
    ASSERT_EQ(symlink((m + "target.wav").c_str(), (m + "link.wav").c_str()), 0);
    ASSERT_EQ(symlink((m + "Folder").c_str(), (m + "folderlink").c_str()), 0);

    struct Expect {
        EntryKind kind;
        uint32_t attributes;
        uint64_t size;
    };
    const std::map<std::string, Expect> expected = {
        {".cache", {EntryKind::Folder, kAttrDirectory | kAttrHidden, 0}},
        {".settings", {EntryKind::File, kAttrHidden, 3}},
        {"dangling.wav", {EntryKind::DanglingLink, kAttrSystem, 0}},
        {"device.wav", {EntryKind::Device, kAttrSystem, 0}},
        {"Folder", {EntryKind::Folder, kAttrDirectory, 0}},
        {"folderlink", {EntryKind::Folder, kAttrDirectory, 0}},  // one to a folder is that folder
        {"link.wav", {EntryKind::File, kAttrNormal, 4}},  // a link to a file is that file
        {"pipe.wav", {EntryKind::Pipe, kAttrSystem, 0}},
        {"sock.wav", {EntryKind::Socket, kAttrSystem, 0}},
        {"song.mix", {EntryKind::File, kAttrNormal, 5}},
        {"target.wav", {EntryKind::File, kAttrNormal, 4}},
    };
    std::map<std::string, Expect> found;
    for (const auto& e : listFolder("c:\\mixed\\*.*")) {
        found[e.name] = Expect{e.kind, e.attributes, e.size};
        EXPECT_EQ(e.isFile(), e.kind == EntryKind::File) << e.name;
    }
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [name, want] : expected) {
        auto it = found.find(name);
        ASSERT_NE(it, found.end()) << name;
        EXPECT_EQ(it->second.kind, want.kind) << name;
        EXPECT_EQ(it->second.attributes, want.attributes) << name;
        EXPECT_EQ(it->second.size, want.size) << name;
    }
    // Only the files are there for a caller that opens what it lists.
    std::vector<std::string> files;
    for (const auto& e : listFolder("c:\\mixed\\*.wav"))
        if (e.isFile()) files.push_back(e.name);
    EXPECT_EQ(files, (std::vector<std::string>{"link.wav", "target.wav"}));
    EXPECT_EQ(fileAttributes("c:\\mixed\\.settings"), uint32_t{kAttrHidden});
    EXPECT_EQ(fileAttributes("c:\\mixed\\pipe.wav"), uint32_t{kAttrSystem});

    // The listing without status details says the same of every entry, links and odd kinds
    // included; it leaves out sizes and times.
    const auto full = listFolder("c:\\mixed\\*");
    const auto light = listFolder("c:\\mixed\\*", ListDetail::NamesAndKinds);
    ASSERT_EQ(light.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(light[i].name, full[i].name);
        EXPECT_EQ(light[i].kind, full[i].kind) << full[i].name;
        EXPECT_EQ(light[i].attributes, full[i].attributes) << full[i].name;
        EXPECT_EQ(light[i].size, 0u);
        EXPECT_EQ(light[i].writeTime, 0u);
    }
    close(sock);
}

// An export's part file: beside the target, hidden, with the target's mode (or the user's
// default), replacing the target only when committed; removed, it leaves the old file.
TEST_F(FilesTest, PartFilesReplaceTheirTargetOnlyWhenCommitted) {
    root_.writeNative("out/Song.wav", "old export");
    chmod(root_.native("out/Song.wav").c_str(), 0640);
    const std::optional<std::string> part = createPartFile("c:\\out\\song.wav");
    ASSERT_TRUE(part);
    EXPECT_EQ(folderOf(*part), "c:\\out\\");
    EXPECT_EQ(fileNameOf(*part).front(), '.');
    EXPECT_FALSE(createPartFile("c:\\missing\\song.wav")) << "a part in a folder that does not exist";
    ASSERT_TRUE(writeFileAtomic(*part, "new export", 10));
    struct stat st {};
    ASSERT_EQ(stat(toNative(*part).value_or("").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(root_.readNative("out/Song.wav"), "old export");
    ASSERT_TRUE(commitPartFile(*part, "c:\\out\\song.wav"));
    EXPECT_EQ(root_.readNative("out/Song.wav"), "new export");
    EXPECT_EQ(nativeNames(root_.native("out")), std::vector<std::string>{"Song.wav"});

    // A new target gets the user's default mode under the umask.
    const mode_t before = umask(022);
    const std::optional<std::string> fresh = createPartFile("c:\\out\\fresh.wav");
    umask(before);
    ASSERT_TRUE(fresh);
    ASSERT_EQ(stat(toNative(*fresh).value_or("").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(deleteFile(*fresh));
    EXPECT_EQ(nativeNames(root_.native("out")), std::vector<std::string>{"Song.wav"});
}

// The names a part file can have, so that what a crash left can be told from the user's files.
TEST_F(FilesTest, APartFileNameIsToldFromOtherNames) {
    root_.writeNative("out/x", "");
    const std::optional<std::string> part = createPartFile("c:\\out\\" + std::string(300, 'n') + ".wav");
    ASSERT_TRUE(part);
    EXPECT_TRUE(isPartFileName(fileNameOf(*part))) << "even for a name cut to fit";
    EXPECT_TRUE(deleteFile(*part));
    const std::pair<const char*, bool> cases[] = {
        {".song.wav.0123456789ab.part", true},
        {".a.ffffffffffff.part", true},
        {"song.wav.0123456789ab.part", false},   // not hidden
        {"..0123456789ab.part", false},          // no target name
        {".song.wav.0123456789AB.part", false},  // upper-case digits: not ours
        {".song.wav.0123456789a.part", false},   // one digit short
        {".song.wav.0123456789abc.part", false},
        {".song.wav-0123456789ab.part", false},
        {".song.wav.0123456789ab.parts", false},
        {".song.wav.0123456789ab.PART", false},
        {".song.wav", false},
    };
    for (const auto& [name, ours] : cases) EXPECT_EQ(isPartFileName(name), ours) << name;
}

// An export starts writing its part file to the disk while it goes on writing; the part
// still replaces its target whole, byte for byte, and once committed there is no part left
// to start anything on.
TEST_F(FilesTest, APartFileWrittenBackWhileItGrowsCommitsWhole) {
    root_.writeNative("out/Song.wav", "old export");
    const std::optional<std::string> part = createPartFile("c:\\out\\song.wav");
    ASSERT_TRUE(part);
    const FileHandle h = fileOpen(*part, kWrite, kShareReadWrite, Disposition::OpenExisting);
    ASSERT_NE(h, 0);
    std::string written;
    for (int i = 0; i < 6; ++i) {
        const std::string block(size_t(200000 + i * 4097), char('a' + i));
        ASSERT_EQ(fileWrite(h, block.data(), block.size()), int64_t(block.size()));
        written += block;
        (void)startPartWriteBack(*part);
    }
    ASSERT_TRUE(fileClose(h));
    EXPECT_EQ(root_.readNative("out/Song.wav"), "old export");
    ASSERT_TRUE(commitPartFile(*part, "c:\\out\\song.wav"));
    EXPECT_TRUE(root_.readNative("out/Song.wav") == written);
    EXPECT_EQ(nativeNames(root_.native("out")), std::vector<std::string>{"Song.wav"});
    EXPECT_FALSE(startPartWriteBack(*part));
}

TEST_F(FilesTest, WriteFaultNamesAMissingFolderAndAReadOnlyFile) {
    root_.writeNative("keep/Locked.mix", "x");
    EXPECT_EQ(writeFaultOf("c:\\nowhere\\song.mix"), WriteFault::MissingFolder);
    EXPECT_EQ(writeFaultOf("c:\\keep\\free.mix"), WriteFault::None);
    ASSERT_TRUE(setFileAttributes("c:\\keep\\locked.mix", kAttrReadOnly));
    EXPECT_EQ(writeFaultOf("c:\\keep\\locked.mix"), WriteFault::ReadOnly);
    if (geteuid() != 0) {  // the superuser may write into any folder
        chmod(root_.native("keep").c_str(), 0555);
        EXPECT_EQ(writeFaultOf("c:\\keep\\free.mix"), WriteFault::NoPermission);
        chmod(root_.native("keep").c_str(), 0755);
    }
}

TEST_F(FilesTest, AtomicReplaceKeepsTheOldFileOnFailure) {
    root_.writeNative("save/Song.mix", "old song");
    // The writer fails halfway: the old file stays, the sibling is gone.
    bool called = false;
    EXPECT_FALSE(atomicReplace("c:\\SAVE\\song.mix", [&](FileHandle h) {
        called = true;
        fileWrite(h, "half", 4);
        return false;
    }));
    EXPECT_TRUE(called);
    EXPECT_EQ(root_.readNative("save/Song.mix"), "old song");
    EXPECT_EQ(nativeNames(root_.native("save")), std::vector<std::string>{"Song.mix"});

    // A successful replace writes through a sibling in the same folder, then renames it.
    std::string sibling;
    EXPECT_TRUE(atomicReplace("c:\\save\\song.mix", [&](FileHandle h) {
        sibling = fileNativePath(h);
        return fileWrite(h, "new song", 8) == 8;
    }));
    EXPECT_EQ(std::filesystem::path(sibling).parent_path(), root_.native("save"));
    EXPECT_EQ(root_.readNative("save/Song.mix"), "new song");
    EXPECT_EQ(nativeNames(root_.native("save")), std::vector<std::string>{"Song.mix"});

    // A save through a link replaces the file it names and keeps the link.
    std::filesystem::create_symlink(root_.native("save/Song.mix"), root_.native("save/Link.mix"));
    EXPECT_TRUE(writeFileAtomic("c:\\save\\link.mix", "via link", 8));
    EXPECT_TRUE(std::filesystem::is_symlink(root_.native("save/Link.mix")));
    EXPECT_EQ(root_.readNative("save/Song.mix"), "via link");
    std::filesystem::remove(root_.native("save/Link.mix"));

    // A long name still gets its sibling.
    const std::string longName(250, 'n');
    EXPECT_TRUE(writeFileAtomic("c:\\save\\" + longName, "l", 1));
    EXPECT_TRUE(root_.existsNative("save/" + longName));
    std::filesystem::remove(root_.native("save/" + longName));

    // New files keep the case given; a missing folder fails cleanly.
    EXPECT_TRUE(writeFileAtomic("c:\\save\\New.MIX", "n", 1));
    EXPECT_TRUE(root_.existsNative("save/New.MIX"));
    EXPECT_FALSE(writeFileAtomic("c:\\nofolder\\x.mix", "n", 1));
    EXPECT_EQ(readWholeFile("c:\\save\\new.mix"), (std::vector<uint8_t>{'n'}));
    EXPECT_FALSE(readWholeFile("c:\\save\\none.mix"));
}

// A save of the bytes a file already holds leaves it alone (same inode, same time, no
// sibling); any difference, even the last byte past the compare step or a length, replaces
// it through a sibling. A batch renames at once and syncs the folder once at its end. A work
// file's write keeps the same rules.
TEST_F(FilesTest, SavesOfUnchangedBytesLeaveTheFileAsItIs) {
    ASSERT_TRUE(createFolderTree("c:\\pads\\"));
    std::string base(70000, '\0');  // past the 64 KiB compare step
    for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>(i * 13 + 1);
    struct Case {
        const char* what;
        std::string bytes;
        bool replaced;
    };
    std::string lastByte = base, firstByte = base;
    lastByte.back() ^= 1;
    firstByte.front() ^= 1;
    const Case cases[] = {
        {"the same bytes", base, false},
        {"the last byte differs", lastByte, true},
        {"the first byte differs", firstByte, true},
        {"one byte shorter", base.substr(0, base.size() - 1), true},
        {"one byte longer", base + "x", true},
        {"empty", std::string(), true},
    };
    const std::string native = root_.native("pads/pad1.raw");
    // A save in a batch, and a work file's write (the same rules, nothing flushed).
    struct Writer {
        const char* what;
        std::function<bool(std::string_view, const std::string&)> write;
    };
    const Writer writers[] = {
        {"save in a batch",
         [&](std::string_view path, const std::string& bytes) {
             SaveBatch batch;
             const bool saved = writeFileAtomicIfChanged(path, bytes.data(), bytes.size(), &batch);
             // Renamed at once, before the batch's folder sync.
             EXPECT_EQ(root_.readNative("pads/pad1.raw"), bytes);
             return saved;
         }},
        {"work file",
         [](std::string_view path, const std::string& bytes) {
             return writeWorkFileAtomicIfChanged(path, bytes.data(), bytes.size());
         }},
    };
    for (const Writer& w : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.what) + ": " + c.what);
            ASSERT_TRUE(writeFileAtomic("c:\\pads\\pad1.raw", base.data(), base.size()));
            const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
            std::filesystem::last_write_time(native, old);
            struct stat before {};
            ASSERT_EQ(stat(native.c_str(), &before), 0);
            ASSERT_TRUE(w.write("c:\\PADS\\Pad1.raw", c.bytes));
            EXPECT_EQ(root_.readNative("pads/pad1.raw"), c.bytes);
            struct stat after {};
            ASSERT_EQ(stat(native.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
            EXPECT_EQ(std::filesystem::last_write_time(native) != old, c.replaced);
            EXPECT_EQ(nativeNames(root_.native("pads")), std::vector<std::string>{"pad1.raw"});
        }
    }
    // Without a batch, and for a file that does not exist yet.
    EXPECT_TRUE(writeFileAtomicIfChanged("c:\\pads\\new.raw", "ab", 2));
    EXPECT_EQ(root_.readNative("pads/new.raw"), "ab");
    EXPECT_TRUE(writeWorkFileAtomicIfChanged("c:\\pads\\work.raw", "ab", 2));
    EXPECT_EQ(root_.readNative("pads/work.raw"), "ab");
    // A save the share rules refuse stays refused, the same bytes or not.
    FileHandle reader = fileOpen("c:\\pads\\new.raw", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(reader, 0);
    EXPECT_FALSE(writeFileAtomicIfChanged("c:\\pads\\new.raw", "ab", 2));
    EXPECT_FALSE(writeFileAtomicIfChanged("c:\\pads\\new.raw", "cd", 2));
    EXPECT_FALSE(writeWorkFileAtomicIfChanged("c:\\pads\\new.raw", "ab", 2));
    EXPECT_FALSE(writeWorkFileAtomicIfChanged("c:\\pads\\new.raw", "cd", 2));
    fileClose(reader);
    EXPECT_EQ(root_.readNative("pads/new.raw"), "ab");
    EXPECT_FALSE(writeFileAtomicIfChanged("c:\\nofolder\\x.raw", "ab", 2));
    EXPECT_FALSE(writeWorkFileAtomicIfChanged("c:\\nofolder\\x.raw", "ab", 2));
}

// Whole reads of files below, at and above the read step's size.
TEST_F(FilesTest, WholeReadsReturnEveryByte) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{100000}}) {
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        ASSERT_TRUE(writeFileAtomic("c:\\whole.bin", bytes.data(), bytes.size()));
        const auto got = readWholeFile("c:\\whole.bin");
        ASSERT_TRUE(got) << n;
        EXPECT_EQ(std::string(got->begin(), got->end()), bytes) << n;
        const auto byNativePath = readNativeFile(root_.root() + "/whole.bin");
        ASSERT_TRUE(byNativePath) << n;
        EXPECT_EQ(*byNativePath, *got) << n;
    }
    EXPECT_FALSE(readNativeFile(root_.root() + "/none.bin"));
    EXPECT_FALSE(readNativeFile(root_.root())) << "a folder";
}

TEST_F(FilesTest, RenameAndCopy) {
    root_.writeNative("a.txt", "A");
    root_.writeNative("b.txt", "B");
    EXPECT_FALSE(renameFile("c:\\a.txt", "c:\\B.TXT"));
    EXPECT_TRUE(renameFile("c:\\a.txt", "c:\\A.TXT")) << "a change of case only";
    EXPECT_EQ(nativeNames(root_.root()), (std::vector<std::string>{"A.TXT", "b.txt"}));
    EXPECT_TRUE(renameFile("c:\\a.txt", "c:\\b.txt", true));
    EXPECT_EQ(root_.readNative("b.txt"), "A");
    EXPECT_FALSE(root_.existsNative("A.TXT"));
    EXPECT_FALSE(copyFile("c:\\b.txt", "c:\\B.txt")) << "a file onto itself";
    EXPECT_EQ(root_.readNative("b.txt"), "A");
    EXPECT_TRUE(createFolder("c:\\New"));
    EXPECT_FALSE(createFolder("c:\\new"));
    EXPECT_TRUE(folderExists("c:\\NEW\\"));
    EXPECT_FALSE(fileExists("c:\\new"));
    EXPECT_TRUE(removeFolder("c:\\new"));
    EXPECT_FALSE(folderExists("c:\\new"));
}

TEST_F(FilesTest, TempFilesAreExclusiveAndPrivate) {
    FileHandle h = 0;
    auto a = createTempFile("pad", "tmp", &h);
    auto b = createTempFile("pad", ".tmp");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(folderOf(*a), tempFolder());
    EXPECT_EQ(fileNameOf(*a).substr(0, 3), "pad");
    EXPECT_EQ(a->substr(a->size() - 4), ".tmp");
    ASSERT_NE(h, 0);
    EXPECT_EQ(fileWrite(h, "abc", 3), 3);
    fileClose(h);
    EXPECT_EQ(fileSizeOf(*a), 3u);
    struct stat st {};
    ASSERT_EQ(stat(toNative(*b)->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(createTempFile("..\\evil", "tmp"));
    EXPECT_FALSE(createTempFile("x", "a/b"));
}

TEST_F(FilesTest, MapCreateAtLengthWriteUnmapTruncate) {
    const size_t length = 3 * 4096 + 100;
    Mapping m = mapReadWrite("c:\\Out.wav", length, true);
    ASSERT_NE(m.id, 0);
    ASSERT_EQ(m.size, length);
    EXPECT_EQ(fileSizeOf("c:\\out.wav"), length);
    for (size_t i = 0; i < length; ++i) m.data[i] = static_cast<uint8_t>(i * 7);
    // While mapped the file cannot be deleted or cut under the mapping.
    EXPECT_FALSE(deleteFile("c:\\out.wav"));
    FileHandle h = fileOpen("c:\\out.wav", kRead, kShareReadWrite, Disposition::OpenExisting);
    EXPECT_NE(h, 0) << "readers that share writing may open it";
    fileClose(h);
    EXPECT_TRUE(unmap(m, 5000));
    EXPECT_EQ(m.id, 0);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_FALSE(unmap(m));

    auto bytes = readWholeFile("c:\\out.wav");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 5000u);
    for (size_t i = 0; i < bytes->size(); ++i) ASSERT_EQ((*bytes)[i], static_cast<uint8_t>(i * 7)) << i;

    // Read-only view of the whole file; an existing file is extended, never shortened.
    Mapping r = mapReadOnly("c:\\OUT.WAV");
    ASSERT_NE(r.id, 0);
    ASSERT_EQ(r.size, 5000u);
    EXPECT_EQ(r.data[4999], static_cast<uint8_t>(4999 * 7));
    EXPECT_FALSE(mapReadWrite("c:\\out.wav", 100, true).id) << "re-creating would cut the mapped file";
    h = fileOpen("c:\\out.wav", kReadWrite, kShareReadWrite, Disposition::OpenExisting);
    ASSERT_NE(h, 0);
    fileSeek(h, 10, SeekFrom::Begin);
    EXPECT_FALSE(fileSetEnd(h));
    fileClose(h);
    EXPECT_FALSE(unmap(r, 10)) << "a read-only mapping cannot truncate";
    EXPECT_EQ(fileSizeOf("c:\\out.wav"), 5000u);

    Mapping grow = mapReadWrite("c:\\out.wav", 6000, false);
    ASSERT_NE(grow.id, 0);
    EXPECT_EQ(grow.data[10], static_cast<uint8_t>(70));
    EXPECT_EQ(grow.data[5999], 0);
    EXPECT_TRUE(unmap(grow));
    EXPECT_EQ(fileSizeOf("c:\\out.wav"), 6000u);
    Mapping keep = mapReadWrite("c:\\out.wav", 100, false);
    ASSERT_NE(keep.id, 0);
    EXPECT_TRUE(unmap(keep));
    EXPECT_EQ(fileSizeOf("c:\\out.wav"), 6000u);
    EXPECT_TRUE(deleteFile("c:\\out.wav"));

    // A save renamed over a file that is mapped for reading succeeds; the mapping keeps the
    // old contents (a voice playing a pad file while the program renders it again).
    ASSERT_TRUE(writeFileAtomic("c:\\pad.raw", "old!", 4));
    Mapping playing = mapReadOnly("c:\\pad.raw");
    ASSERT_NE(playing.id, 0);
    EXPECT_TRUE(writeFileAtomic("c:\\pad.raw", "new contents", 12));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(playing.data), playing.size), "old!");
    auto now = readWholeFile("c:\\pad.raw");
    ASSERT_TRUE(now);
    EXPECT_EQ(std::string(now->begin(), now->end()), "new contents");
    EXPECT_TRUE(unmap(playing));

    root_.writeNative("empty.bin", "");
    EXPECT_EQ(mapReadOnly("c:\\empty.bin").id, 0);
    EXPECT_EQ(mapReadOnly("c:\\missing.bin").id, 0);
    EXPECT_EQ(mapReadWrite("c:\\missing.bin", 10, false).id, 0);
    EXPECT_EQ(mapReadWrite("c:\\x.bin", 0, true).id, 0);
}

// What a fresh read of the folder answers for `name`: the exact spelling when present, else
// the smallest name equal to it without regard to case, else the name as given.
std::string freshLookup(const std::string& folder, const std::string& name) {
    std::vector<std::string> names = nativeNames(folder);
    if (std::find(names.begin(), names.end(), name) != names.end()) return folder + "/" + name;
    for (const auto& n : names)  // sorted: the first match is the smallest
        if (namesEqualNoCase(n, name)) return folder + "/" + n;
    return folder + "/" + name;
}

std::string caseChanged(std::string s, bool upper) {
    for (char& c : s) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                  : std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The program's own renames, deletes and creates change the cached folder listings in place:
// afterwards every spelling of every name involved resolves as a fresh folder read would,
// and a folder the change did not touch is not read again. With and without folder watches.
TEST_F(FilesTest, OwnChangesKeepTheLookupTablesExact) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // native names in dir/ (and dir2/ with a "2:" prefix)
        std::function<bool()> change;
        std::vector<std::string> alsoAsk;  // names that only the change brings
    };
    const auto h = [](const char* p) { return std::string(p); };  // against the case's folder
    const Case cases[] = {
        {"rename to a new name", {"a.txt", "Other.wav"}, [&] { return renameFile(h("DIR\\A.TXT"), h("dir\\b.txt")); }, {"b.txt"}},
        {"case-only rename", {"Song.mix"}, [&] { return renameFile(h("dir\\song.mix"), h("dir\\SONG.MIX")); }, {"SONG.MIX"}},
        {"rename over another file", {"x.txt", "Y.txt"}, [&] { return renameFile(h("dir\\X.TXT"), h("dir\\y.txt"), true); }, {}},
        {"rename into another folder", {"a.txt", "2:b.txt"}, [&] { return renameFile(h("dir\\A.txt"), h("dir2\\New.txt")); }, {"New.txt"}},
        {"rename onto another link of the same file", {"a.txt", "link:b.txt"}, [&] { return renameFile(h("dir\\a.txt"), h("dir\\b.txt"), true); }, {}},
        {"rename onto another link's other-case name", {"a.txt", "link:b.txt"}, [&] { return renameFile(h("dir\\a.txt"), h("dir\\B.TXT"), true); }, {"B.TXT"}},
        {"delete", {"a.txt", "b.txt"}, [&] { return deleteFile(h("dir\\A.TXT")); }, {}},
        {"delete one of two names alike but for case", {"Name.txt", "name.txt"}, [&] { return deleteFile(h("dir\\name.txt")); }, {}},
        {"create by opening", {"a.txt"}, [&] {
             const FileHandle f = fileOpen(h("dir\\New.Wav"), kWrite, kShareNone, Disposition::CreateNew);
             return f != 0 && fileClose(f);
         }, {"New.Wav"}},
        {"create a folder, then remove another", {"Old"}, [&] { return createFolder(h("dir\\Sub")) && removeFolder(h("dir\\OLD")); }, {"Sub"}},
        {"atomic save of a new file", {"a.txt"}, [&] { return writeFileAtomic(h("dir\\Saved.mix"), "x", 1); }, {"Saved.mix"}},
        {"atomic save over a file", {"Saved.mix"}, [&] { return writeFileAtomic(h("dir\\SAVED.MIX"), "x", 1); }, {}},
    };
    int n = 0;
    for (const bool watches : {true, false}) {
        SCOPED_TRACE(watches ? "folders watched" : "no folder watches");
        allowFolderWatches(watches);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string top = "case" + std::to_string(n++);
            std::filesystem::create_directories(root_.native(top + "/dir"));
            std::filesystem::create_directories(root_.native(top + "/dir2"));
            std::set<std::string> names(c.alsoAsk.begin(), c.alsoAsk.end());
            for (std::string name : c.before) {
                std::string folder = "dir";
                if (name.rfind("2:", 0) == 0) folder = "dir2", name = name.substr(2);
                if (name.rfind("link:", 0) == 0) {
                    name = name.substr(5);
                    std::filesystem::create_hard_link(root_.native(top + "/dir/" + c.before[0]), root_.native(top + "/dir/" + name));
                } else if (name == "Old") {
                    std::filesystem::create_directory(root_.native(top + "/dir/Old"));
                } else {
                    root_.writeNative(top + "/" + folder + "/" + name, name);
                }
                names.insert(name);
            }
            const std::string topWin = "c:\\" + top;
            setCurrentFolder(topWin);
            // Both folders quiet (changed long ago), their tables read by a lookup that misses.
            for (const char* f : {"dir", "dir2"}) {
                const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, root_.native(top + "/" + f).c_str(), old, 0), 0);
                (void)toNative(topWin + "\\" + f + "\\NO SUCH NAME");
            }
            ASSERT_TRUE(c.change());
            for (const char* f : {"dir", "dir2"}) {
                const std::string folder = root_.native(top + "/" + f);
                {
                    struct stat st {};
                    ASSERT_EQ(stat(folder.c_str(), &st), 0);
                    const bool changed = st.st_mtim.tv_sec != 1000000000;
                    const FileCallCounter counter;
                    (void)toNative(topWin + "\\" + f + "\\NO SUCH NAME");
                    // The whole path as spelled, the two folders by their exact spelling (the
                    // second's status is the one its table is checked against); on top, only in a
                    // folder we just changed, a folder read or the folder's watch queue (a change
                    // by anyone else in the tick of ours would not move the folder's time).
                    EXPECT_EQ(counter.tally().lookups, changed ? 4u : 3u) << f;
                }
                for (const auto& name : names)
                    for (const std::string& spelling : {name, caseChanged(name, false), caseChanged(name, true)})
                        EXPECT_EQ(toNative(topWin + "\\" + f + "\\" + spelling), freshLookup(folder, spelling))
                            << f << "\\" << spelling;
            }
        }
    }
    allowFolderWatches(true);
    setCurrentFolder("c:\\");
}

// Our own changes keep a folder's lookup table, and every change made behind its back with
// plain system calls is still seen, whether it lands in a later tick of the folder's clock or
// in the very tick of our own change (then the folder's time alone cannot tell). Both for a
// table that was trusted (the folder quiet when it was read) and one read just after a change,
// and both with the folder watched and without a watch.
TEST_F(FilesTest, LookupsAfterOwnChangesSeeChangesBehindTheCache) {
    struct Step {
        const char* what;
        std::function<bool(const std::string& native)> change;  // the folder's native path
        bool own;
        std::vector<std::string> ask;  // spellings to translate afterwards
    };
    const Step steps[] = {
        {"own rename onto an existing name", [](const std::string&) { return renameFile("c:\\dir\\WORK.TMP", "c:\\dir\\backup.tmp", true); },
         true, {"work.tmp", "WORK.TMP", "BACKUP.TMP", "backup.tmp"}},
        {"file created behind it", [](const std::string& d) {
             const int fd = ::open((d + "/Foreign.Tmp").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
             return fd >= 0 && ::close(fd) == 0;
         }, false, {"FOREIGN.TMP", "foreign.tmp"}},
        {"own delete", [](const std::string&) { return deleteFile("c:\\dir\\BACKUP.tmp"); }, true, {"BACKUP.TMP", "Backup.tmp"}},
        {"renamed behind it", [](const std::string& d) { return ::rename((d + "/Foreign.Tmp").c_str(), (d + "/Moved.Tmp").c_str()) == 0; },
         false, {"FOREIGN.TMP", "MOVED.TMP"}},
        {"own rename to a new name", [](const std::string&) { return renameFile("c:\\dir\\moved.tmp", "c:\\dir\\Work.tmp"); },
         true, {"MOVED.TMP", "WORK.TMP"}},
        {"deleted behind it", [](const std::string& d) { return ::unlink((d + "/Work.tmp").c_str()) == 0; }, false, {"WORK.TMP"}},
    };
    for (const bool watches : {true, false}) {
        allowFolderWatches(watches);
        for (const bool quietAtFirst : {true, false}) {
            for (const bool sameTick : {false, true}) {
                SCOPED_TRACE(std::string(watches ? "watched, " : "no watch, ") + (quietAtFirst ? "quiet folder" : "busy folder") +
                             (sameTick ? ", same tick" : ", later tick"));
                std::filesystem::remove_all(root_.native("dir"));
                root_.writeNative("dir/Work.tmp", "work");
                root_.writeNative("dir/Backup.tmp", "backup");
                const std::string dir = root_.native("dir");
                if (quietAtFirst) {
                    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
                    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), old, 0), 0);
                }
                (void)toNative("c:\\dir\\NO SUCH NAME");  // the table is read
                timespec ownTime{};
                for (const auto& step : steps) {
                    SCOPED_TRACE(step.what);
                    ASSERT_TRUE(step.change(dir));
                    struct stat st {};
                    ASSERT_EQ(stat(dir.c_str(), &st), 0);
                    if (step.own) {
                        ownTime = st.st_mtim;
                    } else {
                        // The folder's clock as it would read in the tick of our last change, or later.
                        timespec t = ownTime;
                        if (!sameTick) t.tv_sec += 1;
                        const timespec times[2] = {t, t};
                        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
                    }
                    for (const auto& name : step.ask)
                        EXPECT_EQ(toNative("c:\\dir\\" + name), freshLookup(dir, name)) << name;
                }
            }
        }
    }
    allowFolderWatches(true);
}

// The work-file rotation in a watched folder: a name missing from the folder's listing (never
// there, or just moved away by us) costs the folder's status and its watch queue, nothing more.
TEST_F(FilesTest, AWatchedFolderAnswersNamesItDoesNotHoldFromItsListing) {
    root_.writeNative("temp/Work.tmp", "work");
    root_.writeNative("temp/Backup.tmp", "backup");
    root_.writeNative("temp/New.tmp", "new");
    ASSERT_FALSE(fileExists("c:\\temp\\none"));  // the listing is read and watched
    struct Step {
        const char* what;
        std::function<bool()> call;
        bool result;
        uint32_t lookups;
    };
    // The folder has just changed, so every step takes the watch queue.
    const Step steps[] = {
        {"a stale new copy that is not there", [] { return fileExists("c:\\temp\\stale.tmp"); }, false, 2},
        {"the work file becomes the backup", [] { return renameFile("c:\\temp\\Work.tmp", "c:\\temp\\Backup.tmp", true); }, true, 2},
        {"the work file just moved away", [] { return fileExists("c:\\temp\\WORK.TMP"); }, false, 2},
        {"the new copy becomes the work file", [] { return renameFile("c:\\temp\\New.tmp", "c:\\temp\\Work.tmp", true); }, true, 3},
        {"the new copy just moved away, in another case", [] { return fileExists("c:\\temp\\new.TMP"); }, false, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const FileCallCounter counter;
        EXPECT_EQ(step.call(), step.result);
        EXPECT_EQ(counter.tally().lookups, step.lookups);
    }
    EXPECT_EQ(nativeNames(root_.native("temp")), (std::vector<std::string>{"Backup.tmp", "Work.tmp"}));
    EXPECT_EQ(root_.readNative("temp/Work.tmp"), "new");
    EXPECT_EQ(root_.readNative("temp/Backup.tmp"), "work");
}

// More changes than the kernel queues for the watches: the queue says it overflowed, and every
// watched listing is read again, so the changes after the overflow are not lost.
TEST_F(FilesTest, AWatchQueueThatOverflowedLosesNoChange) {
    long queued = 0;
    if (FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(f, "%ld", &queued) != 1) queued = 0;
        std::fclose(f);
    }
    if (queued <= 0 || queued > 100000) GTEST_SKIP() << "watch queue limit unknown or too large to fill: " << queued;
    root_.writeNative("dir/Gone.tmp", "x");
    ASSERT_FALSE(fileExists("c:\\dir\\none"));  // the listing is read and watched
    const std::string dir = root_.native("dir");
    for (long i = 0; i < queued + 16; ++i) {
        const int fd = ::open((dir + "/f" + std::to_string(i)).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(::unlink((dir + "/Gone.tmp").c_str()), 0);
    root_.writeNative("dir/Late.Tmp", "late");
    EXPECT_TRUE(fileExists("c:\\dir\\LATE.TMP"));
    EXPECT_EQ(toNative("c:\\dir\\late.tmp"), dir + "/Late.Tmp");
    EXPECT_FALSE(fileExists("c:\\dir\\gone.tmp"));
    EXPECT_TRUE(renameFile("c:\\dir\\f0", "c:\\dir\\LATE.tmp", true));
    EXPECT_EQ(root_.readNative("dir/Late.Tmp"), "");
    EXPECT_FALSE(root_.existsNative("dir/LATE.tmp"));
}

}  // namespace
}  // namespace yx::sys
