#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/song/mix_file.h"
#include "app/song/sound_intake.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/file_calls.h"
#include "platform/kit/text.h"
#include "platform/soundfile/library_wave.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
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

// Files offered for import, each with what the user is told about it: a file in the
// library's form is taken as it is, any other readable sound is copied into the import
// folder in that form, the rest is refused with its fault.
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
    const std::string text = "just some words, no sound at all";
    enum class Path { Same, Copy, None };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImportFault fault;
        Path path;
        bool cutShort;
    } cases[] = {
        {"empty.wav", {}, ImportFault::Empty, Path::None, false},
        {"empty.zul", {}, ImportFault::Empty, Path::None, false},
        {"words.wav", std::vector<uint8_t>(text.begin(), text.end()), ImportFault::NotSound, Path::None, false},
        {"words.zul", std::vector<uint8_t>(text.begin(), text.end()), ImportFault::NotSound, Path::None, false},
        {"archive.zul", {'t', 'Z', 1, 2, 3}, ImportFault::None, Path::Same, false},
        {"riffonly.wav", {'R', 'I', 'F', 'F', 8, 0, 0, 0}, ImportFault::NotSound, Path::None, false},
        {"cutheader.wav", {'R', 'I', 'F', 'F', 80, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0},
         ImportFault::Damaged, Path::None, false},
        {"lying.wav", canonical(lying, 400, 400), ImportFault::Damaged, Path::None, false},
        {"nosound.wav", canonical(wav::pcmFormat(48000, 2, 16), 0, 0), ImportFault::NoSound, Path::None, false},
        {"twogig.wav", canonical(cd, 0x7FFFFFF0u, 4000), ImportFault::None, Path::Copy, true},
        {"whole.wav", canonical(cd, 4000, 4000), ImportFault::None, Path::Same, false},
        {"mono48.wav", canonical(wav::pcmFormat(48000, 1, 16), 4000, 4000), ImportFault::None, Path::Copy, false},
    };
    for (const Case& c : cases) {
        const std::string file = std::string("c:\\In\\") + c.name;
        testing::writeFile(file, c.bytes);
        const Intake in = takeIntoLibrary(file, "c:\\Imported\\");
        EXPECT_EQ(in.fault, c.fault) << c.name;
        EXPECT_EQ(in.cutShort, c.cutShort) << c.name;
        if (c.path == Path::Same) {
            EXPECT_EQ(in.path, file) << c.name;
        }
        if (c.path == Path::Copy) {
            EXPECT_TRUE(kit::equalText(sys::folderOf(in.path), "c:\\Imported\\")) << c.name << " " << in.path;
            EXPECT_TRUE(soundfile::isLibraryWave(in.path)) << c.name;
        }
    }
    // Nothing is left behind for a refused file.
    EXPECT_EQ(sys::listFolder("c:\\Imported\\*.*").size(), 2u);
}

// A file imported twice names one copy; another file of the same name gets a copy of its own.
TEST_F(SampleImportFileCallsTest, ACopyIsReusedForTheSameSoundAndNeverOverwritten) {
    auto mono48 = [](uint8_t fill) {
        const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(48000, 1, 16), 4000);
        std::vector<uint8_t> bytes(h.begin(), h.end());
        bytes.resize(bytes.size() + 4000, fill);
        return bytes;
    };
    testing::writeFile("c:\\In\\a\\tone.wav", mono48(7));
    testing::writeFile("c:\\In\\b\\tone.wav", mono48(9));
    const Intake first = takeIntoLibrary("c:\\In\\a\\tone.wav", "c:\\Imported\\");
    const Intake again = takeIntoLibrary("c:\\In\\a\\tone.wav", "c:\\Imported\\");
    const Intake other = takeIntoLibrary("c:\\In\\b\\tone.wav", "c:\\Imported\\");
    EXPECT_EQ(first.path, "c:\\Imported\\tone.wav");
    EXPECT_EQ(again.path, first.path);
    EXPECT_EQ(other.path, "c:\\Imported\\tone-1.wav");
    EXPECT_NE(sys::readWholeFile(first.path), sys::readWholeFile(other.path));
}

}  // namespace
}  // namespace yx::song
