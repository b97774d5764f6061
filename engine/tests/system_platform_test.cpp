// The engine's platform bundle on the real system layer: the view of a sample file that the
// stream refill serves WAV data from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform_bundle.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::engine {
namespace {

class SystemPlatformFiles : public sys::testing::TestRootFixture {};

// The view holds the bytes a positional read of the open file gives, found by the same
// case-insensitive path, and stays readable after the handle is closed.
TEST_F(SystemPlatformFiles, AViewHoldsWhatAReadGivesAndOutlivesTheHandle) {
    std::string bytes(300001, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
    root_.writeNative("Samples/Long.wav", bytes);
    EnginePlatform& platform = systemPlatform();
    uint64_t size = 0;
    const int32_t h = platform.openRead("c:\\samples\\LONG.WAV", &size);
    ASSERT_NE(h, 0);
    const EnginePlatform::FileView view = platform.viewFile("C:\\Samples\\long.wav");
    ASSERT_EQ(view.bytes.size(), size);
    std::vector<uint8_t> read(static_cast<size_t>(size));
    ASSERT_EQ(platform.readAt(h, 0, read.data(), read.size()), int64_t(size));
    platform.closeRead(h);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), view.bytes.begin(), view.bytes.end()));
}

TEST_F(SystemPlatformFiles, NoViewOfAMissingOrEmptyFile) {
    root_.writeNative("empty.wav", "");
    EXPECT_TRUE(systemPlatform().viewFile("c:\\missing.wav").bytes.empty());
    EXPECT_TRUE(systemPlatform().viewFile("c:\\empty.wav").bytes.empty());
    EXPECT_TRUE(systemPlatform().viewFile("c:\\").bytes.empty());
}

}  // namespace
}  // namespace yx::engine
