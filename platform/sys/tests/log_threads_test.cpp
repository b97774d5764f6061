// A sound thread's debug line never waits for the log file: the log is a pipe nobody reads
// yet, so any write of it blocks in its open, and the sound thread goes on all the same; its
// lines reach the log, in order, once a reader comes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/sys/log.h"
#include "platform/sys/sync.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using yx::testing::eventually;

TEST(SoundPathLog, ASoundThreadsLinesDoNotWaitForTheLogFile) {
    testing::ScopedTestRoot root;
    const std::string pipe = logFolder() + "/" + kDebugLogName;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    setDebugLog(true);
    std::atomic<bool> logged{false};
    Thread sound;
    ASSERT_TRUE(sound.start(
        [&] {
            for (int i = 0; i < 3; ++i) debugLog("sound line " + std::to_string(i));
            logged.store(true);
        },
        ThreadPriority::AboveNormal, "sound"));
    const bool wentAhead = eventually([&] { return logged.load(); });

    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string text;
    EXPECT_TRUE(eventually([&] {
        char buffer[256];
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, size_t(n));
        return text.find("sound line 2") != std::string::npos;
    }));
    EXPECT_TRUE(sound.join());
    close(reader);
    setDebugLog(false);
    EXPECT_TRUE(wentAhead) << "the sound thread waited for the log file";
    EXPECT_EQ(text, "sound line 0\r\nsound line 1\r\nsound line 2\r\n");
}

}  // namespace
}  // namespace yx::sys
