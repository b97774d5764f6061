#include <gtest/gtest.h>

#include "app/playback/tests/fixture.h"
#include "app/song/testing/complete_services.h"
#include "platform/sys/clock.h"

using namespace yx::playback;
using yx::playback::test::PlayerFixture;
using yx::song::EditionKind;

namespace {
// A started song whose engine reports its first data.
void gestartet(PlayerFixture& s) {
    s.sample(20, 4);
    s.space(0, 0, 20);
    s.ab.PlayInit("Normal");
    s.f.engine.playStatus = 1;
}
}  // namespace

TEST(Feed, SetUpOncePerStartWithPartSizesByEdition) {
    for (auto [art, teil, rahmen] : {std::tuple{EditionKind::Kolbo, 235200, 58800},
                                     std::tuple{EditionKind::Rilo3, 226800, 56700},
                                     std::tuple{EditionKind::Special, 226800, 56700}}) {
        PlayerFixture s(art);
        gestartet(s);
        s.f.callLog.clearAll();
        PlayerInternals::of(s.ab).RingTeilZaehler = 7;
        s.ab.PlayBufferUpdate();
        EXPECT_TRUE(s.ab.state().FeedAktiv);
        EXPECT_EQ(s.ab.state().RingTeilBytes.load(), teil);
        EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 0);
        EXPECT_EQ(s.rowsWith("SetPlaybackBufferlen"),
                  std::vector<std::string>{"SetPlaybackBufferlen(" + std::to_string(rahmen) + ")"});
        // The stage restarts after the start is acknowledged, between two pitch nudges.
        EXPECT_LT(s.index("REffekt(PlaySimmulation,0)"), s.index("PlaybackStart"));
        EXPECT_LT(s.index("PlaybackStop"), s.index("PlaybackStart"));
        EXPECT_LT(s.index("PlaybackStart"), s.index("Sleep(35)"));
        s.f.callLog.clearAll();
        s.ab.PlayBufferUpdate();  // acknowledged: no second set-up
        EXPECT_TRUE(s.rowsWith("PlaybackStart").empty());
    }
}

TEST(Feed, FirstTwoPlayTimeChangesReportZeroAndTheStageHearsOfEachRateOnce) {
    PlayerFixture s;
    gestartet(s);
    s.f.visualiser.isActive = true;
    s.ab.PlayBufferUpdate();
    std::vector<intptr_t> reported;
    for (int32_t zeit : {1000, 2000, 3000, 3000, 4000}) {
        s.f.endstufe.playTimeNow = zeit;
        s.ab.PlayBufferUpdate();
        reported.push_back(s.f.engine.lastPlayTime);
    }
    EXPECT_EQ(reported, (std::vector<intptr_t>{0, 0, 3000, 3000, 4000}));
    EXPECT_EQ(s.f.visualiser.timeList.back(), 23);  // round(4000 / 176.4)
    // The start's rate, then the set-up's; the passes while the tempo stays send nothing.
    EXPECT_EQ(s.f.endstufe.rates, (std::vector<int32_t>{44100, 44100}));
    // A new tempo (128 at base 140) reaches the stage once, at its exact rate.
    PlayerInternals::of(s.ab).PitchWert = 2520;
    for (int32_t zeit : {5000, 6000}) {
        s.f.endstufe.playTimeNow = zeit;
        s.ab.PlayBufferUpdate();
    }
    EXPECT_EQ(s.f.endstufe.rates, (std::vector<int32_t>{44100, 44100, 40320}));
}

// A part goes out only once the engine has rendered it whole: an ask before that is left
// unanswered (the stage asks again, in silence) and counted once; a part the engine holds
// back for the whole patience is given up: silence goes out in its place.
TEST(Feed, HandlerHandsOnOnlyRenderedRingPartsInOrderAndCountsTheWaits) {
    PlayerFixture s;
    gestartet(s);
    s.ab.PlayBufferUpdate();
    yx::sys::VirtualClock processClock;  // the patience is measured on the process clock as well
    const intptr_t ring = s.f.engine.ringAddress;
    s.f.engine.playDone = 3 * 226800;  // three parts rendered
    for (int i = 0; i < 5; ++i) s.ab.BufferFinished();
    EXPECT_EQ(s.f.endstufe.puffer(), (std::vector<intptr_t>{ring, ring + 226800, ring + 2 * 226800}));
    EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 3);
    EXPECT_EQ(s.ab.state().Underruns.load(), 1);

    s.f.engine.playDone = 5 * 226800;
    s.ab.BufferFinished();
    s.ab.BufferFinished();
    EXPECT_EQ(s.f.endstufe.puffer(),
              (std::vector<intptr_t>{ring, ring + 226800, ring + 2 * 226800, ring + 3 * 226800, ring}));
    EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 5);
    EXPECT_EQ(s.ab.state().Underruns.load(), 1);

    // Many asks in a short time (a stage woken often) are not the patience, nor is the
    // time of a few asks.
    for (int i = 0; i < kPartAskPatience; ++i) s.ab.BufferFinished();
    EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 5);
    processClock.advance(kPartPatienceMs - 1);
    s.ab.BufferFinished();
    EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 5);
    processClock.advance(1);
    s.ab.BufferFinished();
    EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 6);
    EXPECT_EQ(s.f.endstufe.puffer().back(), 0) << "a part given up goes out as silence, never read while written";
    EXPECT_EQ(s.ab.state().Underruns.load(), 2);
}

TEST(Feed, ThePlayerWithdrawsItsLoopTableFromTheEngineWhenItGoes) {
    fake::AllCalls f;
    yx::song::SongContext model(yx::song::BuildEdition(EditionKind::Rilo3));
    model.svc = yx::song::testing::completeServices();
    PlaybackState playState;
    {
        SongPlayer ab(model, playState,
                      {f.engine, f.endstufe, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines, f.routines,
                       f.routines, f.routines, f.routines},
                      f.unwatchedCursor.neighbours());
        ab.handLoopTable();
        EXPECT_EQ(f.engine.loopTable, static_cast<const void*>(ab.state().LoopTabelle.data()));
    }
    EXPECT_EQ(f.engine.loopTable, nullptr);
}

TEST(Feed, WavExportWritesPartsAndAShorterLastPart) {
    struct F {
        int32_t len;
        std::vector<int32_t> valueList;
    };
    const F tabelle[] = {
        {604800, {113400, 113400, 75600}},
        {453600 + 64, {113400, 113400}},    // 64 bytes left over are dropped
        {453600 + 66, {113400, 113400, 33}},
    };
    for (const auto& f : tabelle) {
        PlayerFixture s;
        gestartet(s);
        s.ab.beginExport(f.len);
        std::vector<intptr_t> playTimes;
        for (int i = 0; i < 5; ++i) {
            s.f.engine.playDone = (i + 1) * 226800;
            s.f.engine.lastPlayTime = -1;
            s.ab.PlayBufferUpdate();
            playTimes.push_back(s.f.engine.lastPlayTime);
        }
        EXPECT_EQ(s.f.endstufe.exportValues, f.valueList) << f.len;
        EXPECT_TRUE(s.rowsWith("PlaybackStart").empty());
        EXPECT_TRUE(s.rowsWith("SetPlaybackBufferlen").empty());
        // The engine's play time trails the export only once more than 400000 bytes are out.
        EXPECT_EQ(playTimes, (std::vector<intptr_t>{0, -1, 413600, 640400, 867200})) << f.len;
    }
}

TEST(Feed, IdleFeedKeepsThePlayTimeAtZero) {
    PlayerFixture s;
    s.f.endstufe.playTimeNow = 5000;
    s.ab.PlayBufferUpdate();
    EXPECT_FALSE(s.ab.state().FeedAktiv);
    EXPECT_EQ(s.f.engine.lastPlayTime, 0);
    EXPECT_EQ(s.f.engine.rtimerCalls, 2);
}

TEST(CursorCore, SongEndStopsWithinOneTickAndLoopPassesAreWalked) {
    PlayerFixture s;
    s.sample(20, 2);
    s.space(0, 0, 20);
    s.ab.PlayInit("Normal");
    EXPECT_EQ(s.ab.state().FadenTabelle[1], 604800);
    s.playTimeNow(604799);
    s.ab.PlayUpdate(0);
    EXPECT_EQ(s.playState.Spielt, PlayState::Playing);
    EXPECT_EQ(s.ab.state().SongPositionBytes, 604799);
    s.playTimeNow(604800);
    s.ab.PlayUpdate(0);
    EXPECT_EQ(s.playState.Spielt, PlayState::Stopped);
    EXPECT_TRUE(s.ab.state().SongEndeErreicht);
    EXPECT_EQ(s.ab.state().RotTakt, 2);

    PlayerFixture w;  // whole-song loop: the position starts over after each pass
    w.sample(20, 2);
    w.space(0, 0, 20);
    w.ab.setLoopSwitch(true);
    w.ab.PlayInit("Normal");
    for (int32_t zeit : {300000, 700000, 1300000}) {
        w.playTimeNow(zeit);
        w.ab.PlayUpdate(0);
        EXPECT_EQ(w.playState.Spielt, PlayState::Playing);
        EXPECT_EQ(w.ab.state().SongPositionBytes, zeit % 604800) << zeit;
    }
}

TEST(CursorCore, BelowThirtyTwoBytesNothingMovesAndTheMouseIsRestoredOnce) {
    PlayerFixture s;
    s.sample(20, 2);
    s.space(0, 0, 20);
    s.ab.PlayInit("Normal");
    s.ab.requestDrumRestart();
    s.f.callLog.clearAll();
    s.playTimeNow(31);
    s.ab.PlotFaden();
    EXPECT_TRUE(s.f.callLog.lineList().empty());
    s.playTimeNow(32);
    s.ab.PlotFaden();
    s.ab.PlotFaden();
    EXPECT_EQ(s.rowsWith("sanduhr"), std::vector<std::string>{"sanduhr(aus)"});
    EXPECT_EQ(s.rowsWith("DrumPlay"), std::vector<std::string>{"DrumPlay"});
}

TEST(CursorCore, AnEngineTimeBeyondTheLimitRequestsARestart) {
    PlayerFixture s;
    s.playState.Spielt = PlayState::Playing;
    s.f.engine.agetTime = 1073741825;
    s.ab.PlotFaden();
    EXPECT_TRUE(s.ab.state().NeustartAnfrage);
    EXPECT_EQ(s.playState.Spielt, PlayState::Stopped);
}
