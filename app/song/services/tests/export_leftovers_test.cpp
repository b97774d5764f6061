// What a crashed export leaves is removed at the next start: its part files in the folders
// exports wrote into and its sound in the private temp folder, written before the start; a
// file of any other name, a part file in a folder no export used, and anything written
// since the start stay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/song/services/export_leftovers.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::song {
namespace {

constexpr uint64_t kHour = 36000000000ull;  // in FILETIME units

class ExportLeftovers : public sys::testing::TestRootFixture {
  protected:
    // A file at the Windows path, last written an hour before `at` (or after it).
    void plant(const std::string& path, uint64_t at, bool before = true) {
        root_.writeNative(relative(path), "sound");
        ASSERT_TRUE(sys::setFileWriteTime(path, before ? at - kHour : at + kHour)) << path;
    }
    static std::string relative(std::string path) {
        path = path.substr(3);
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    bool there(const std::string& path) const { return root_.existsNative(relative(path)); }
};

TEST_F(ExportLeftovers, OnlyOurOldPartFilesAndExportSoundsGo) {
    const uint64_t start = fileTimeNow();
    // An export into c:\exports\ noted its folder and left a part file and its sound.
    root_.writeNative("exports/song.wav", "the older export");
    noteExportFolder("c:\\exports");
    const std::optional<std::string> part = sys::createPartFile("c:\\exports\\song.wav");
    const std::optional<std::string> sound = createExportSound();
    ASSERT_TRUE(part && sound);
    ASSERT_TRUE(sys::setFileWriteTime(*part, start - kHour));
    ASSERT_TRUE(sys::setFileWriteTime(*sound, start - kHour));
    const std::string temp = sys::tempFolder();
    const std::vector<std::pair<std::string, bool>> kept = {
        {"c:\\exports\\song.wav", true},                          // the user's file
        {"c:\\exports\\.song.wav.part", true},                    // not our pattern
        {"c:\\exports\\notes.0123456789ab.part", true},           // not hidden
        {"c:\\exports\\.video.avi.0123456789ab.part", false},     // our pattern, but written since the start
        {"c:\\elsewhere\\.song.wav.0123456789ab.part", true},     // a folder no export wrote into
        {temp + "export.wav", true},
        {temp + "exportzzzzzzzz.wav", true},
        {temp + "export0123abcd.wav.bak", true},
        {temp + "undo0001.mix", true},
    };
    for (const auto& [path, old] : kept)
        if (path != "c:\\exports\\song.wav") plant(path, start, old);

    const std::vector<std::string> removed = removeExportLeftovers(start);
    EXPECT_FALSE(there(*part));
    EXPECT_FALSE(there(*sound));
    EXPECT_EQ(removed.size(), 2u);
    for (const auto& [path, old] : kept) EXPECT_TRUE(there(path)) << path;
    EXPECT_EQ(root_.readNative("exports/song.wav"), "the older export");

    // The folder stays noted for the next crash; a folder that is gone is dropped.
    const std::optional<std::string> again = sys::createPartFile("c:\\exports\\song.wav");
    ASSERT_TRUE(again);
    ASSERT_TRUE(sys::setFileWriteTime(*again, start - kHour));
    noteExportFolder("c:\\gone");
    EXPECT_EQ(removeExportLeftovers(start), std::vector<std::string>{*again});
}

// A run killed while its export writes: the export before it stays whole, and the next start
// removes the part file the killed run was writing.
TEST_F(ExportLeftovers, AnExportKilledWhileItWritesLeavesTheOldOneAndItsPartGoesAtTheNextStart) {
    namespace fs = std::filesystem;
    root_.writeNative("exports/song.wav", "the older export");
    noteExportFolder("c:\\exports");
    const std::optional<std::string> part = sys::createPartFile("c:\\exports\\song.wav");
    ASSERT_TRUE(part);
    const std::string native = *sys::toNative(*part);
    constexpr uintmax_t kWritten = 1u << 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The export's writer, in a process of its own: block after block into the part file,
        // then it waits, unfinished, until it is killed.
        static char block[1 << 16];
        const int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (uintmax_t n = 0; fd >= 0 && n < 4 * kWritten; n += sizeof block)
            if (write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block)) break;
        for (;;) pause();
    }
    EXPECT_TRUE(yx::testing::eventually([&] {
        std::error_code ec;
        const uintmax_t size = fs::file_size(native, ec);
        return !ec && size >= kWritten;
    }));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(root_.readNative("exports/song.wav"), "the older export");
    ASSERT_TRUE(fs::exists(native));

    // The next start.
    EXPECT_EQ(removeExportLeftovers(fileTimeNow()), std::vector<std::string>{*part});
    EXPECT_FALSE(fs::exists(native));
    EXPECT_EQ(root_.readNative("exports/song.wav"), "the older export");
}

}  // namespace
}  // namespace yx::song
