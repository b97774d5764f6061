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

#include "app/playback/ports_real.h"
#include "app/playback/tests/fixture.h"
#include "app/playback/tests/integration_song.h"
#include "engine/zul32d5.h"
#include "platform/sound/device.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::playback {
namespace {

using test::kSongEnde;
using test::kTakt;
using test::Referenz;
using test::referenz;
using test::vergleichen;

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
class Mitschnitt : public fake::Endstufe {
  public:
    void AddPlaybackBuffer(intptr_t address) override {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        aufnahme.insert(aufnahme.end(), p, p + 226800);
    }
    void ExportFileNext(intptr_t address, int32_t values) override {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        exportDaten.insert(exportDaten.end(), p, p + size_t(values) * 2);
    }
    std::vector<uint8_t> aufnahme, exportDaten;
};

class Lauf {
  public:
    Lauf() : song(song::EditionBauen(song::EditionArt::Rilo3)) {
        ab = std::make_unique<Abspieler>(song, z, Nachbarn{engine, stufe, f.visualiser, f.effektStudio, f.songSeite, f.ui});
        f.songSeite.beiStop = [this](std::string_view) {
            ab->stopUndExportKern();
            ab->ExportAktiv = false;  // the export's own stop finishes the file
        };
        ab->loopTabelleUebergeben();
        test::liedAnlegen(song);
    }
    // The main loop's tick until playback stops (or `bisBytes` are captured); the stand-in
    // stage takes both halves at the start and then one part per half played, and plays
    // 2940 bytes per tick of what it holds. Returns the ticks played after the song end.
    int spielen(size_t bisBytes = 0) {
        ab->PlayInit("Normal");
        EXPECT_EQ(z.Spielt, -1);
        int nachEnde = 0;
        for (int tick = 0; z.Spielt != 0 && tick < 200000; ++tick) {
            ab->PlayBufferUpdate();
            engine.DPlayUpdate();
            const int32_t k = ab->RingTeilZaehler.load();
            if (!ab->ExportAktiv && ab->FeedAktiv) {
                if (engine.REffekt("GetPlayFertig", 0) >= int64_t(k + 1) * 226800 && k < 2 + stufe.spielZeit / 226800)
                    stufe.feuernAufWorker(1);
                if (k >= 2) stufe.spielZeit = std::min<int32_t>(stufe.spielZeit + 2940, k * 226800);
            }
            const int32_t gespielt = ab->ExportAktiv ? ab->ExportBytes : stufe.spielZeit.load();
            if (gespielt >= kSongEnde - int32_t(ab->StartBytes.units() / 10000)) ++nachEnde;
            if (z.Spielt != 0) ab->PlayUpdate(0);
            if (bisBytes > 0 && stufe.aufnahme.size() >= bisBytes) ab->AllStop("Normal");
            // The engine thread refills the file streams between ticks, as it has a whole
            // tick to do so in the program; give it a moment (nothing here measures time).
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        EXPECT_EQ(z.Spielt, 0);
        return nachEnde;
    }

    Zul32d5Maschine engine;
    Mitschnitt stufe;
    fake::Alle f;
    song::SongContext song;
    WiedergabeZustand z;
    std::unique_ptr<Abspieler> ab;
};

TEST_F(EngineIntegration, SongPlaysFromBarZeroToItsEndAndEqualsTheReferenceMix) {
    const Referenz ref = referenz();
    Lauf l;
    EXPECT_LE(l.spielen(), 1);  // stopped within one tick of the song end
    EXPECT_TRUE(l.ab->SongEndeErreicht);
    EXPECT_EQ(l.ab->Unterlaeufe.load(), 0);
    vergleichen(l.stufe.aufnahme, 0, ref, 0, ref.links.size(), "from bar 0");
    size_t laut = 0;
    for (int16_t v : ref.links) laut += v != 0;
    EXPECT_GT(laut, ref.links.size() / 2);
    EXPECT_LT(laut, ref.links.size() * 4 / 5);  // the gap between bars 4 and 6 is silent
}

TEST_F(EngineIntegration, StartAtBarTwoPlaysAPlacementFromItsMiddle) {
    const Referenz ref = referenz();
    Lauf l;
    l.ab->RotTakt = 2;
    EXPECT_LE(l.spielen(), 1);
    vergleichen(l.stufe.aufnahme, 0, ref, 2 * kTakt / 4, ref.links.size() - 2 * kTakt / 4, "from bar 2");
}

TEST_F(EngineIntegration, TwoBarLoopRangeRepeatsThreeTimes) {
    const Referenz ref = referenz();
    Lauf l;
    l.ab->LoopSchalter = true;
    l.ab->LoopLinks = 3;
    l.ab->LoopRechts = 4;
    l.spielen(size_t(6 * kTakt));
    EXPECT_EQ(l.ab->Unterlaeufe.load(), 0);
    for (int pass = 0; pass < 3; ++pass)
        vergleichen(l.stufe.aufnahme, size_t(pass) * 2 * kTakt, ref, 2 * kTakt / 4, 2 * kTakt / 4, ("loop pass " + std::to_string(pass)).c_str());
}

TEST_F(EngineIntegration, WavExportIsWrittenTickByTick) {
    const Referenz ref = referenz();
    Lauf l;
    l.ab->ExportAktiv = true;
    l.ab->ExportLaenge = kSongEnde;
    l.spielen();
    EXPECT_TRUE(l.ab->SongEndeErreicht);
    EXPECT_EQ(l.stufe.exportDaten.size(), size_t(kSongEnde));
    vergleichen(l.stufe.exportDaten, 0, ref, 0, ref.links.size(), "export");
    EXPECT_TRUE(l.stufe.aufnahme.empty());  // nothing went to the stage's player
}

}  // namespace
}  // namespace yx::playback
