// The two whole-file replaces, a save and a work-file save, held to the same rules: a reader
// sees the old file or the new one whole, never a part; a failed write keeps the old file and
// leaves no sibling; what one refuses the other refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using Replace = bool (*)(std::string_view, const std::function<bool(FileHandle)>&);

struct SaveKind {
    const char* name;
    Replace replace;
    bool (*writeWhole)(std::string_view, const void*, size_t);
};

const SaveKind kSaveKinds[] = {
    {"Save", &atomicReplace, &writeFileAtomic},
    {"WorkFileSave", &replaceWorkFile, &writeWorkFileAtomic},
};

void PrintTo(const SaveKind& kind, std::ostream* os) { *os << kind.name; }

// Which of the two contents a file holds, short enough for a failure message.
std::string contentOf(const std::string& bytes, const std::string& oldBytes, const std::string& newBytes) {
    if (bytes == oldBytes) return "old";
    if (bytes == newBytes) return "new";
    return std::to_string(bytes.size()) + " other bytes";
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
}

class WholeFileReplace : public testing::TestRootFixture, public ::testing::WithParamInterface<SaveKind> {};

// The target is looked at from outside in the middle of the write (the sibling half
// written), at a failed end and after a good one.
TEST_P(WholeFileReplace, AReaderSeesTheOldFileOrTheNewOneWhole) {
    const SaveKind kind = GetParam();
    const std::string oldBytes(3000, 'o');
    const std::string newBytes(5000, 'n');
    root_.writeNative("Work/savetemp.wav", oldBytes);
    const std::string target = "c:\\work\\SAVETEMP.WAV";

    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "write completes" : "write interrupted halfway");
        std::string seenMidway;
        const bool saved = kind.replace(target, [&](FileHandle h) {
            if (fileWrite(h, newBytes.data(), newBytes.size() / 2) != int64_t(newBytes.size() / 2)) return false;
            seenMidway = root_.readNative("Work/savetemp.wav");
            if (!finish) return false;
            const size_t rest = newBytes.size() - newBytes.size() / 2;
            return fileWrite(h, newBytes.data() + newBytes.size() / 2, rest) == int64_t(rest);
        });
        EXPECT_EQ(saved, finish);
        EXPECT_EQ(contentOf(seenMidway, oldBytes, newBytes), "old");
        EXPECT_EQ(contentOf(root_.readNative("Work/savetemp.wav"), oldBytes, newBytes), finish ? "new" : "old");
        EXPECT_EQ(entriesOf(root_.native("Work")), std::vector<std::string>{"savetemp.wav"}) << "no sibling left";
    }

    // The replace keeps the file's permissions and renames over it: a handle opened on the
    // old file goes on reading the old bytes.
    ASSERT_EQ(chmod(root_.native("Work/savetemp.wav").c_str(), 0640), 0);
    const FileHandle reader = fileOpen(target, kRead, kShareReadWrite | kShareDelete, Disposition::OpenExisting);
    ASSERT_NE(reader, 0);
    EXPECT_TRUE(kind.writeWhole(target, "short", 5));
    std::string held(newBytes.size(), '\0');
    EXPECT_EQ(fileReadAt(reader, 0, held.data(), held.size()), int64_t(newBytes.size()));
    EXPECT_EQ(contentOf(held, oldBytes, newBytes), "new");
    fileClose(reader);
    EXPECT_EQ(root_.readNative("Work/savetemp.wav"), "short");
    struct stat st {};
    ASSERT_EQ(stat(root_.native("Work/savetemp.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_P(WholeFileReplace, RefusesWhatTheShareRulesAndTheFolderRefuse) {
    const SaveKind kind = GetParam();
    root_.writeNative("Work/held.wav", "kept");
    root_.writeNative("Work/readonly.wav", "kept");
    ASSERT_TRUE(setFileAttributes("c:\\work\\readonly.wav", kAttrReadOnly));
    ASSERT_TRUE(createFolder("c:\\work\\folder.wav"));
    const FileHandle holder = fileOpen("c:\\work\\held.wav", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(holder, 0);

    struct Case {
        const char* what;
        std::string path;
    };
    const Case refused[] = {
        {"held by a handle without write sharing", "c:\\work\\held.wav"},
        {"read-only", "c:\\work\\readonly.wav"},
        {"a folder", "c:\\work\\folder.wav"},
        {"a missing folder", "c:\\nofolder\\x.wav"},
        {"an empty path", ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        bool called = false;
        EXPECT_FALSE(kind.replace(c.path, [&](FileHandle h) {
            called = true;
            return fileWrite(h, "new", 3) == 3;
        }));
        EXPECT_FALSE(called) << "refused before anything is written";
    }
    EXPECT_FALSE(kind.replace("c:\\work\\new.wav", nullptr));
    fileClose(holder);
    EXPECT_EQ(root_.readNative("Work/held.wav"), "kept");
    EXPECT_EQ(root_.readNative("Work/readonly.wav"), "kept");
    EXPECT_FALSE(root_.existsNative("Work/new.wav"));
    EXPECT_EQ(entriesOf(root_.native("Work")).size(), 3u) << "no sibling left";

    // Once the holder is gone the same replace goes through; a link is saved through.
    EXPECT_TRUE(kind.writeWhole("c:\\work\\held.wav", "new", 3));
    std::filesystem::create_symlink(root_.native("Work/held.wav"), root_.native("Work/link.wav"));
    EXPECT_TRUE(kind.writeWhole("c:\\work\\LINK.wav", "via link", 8));
    EXPECT_TRUE(std::filesystem::is_symlink(root_.native("Work/link.wav")));
    EXPECT_EQ(root_.readNative("Work/held.wav"), "via link");
}

INSTANTIATE_TEST_SUITE_P(BothSaves, WholeFileReplace, ::testing::ValuesIn(kSaveKinds),
                         [](const ::testing::TestParamInfo<SaveKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yx::sys
