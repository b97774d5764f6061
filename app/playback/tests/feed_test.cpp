#include <gtest/gtest.h>

#include "app/playback/tests/fixture.h"

using namespace yx::playback;
using yx::playback::test::Spieler;
using yx::song::EditionArt;

namespace {
// A started song whose engine reports its first data.
void gestartet(Spieler& s) {
    s.sample(20, 4);
    s.platz(0, 0, 20);
    s.ab.PlayInit("Normal");
    s.f.engine.playStatus = 1;
}
}  // namespace

TEST(Feed, SetUpOncePerStartWithPartSizesByEdition) {
    for (auto [art, teil, rahmen] : {std::tuple{EditionArt::Kolbo, 235200, 58800},
                                     std::tuple{EditionArt::Rilo3, 226800, 56700},
                                     std::tuple{EditionArt::Special, 226800, 56700}}) {
        Spieler s(art);
        gestartet(s);
        s.f.aufzeichnung.leeren();
        s.ab.RingTeilZaehler = 7;
        s.ab.PlayBufferUpdate();
        EXPECT_TRUE(s.ab.FeedAktiv);
        EXPECT_EQ(s.ab.RingTeilBytes.load(), teil);
        EXPECT_EQ(s.ab.RingTeilZaehler.load(), 0);
        EXPECT_EQ(s.zeilenMit("SetPlaybackBufferlen"),
                  std::vector<std::string>{"SetPlaybackBufferlen(" + std::to_string(rahmen) + ")"});
        // The stage restarts after the start is acknowledged, between two pitch nudges.
        EXPECT_LT(s.index("REffekt(PlaySimmulation,0)"), s.index("PlaybackStart"));
        EXPECT_LT(s.index("PlaybackStop"), s.index("PlaybackStart"));
        EXPECT_LT(s.index("PlaybackStart"), s.index("Sleep(35)"));
        s.f.aufzeichnung.leeren();
        s.ab.PlayBufferUpdate();  // acknowledged: no second set-up
        EXPECT_TRUE(s.zeilenMit("PlaybackStart").empty());
    }
}

TEST(Feed, FirstTwoPlayTimeChangesReportZeroAndEveryNudgeIs499Then500) {
    Spieler s;
    gestartet(s);
    s.f.visualiser.istAktiv = true;
    s.ab.PlayBufferUpdate();
    std::vector<intptr_t> gemeldet;
    for (int32_t zeit : {1000, 2000, 3000, 3000, 4000}) {
        s.f.endstufe.spielZeit = zeit;
        s.ab.PlayBufferUpdate();
        gemeldet.push_back(s.f.engine.letzteSpielZeit);
    }
    EXPECT_EQ(gemeldet, (std::vector<intptr_t>{0, 0, 3000, 3000, 4000}));
    EXPECT_EQ(s.f.visualiser.zeiten.back(), 23);  // round(4000 / 176.4)
    const auto& p = s.f.endstufe.pitches;
    ASSERT_FALSE(p.empty());
    // After the start's single 500, the pitch only ever moves as 499 then 500.
    for (size_t i = 1; i < p.size(); i += 2) {
        EXPECT_EQ(p[i], 499) << i;
        ASSERT_LT(i + 1, p.size());
        EXPECT_EQ(p[i + 1], 500) << i;
    }
}

TEST(Feed, HandlerHandsOnRingPartsInOrderAndCountsUnderruns) {
    Spieler s;
    gestartet(s);
    s.ab.PlayBufferUpdate();
    const intptr_t ring = s.f.engine.ringAdresse;
    s.f.engine.playFertig = 3 * 226800;  // three parts rendered
    for (int i = 0; i < 5; ++i) s.ab.PufferFertig();
    const std::vector<intptr_t> erwartet = {ring, ring + 226800, ring + 2 * 226800, ring + 3 * 226800, ring};
    EXPECT_EQ(s.f.endstufe.puffer(), erwartet);
    EXPECT_EQ(s.ab.RingTeilZaehler.load(), 5);
    EXPECT_EQ(s.ab.Unterlaeufe.load(), 2);
}

TEST(Feed, WavExportWritesPartsAndAShorterLastPart) {
    struct F {
        int32_t laenge;
        std::vector<int32_t> werte;
    };
    const F tabelle[] = {
        {604800, {113400, 113400, 75600}},
        {453600 + 64, {113400, 113400}},    // 64 bytes left over are dropped
        {453600 + 66, {113400, 113400, 33}},
    };
    for (const auto& f : tabelle) {
        Spieler s;
        gestartet(s);
        s.ab.ExportAktiv = true;
        s.ab.ExportLaenge = f.laenge;
        std::vector<intptr_t> spielZeiten;
        for (int i = 0; i < 5; ++i) {
            s.f.engine.playFertig = (i + 1) * 226800;
            s.f.engine.letzteSpielZeit = -1;
            s.ab.PlayBufferUpdate();
            spielZeiten.push_back(s.f.engine.letzteSpielZeit);
        }
        EXPECT_EQ(s.f.endstufe.exportWerte, f.werte) << f.laenge;
        EXPECT_TRUE(s.zeilenMit("PlaybackStart").empty());
        EXPECT_TRUE(s.zeilenMit("SetPlaybackBufferlen").empty());
        // The engine's play time trails the export only once more than 400000 bytes are out.
        EXPECT_EQ(spielZeiten, (std::vector<intptr_t>{0, -1, 413600, 640400, 867200})) << f.laenge;
    }
}

TEST(Feed, IdleFeedKeepsThePlayTimeAtZero) {
    Spieler s;
    s.f.endstufe.spielZeit = 5000;
    s.ab.PlayBufferUpdate();
    EXPECT_FALSE(s.ab.FeedAktiv);
    EXPECT_EQ(s.f.engine.letzteSpielZeit, 0);
    EXPECT_EQ(s.f.engine.rtimerAufrufe, 2);
}

TEST(CursorCore, SongEndStopsWithinOneTickAndLoopPassesAreWalked) {
    Spieler s;
    s.sample(20, 2);
    s.platz(0, 0, 20);
    s.ab.PlayInit("Normal");
    EXPECT_EQ(s.ab.FadenTabelle[1], 604800);
    s.spielZeit(604799);
    s.ab.PlayUpdate(0);
    EXPECT_EQ(s.zustand.Spielt, -1);
    EXPECT_EQ(s.ab.SongPositionBytes, 604799);
    s.spielZeit(604800);
    s.ab.PlayUpdate(0);
    EXPECT_EQ(s.zustand.Spielt, 0);
    EXPECT_TRUE(s.ab.SongEndeErreicht);
    EXPECT_EQ(s.ab.RotTakt, 2);

    Spieler w;  // whole-song loop: the position starts over after each pass
    w.sample(20, 2);
    w.platz(0, 0, 20);
    w.ab.LoopSchalter = true;
    w.ab.PlayInit("Normal");
    for (int32_t zeit : {300000, 700000, 1300000}) {
        w.spielZeit(zeit);
        w.ab.PlayUpdate(0);
        EXPECT_EQ(w.zustand.Spielt, -1);
        EXPECT_EQ(w.ab.SongPositionBytes, zeit % 604800) << zeit;
    }
}

TEST(CursorCore, BelowThirtyTwoBytesNothingMovesAndTheMouseIsRestoredOnce) {
    Spieler s;
    s.sample(20, 2);
    s.platz(0, 0, 20);
    s.ab.PlayInit("Normal");
    s.ab.DrumNeustart = true;
    s.f.aufzeichnung.leeren();
    s.spielZeit(31);
    s.ab.PlotFaden();
    EXPECT_TRUE(s.f.aufzeichnung.zeilen().empty());
    s.spielZeit(32);
    s.ab.PlotFaden();
    s.ab.PlotFaden();
    EXPECT_EQ(s.zeilenMit("sanduhr"), std::vector<std::string>{"sanduhr(aus)"});
    EXPECT_EQ(s.zeilenMit("DrumPlay"), std::vector<std::string>{"DrumPlay"});
}

TEST(CursorCore, AnEngineTimeBeyondTheLimitRequestsARestart) {
    Spieler s;
    s.zustand.Spielt = -1;
    s.f.engine.agetTime = 1073741825;
    s.ab.PlotFaden();
    EXPECT_TRUE(s.ab.NeustartAnfrage);
    EXPECT_EQ(s.zustand.Spielt, 0);
}
