// The player driving the real engine library: a 7-bar song of own WAV files on three
// tracks, played tick by tick from bar 0. The output stage is a capturing stand-in that
// takes a ring part whenever the engine has rendered it, so the test needs no clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "app/core/command_words.h"
#include "app/playback/ports_real.h"
#include "app/playback/tests/fixture.h"
#include "app/playback/tests/integration_song.h"
#include "engine/zul32d5.h"
#include "platform/sound/device.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::playback {
namespace {

using test::kSongEnd;
using test::kBar;
using test::Reference;
using test::expected;
using test::compare;

class EngineIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("yx_playback_int_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(sys::configureRoot(root_.string()));
        snd::selectBackend(snd::BackendKind::Virtual);
        ATyp(4);
        AInit(0);
    }
    void TearDown() override {
        AStop();
        AExit();
        AEnd();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
};

// The output stage stand-in: keeps what it is handed (parts while playing, export values
// during a WAV export).
class Capture : public fake::Endstufe {
  public:
    void AddPlaybackBuffer(intptr_t address) override {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        recordingFlag.insert(recordingFlag.end(), p, p + kRingTeilBytes);
    }
    void AddPlaybackNull() override { recordingFlag.insert(recordingFlag.end(), size_t(kRingTeilBytes), uint8_t{0}); }
    void ExportFileNext(intptr_t address, int32_t values) override {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        exportData.insert(exportData.end(), p, p + size_t(values) * 2);
    }
    std::vector<uint8_t> recordingFlag, exportData;
};

class PlaybackRun {
  public:
    PlaybackRun() : song(song::BuildEdition(song::EditionKind::Rilo3)) {
        ab = std::make_unique<SongPlayer>(
            song, z,
            PlayerNeighbours{engine, stageRef, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines,
                             f.routines, f.routines, f.routines, f.routines},
            f.unwatchedCursor.neighbours());
        f.songPage.onStop = [this](std::string_view) {
            ab->stopAndExportCore();
            ab->endExport();  // the export's own stop finishes the file
        };
        ab->handLoopTable();
        test::createSong(song);
    }
    // The main loop's tick until playback stops (or `toBytes` are captured); the stand-in
    // stage takes both halves at the start and then one part per half played, and plays
    // 2940 bytes per tick of what it holds. Returns the ticks played after the song end.
    int startPlay(size_t toBytes = 0) {
        ab->PlayInit("Normal");
        EXPECT_EQ(z.Spielt, PlayState::Playing);
        int afterEnd = 0;
        for (int tick = 0; z.Spielt == PlayState::Playing && tick < 200000; ++tick) {
            ab->PlayBufferUpdate();
            engine.DPlayUpdate();
            const int32_t k = ab->state().RingTeilZaehler.load();
            if (!ab->state().ExportAktiv && ab->state().FeedAktiv) {
                if (engine.REffekt(core::engine_effect::GetPlayFertig, 0) >= int64_t(k + 1) * kRingTeilBytes && k < 2 + stageRef.playTimeNow / kRingTeilBytes)
                    stageRef.fireOnWorker(1);
                if (k >= 2) stageRef.playTimeNow = std::min<int32_t>(stageRef.playTimeNow + 2940, k * kRingTeilBytes);
            }
            const int32_t playedFrames =
                ab->state().ExportAktiv ? ab->state().ExportBytes : stageRef.playTimeNow.load();
            if (playedFrames >= kSongEnd - int32_t(ab->state().StartBytes.units() / 10000)) ++afterEnd;
            if (z.Spielt == PlayState::Playing) ab->PlayUpdate(0);
            if (toBytes > 0 && stageRef.recordingFlag.size() >= toBytes) ab->AllStop(core::stop_word::Normal);
            // The engine thread refills the file streams between ticks, as it has a whole
            // tick to do so in the program; give it a moment (nothing here measures time).
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        EXPECT_EQ(z.Spielt, PlayState::Stopped);
        return afterEnd;
    }

    Capture stageRef;
    Zul32d5Engine engine{stageRef};
    fake::AllCalls f;
    song::SongContext song;
    PlaybackState z;
    std::unique_ptr<SongPlayer> ab;
};

TEST_F(EngineIntegration, SongPlaysFromBarZeroToItsEndAndEqualsTheReferenceMix) {
    const Reference ref = expected();
    PlaybackRun l;
    EXPECT_LE(l.startPlay(), 1);  // stopped within one tick of the song end
    EXPECT_TRUE(l.ab->state().SongEndeErreicht);
    EXPECT_EQ(l.ab->state().Underruns.load(), 0);
    compare(l.stageRef.recordingFlag, 0, ref, 0, ref.leftCh.size(), "from bar 0");
    size_t loud = 0;
    for (int16_t v : ref.leftCh) loud += v != 0;
    EXPECT_GT(loud, ref.leftCh.size() / 2);
    EXPECT_LT(loud, ref.leftCh.size() * 4 / 5);  // the gap between bars 4 and 6 is silent
}

TEST_F(EngineIntegration, StartAtBarTwoPlaysAPlacementFromItsMiddle) {
    const Reference ref = expected();
    PlaybackRun l;
    l.ab->placeRedBar(2);
    EXPECT_LE(l.startPlay(), 1);
    compare(l.stageRef.recordingFlag, 0, ref, 2 * kBar / 4, ref.leftCh.size() - 2 * kBar / 4, "from bar 2");
}

TEST_F(EngineIntegration, TwoBarLoopRangeRepeatsThreeTimes) {
    const Reference ref = expected();
    PlaybackRun l;
    l.ab->setLoopSwitch(true);
    l.ab->setLoopRange(3, 4);
    l.startPlay(size_t(6 * kBar));
    EXPECT_EQ(l.ab->state().Underruns.load(), 0);
    for (int pass = 0; pass < 3; ++pass)
        compare(l.stageRef.recordingFlag, size_t(pass) * 2 * kBar, ref, 2 * kBar / 4, 2 * kBar / 4, ("loop pass " + std::to_string(pass)).c_str());
}

TEST_F(EngineIntegration, WavExportIsWrittenTickByTick) {
    const Reference ref = expected();
    PlaybackRun l;
    l.ab->beginExport(kSongEnd);
    l.startPlay();
    EXPECT_TRUE(l.ab->state().SongEndeErreicht);
    EXPECT_EQ(l.stageRef.exportData.size(), size_t(kSongEnd));
    compare(l.stageRef.exportData, 0, ref, 0, ref.leftCh.size(), "export");
    EXPECT_TRUE(l.stageRef.recordingFlag.empty());  // nothing went to the stage's player
}

}  // namespace
}  // namespace yx::playback
