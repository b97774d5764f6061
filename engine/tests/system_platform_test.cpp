// The engine's platform bundle on the real system layer: the view of a sample file that the
// stream refill serves WAV data from, and sample names that lead out of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform_bundle.h"
#include "engine/sample_reads.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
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

// The sample library is the folder "q:" maps to; the user's own file lies outside it. Sample
// names come from mixes a user may have copied in, so a name leading out of the library reads
// as a missing sample, and the debug log says once which file was refused.
class SamplesBeneathTheLibrary : public SystemPlatformFiles {
  protected:
    static constexpr char kLibraryLetter = 'q';
    void SetUp() override {
        root_.writeNative("home/private.wav", "RIFF the user's own recording");
        root_.writeNative("lib/ZUL/rilo30.wav", "RIFF the library's sample");
        ASSERT_TRUE(sys::mapDrive(kLibraryLetter, root_.native("lib")));
        sys::setDebugLog(true);
    }
    void TearDown() override {
        sys::setDebugLog(false);
        sys::unmapDrive(kLibraryLetter);
    }
    // Every read the engine makes of a sample: the bytes each gives, empty when it gives none.
    static std::vector<std::string> engineReads(const std::string& path) {
        EnginePlatform& platform = systemPlatform();
        std::vector<std::string> out;
        uint64_t size = 0;
        const int32_t h = platform.openRead(path, &size);
        std::string streamed(size_t(h != 0 ? size : 0), '\0');
        if (h != 0 && platform.readAt(h, 0, streamed.data(), streamed.size()) != int64_t(size)) streamed.clear();
        if (h != 0) platform.closeRead(h);
        out.push_back(streamed);
        const EnginePlatform::FileView view = platform.viewFile(path);
        out.emplace_back(view.bytes.begin(), view.bytes.end());
        const auto head = platform.readFileHead(path, 1 << 20, &size);
        out.push_back(head ? std::string(head->begin(), head->end()) : std::string());
        return out;
    }
    static size_t timesLogged(const std::string& log, const std::string& path) {
        size_t n = 0;
        for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++n;
        return n;
    }
};

TEST_F(SamplesBeneathTheLibrary, NamesLeadingOutReadAsMissingAndAreToldOnce) {
    namespace fs = std::filesystem;
    fs::create_symlink("../../home/private.wav", root_.native("lib/ZUL/linked.wav"));
    fs::create_directory_symlink("../../home", root_.native("lib/ZUL/Imported"));
    fs::create_symlink("rilo30.wav", root_.native("lib/ZUL/rilo40.wav"));
    while (!takeRefusedFile().empty()) {
    }  // what reads before this test refused
    const struct {
        const char* what;
        const char* path;
        bool reads;  // the library's sample; otherwise nothing
        bool told;   // named in the log as refused
    } cases[] = {
        {"a sample that is a link to a file outside", "q:\\zul\\LINKED.wav", false, true},
        {"a sample in a linked folder leading out", "q:\\ZUL\\imported\\private.wav", false, true},
        {"\"..\" out of the library", "q:\\zul\\..\\..\\home\\private.wav", false, false},
        {"a link inside the library", "q:\\zul\\RILO40.WAV", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (const std::string& bytes : engineReads(c.path))
                EXPECT_EQ(bytes, c.reads ? "RIFF the library's sample" : "");
        }
        EXPECT_EQ(root_.readNative("home/private.wav"), "RIFF the user's own recording");
        const std::string log = root_.readNative("log/vdebug.txt");
        EXPECT_EQ(timesLogged(log, c.path), c.told ? 1u : 0u) << log;
    }
    EXPECT_NE(root_.readNative("log/vdebug.txt").find("link"), std::string::npos);
    // The host is given each refused file once, to tell the user.
    std::vector<std::string> given;
    for (std::string name = takeRefusedFile(); !name.empty(); name = takeRefusedFile()) given.push_back(name);
    EXPECT_EQ(given, (std::vector<std::string>{"q:\\zul\\LINKED.wav", "q:\\ZUL\\imported\\private.wav"}));
}

}  // namespace
}  // namespace yx::engine
