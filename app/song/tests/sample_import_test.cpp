#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/song/mix_file.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/file_calls.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

namespace yx::song {
namespace {

class SampleImportFileCallsTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ctx = testing::newContext(BuildEdition(EditionKind::Rilo3), env);
        // As the engine reads a length from an open file: one read of the head.
        ctx->svc.openWaveLength = [](int32_t h, int64_t size) {
            std::array<uint8_t, 270> head{};
            const int64_t got = sys::fileReadAt(h, 0, head.data(), static_cast<size_t>(std::min<int64_t>(size, 270)));
            return got > 0 ? static_cast<int32_t>(size) : 0;
        };
        ASSERT_TRUE(sys::createFolderTree("c:\\In\\Takes\\"));
        testing::writeFile(path, std::vector<uint8_t>(ctx->ed().TaktBytes + 900, 1));
    }
    testing::Environment env;
    std::unique_ptr<SongContext> ctx;
    const std::string path = "c:\\In\\Takes\\Take One.wav";
};

TEST_F(SampleImportFileCallsTest, ANewSampleCostsAtMostThreeFileCalls) {
    const sys::FileCallCounter counter;
    const int16_t row = SampleImportieren(*ctx, path, "Take One", "", 0, 12);
    const sys::FileCallTally t = counter.tally();
    ASSERT_EQ(row, kUserFrom);
    EXPECT_EQ(ctx->library.Takte[row], 2);
    EXPECT_LE(t.queries(), 3u) << "lookups " << t.lookups << ", opens " << t.opens << ", status " << t.status
                               << ", reads " << t.reads;
    EXPECT_EQ(t.closes, t.opens);  // nothing left open
}

TEST_F(SampleImportFileCallsTest, OtherSpellingsAndMissingFilesStillResolveAndCloseEverything) {
    const int16_t row = SampleImportieren(*ctx, path, "Take One", "", 0, 12);
    ASSERT_EQ(row, kUserFrom);
    const sys::FileCallCounter counter;
    // The same file spelled in other case: found by the case-insensitive lookup, row reused.
    EXPECT_EQ(SampleImportieren(*ctx, "C:\\IN\\TAKES\\TAKE ONE.WAV", "x", "", 0, 12), row);
    // A missing file imports nothing; a folder is not a sample.
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\In\\Takes\\gone.wav", "gone", "", 0, 12), 0);
    ctx->LetzterImportOrdner.clear();
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\In\\Takes", "folder", "", 0, 12), 0);
    EXPECT_GE(counter.tally().lookups, 1u);  // the other spelling was looked up
    // Deleting fails while a handle of this process holds the file: none is left open.
    EXPECT_TRUE(sys::deleteFile(path));
}

// Bad WAV files, each with what the user is told about it.
TEST_F(SampleImportFileCallsTest, ImportFaultsNameWhatIsWrongWithTheFile) {
    auto canonical = [](const wav::Format& f, uint32_t declared, size_t held) {
        const wav::CanonicalHeader h = wav::canonicalHeader(f, declared);
        std::vector<uint8_t> bytes(h.begin(), h.end());
        bytes.resize(bytes.size() + held, 7);
        return bytes;
    };
    const wav::Format cd = wav::pcmFormat(44100, 2, 16);
    wav::Format lying = cd;  // 65535 channels at 1 Hz with a block size of 0
    lying.channels = 65535;
    lying.sampleRate = 1;
    lying.blockAlign = 0;
    wav::Format oddBlocks = cd;
    oddBlocks.blockAlign = 3;
    const std::string text = "just some words, no sound at all";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImportFault fault;
    } cases[] = {
        {"empty.wav", {}, ImportFault::Empty},
        {"empty.zul", {}, ImportFault::Empty},
        {"words.wav", std::vector<uint8_t>(text.begin(), text.end()), ImportFault::NotWave},
        {"words.zul", std::vector<uint8_t>(text.begin(), text.end()), ImportFault::None},
        {"riffonly.wav", {'R', 'I', 'F', 'F', 8, 0, 0, 0}, ImportFault::NotWave},
        {"lying.wav", canonical(lying, 400, 400), ImportFault::Unsupported},
        {"blocks.wav", canonical(oddBlocks, 400, 400), ImportFault::Unsupported},
        {"twogig.wav", canonical(cd, 0x7FFFFFF0u, 4000), ImportFault::Truncated},
        {"whole.wav", canonical(cd, 4000, 4000), ImportFault::None},
    };
    for (const Case& c : cases) {
        const std::string file = std::string("c:\\In\\") + c.name;
        testing::writeFile(file, c.bytes);
        EXPECT_EQ(importFaultOf(file), c.fault) << c.name;
    }
}

}  // namespace
}  // namespace yx::song
