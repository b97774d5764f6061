// The debug log's marker switch and the fixed-name logs.
#include "platform/sys/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

// The debug log switch is shared by all tests, so it is turned off before and after each one to
// keep a test that enables it from affecting the next.
class Logs : public testing::TestRootFixture {
  protected:
    void SetUp() override { setDebugLog(false); }
    void TearDown() override { setDebugLog(false); }
};

// enableDebugLogIfMarker looks for YXLOG in the given folder, with or without a trailing backslash
// and in any case. Finding it turns the log on, and each line then goes to log/vdebug.txt followed
// by CR LF.
TEST_F(Logs, DebugLogFollowsTheMarkerFile) {
    debugLog("before the switch");
    EXPECT_FALSE(root_.existsNative("log/vdebug.txt"));

    EXPECT_FALSE(enableDebugLogIfMarker("c:\\Yaxo\\Yaxo\\")) << "no marker, stays off";
    root_.writeNative("Yaxo/Yaxo/YXLOG", "");
    EXPECT_TRUE(enableDebugLogIfMarker("c:\\yaxo\\yaxo")) << "marker found case-insensitively";
    debugLog("Programmstart");
    debugLog("Leaving Class_Initialize");
    EXPECT_EQ(root_.readNative("log/vdebug.txt"), "Programmstart\r\nLeaving Class_Initialize\r\n");
    EXPECT_FALSE(root_.existsNative("vdebug.txt")) << "nothing at the drive root";

    // This returns true because the log is already on, though this folder has no marker; only
    // setDebugLog(false) turns the log off.
    EXPECT_TRUE(enableDebugLogIfMarker("c:\\elsewhere\\")) << "an absent marker leaves the log on";
    setDebugLog(false);
    debugLog("after the switch");
    EXPECT_EQ(root_.readNative("log/vdebug.txt"), "Programmstart\r\nLeaving Class_Initialize\r\n");
}

// Fixed logs take the bytes unchanged and add CR LF, and truncateFixedLog empties an existing log
// before the next append.
TEST_F(Logs, FixedLogsAppendTruncateAndStayInTheLogFolder) {
    appendFixedLog("memo.txt", "start ML:42 TP:1");
    appendFixedLog("memo.txt", "\xB0 bytes as given");
    EXPECT_EQ(root_.readNative("log/memo.txt"), "start ML:42 TP:1\r\n\xB0 bytes as given\r\n");

    appendFixedLog("cpu.log", "old run");
    EXPECT_TRUE(truncateFixedLog("cpu.log"));
    appendFixedLog("cpu.log", "CPU Flags ( 1.0 )");
    EXPECT_EQ(root_.readNative("log/cpu.log"), "CPU Flags ( 1.0 )\r\n");
    EXPECT_EQ(logFolder(), root_.native("log"));

    // Each of these names would leave the log folder or names no file. Appending to one is dropped
    // without a result, and truncating one gives false.
    for (const char* bad : {"../escape.txt", "sub/x.txt", "c:\\x.txt", "..", ""}) {
        appendFixedLog(bad, "refused");
        EXPECT_FALSE(truncateFixedLog(bad)) << bad;
    }
    EXPECT_FALSE(root_.existsNative("escape.txt"));
    EXPECT_FALSE(root_.existsNative("log/sub"));
}

// Each line is 50 copies of one thread's letter plus CR LF, 52 bytes. Four threads of 200 lines
// must give 41600 bytes, and every 52-byte slice must be one whole line of one letter.
TEST_F(Logs, LinesOfManyThreadsNeverInterleave) {
    setDebugLog(true);
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string line(50, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) debugLog(line);
        });
    for (auto& th : threads) th.join();
    const std::string text = root_.readNative("log/vdebug.txt");
    ASSERT_EQ(text.size(), static_cast<size_t>(kThreads * kLines * 52));
    for (size_t pos = 0; pos < text.size(); pos += 52) {
        const std::string line = text.substr(pos, 52);
        std::string expected(50, line[0]);
        expected += "\r\n";
        ASSERT_EQ(line, expected) << "at " << pos;
    }
}

}  // namespace
}  // namespace yx::sys
