/*
 * Tests of the song player's transport, run through PlayerFixture, which logs each call the player
 * makes as a text row that the cases search with rowsWith, index and lineList. The cases cover
 * starting on an empty or filled arrangement, where the red bar starts, restarting while playing
 * or exporting, the order of the calls PlayInit makes, stopping past a failing engine stop,
 * importing a take when a recording ends, and the out-of-room notice. Each case builds its own
 * fixture, so no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/testing/call_rows.h"
#include "app/core/text_slots.h"
#include "app/playback/tests/fixture.h"

using namespace yx::playback;
using yx::playback::test::PlayerFixture;
using yx::core::Element;
using yx::core::testing::callRow;
using yx::song::EditionKind;

namespace {

// The message boxes the cases expect, their text and title slots named.
const std::string kRecordingEndedBox = yx::core::testing::boxRow(
    yx::core::TextSlot::RecordingEnded, yx::core::kExclamationOk, yx::core::TextSlot::RecordingEndedTitle);
const std::string kTakeNotSavedBox = yx::core::testing::boxRow(
    yx::core::TextSlot::TakeNotSaved, yx::core::kExclamationOk, yx::core::TextSlot::TakeNotSavedTitle);

// A take of the track on row `track` while the rows show the first tracks.
SongPlayer::RecordingTake takeOn(int16_t track) {
    SongPlayer::RecordingTake take;
    // Both fields get the same row. In the recording-end case the rows then scroll to offset 4,
    // and the placement is still expected on track 3.
    take.track = track;
    take.takeTrack = track;
    return take;
}

}  // namespace

// With nothing placed, PlayInit reports only an empty stop (StopUndExport(Leer)), never calls
// AStart, and leaves the state Stopped.
TEST(Transport, EmptyArrangementStartsNothing) {
    PlayerFixture s;
    s.ab.PlayInit("Normal");
    EXPECT_EQ(s.rowsWith("StopUndExport"), std::vector<std::string>{"StopUndExport(Leer)"});
    EXPECT_TRUE(s.rowsWith("AStart").empty());
    EXPECT_EQ(s.playState.Spielt, PlayState::Stopped);
}

TEST(Transport, CursorAtOrAfterTheSongEndStartsAtBarZeroExceptWhileRecording) {
    struct F {
        int32_t rot;
        bool recordingFlag;
        int32_t expected;
    };
    // Each case is {red bar, recording, expected bar}. With the song ending at bar 2, bar 1 is
    // kept and bars 2 and 5 fall back to 0. While recording, bar 2 is kept. Every case still ends
    // Playing.
    for (const F f : {F{1, 0, 1}, F{2, 0, 0}, F{5, 0, 0}, F{2, 1, 2}}) {
        PlayerFixture s;
        s.sample(20, 2);
        s.space(0, 0, 20);  // song end: bar 2
        s.ab.placeRedBar(f.rot);
        if (f.recordingFlag) s.ab.armRecording({});
        s.ab.PlayInit("Normal");
        EXPECT_EQ(s.ab.state().RotTakt, f.expected) << f.rot << "/" << f.recordingFlag;
        EXPECT_EQ(s.playState.Spielt, PlayState::Playing);
    }
}

// The redraw row shows the old bar 4 and the new bar 0, so the clamp to 0 happens before the red
// bar is redrawn.
TEST(Transport, SetRotClampsNegativeBars) {
    PlayerFixture s;
    s.ab.placeRedBar(4);
    s.ab.SetRot(-5);
    EXPECT_EQ(s.ab.state().RotTakt, 0);
    EXPECT_EQ(s.rowsWith("redBarShown"), std::vector<std::string>{"redBarShown(4,0)"});
}

TEST(Transport, RestartWhilePlayingCountsThroughThousandToOne) {
    PlayerFixture s;
    std::vector<int16_t> counterOnStop;
    // This stands in for the song page's stop. It samples the restart counter at the moment of
    // stopping, then runs the player's own stop so the state really becomes Stopped.
    s.f.songPage.onStop = [&](std::string_view) {
        counterOnStop.push_back(s.ab.restartCounter());
        s.ab.stopAndExportCore();
    };
    s.playState.Spielt = PlayState::Playing;
    PlayerInternals::of(s.ab).SpielTakt = 0;
    s.ab.setLoopSwitch(true);
    s.ab.SetRot(3);
    EXPECT_EQ(counterOnStop, std::vector<int16_t>{1000});
    EXPECT_EQ(s.ab.restartCounter(), 1);
    // Element 61 is the one the export case's message calls play. Here it and element 53 end at
    // state 2.
    EXPECT_EQ(s.f.ui.elements[61], 2);
    EXPECT_EQ(s.f.ui.elements[53], 2);
    EXPECT_EQ(s.playState.Spielt, PlayState::Stopped);
}

// Once an export has begun, SetRot stops just once and leaves the restart counter at 0, so no
// restart follows.
TEST(Transport, RestartDuringAWavExportOnlyStops) {
    PlayerFixture s;
    s.playState.Spielt = PlayState::Playing;
    s.ab.beginExport(0);
    s.ab.SetRot(3);
    EXPECT_EQ(s.ab.restartCounter(), 0);
    EXPECT_EQ(s.rowsWith("StopUndExport").size(), 1u);
    EXPECT_EQ(s.f.ui.elements[61], 0) << "stopped: play passive, not lit for a restart";
}

// Drum mute, an active visualiser, a running drum machine and pan and volume on channels 0 and 32
// are set up so that each of these calls shows in the log.
TEST(Transport, PlayInitCallsInOrder) {
    PlayerFixture s;
    s.sample(20, 1);
    s.space(0, 0, 20);
    s.f.ui.elements[yx::core::elementNumber(yx::core::Element::DrumMute)] = 1;
    s.f.visualiser.isActive = true;
    s.ab.setVisualiserFile("song");
    s.ab.setDrumRunning(true);
    s.f.ui.recordLog = false;
    s.song.Header.Pan[0] = 64;
    s.song.Header.Lautstaerke[0] = 26214;
    // The volume of channel n comes out as RWaveParam(n + 60, volume): 26214 on channel 0 gives
    // RWaveParam(60,26214), and 100 on channel 32 gives RWaveParam(92,100).
    s.song.Header.Lautstaerke[32] = 100;
    s.ab.PlayInit("recmode");
    const auto& z = s.f.callLog.lineList();
    const std::vector<std::string> line = {
        "REffekt(RecMode,1)", "vis.SetSongInfo(song)", "PlaybackStop", "AStop", "ADSoff", "Effektstop", "DrumStop",
        "AMitte(0,64)", "RWaveParam(60,26214)", "AMitte(32,128)", "RWaveParam(92,100)", "RDrum(DrumPan,128,0)",
        "RWaveParam(50,0)", "ASetPitch(6300)", "SetPlaybackRate(44100)", "DrumPreload",
        callRow("element", Element::MatrixLoopPlay, 0), "APlay(20,0,0,302400,0,256)",
        "Textanzeige(Status,0:00)", "ASetFader(0,0)", "AStart(1209600000)"};
    // ab holds the index just past the last match, so each search starts after it. The rows must
    // therefore appear in the listed order, though other rows may come between them.
    size_t ab = 0;
    for (const auto& rowIndex : line) {
        auto it = std::find(z.begin() + static_cast<std::ptrdiff_t>(ab), z.end(), rowIndex);
        ASSERT_NE(it, z.end()) << rowIndex << " missing or out of order";
        ab = static_cast<size_t>(it - z.begin()) + 1;
    }
    EXPECT_TRUE(s.ab.state().DrumNeustart);
    EXPECT_EQ(s.playState.Spielt, PlayState::Playing);
    EXPECT_TRUE(s.ab.state().MausNachStart);
}

// The stage plays at the engine's rate, 37800 + PitchWert Hz: the tempo shown is the tempo
// played (120 and 160 BPM at base 140, 77 BPM at base 90).
TEST(Transport, StartRateFollowsPitchWert) {
    // ASetPitch gets the pitch value unchanged. A negative value such as -70 puts the rate below
    // 37800, and each start sets exactly one rate.
    for (auto [wert, rate] :
         {std::pair{6300, 44100}, std::pair{0, 37800}, std::pair{12600, 50400}, std::pair{-70, 37730}}) {
        PlayerFixture s;
        s.sample(20, 1);
        s.space(0, 0, 20);
        s.ab.setPitch(wert);
        s.ab.PlayInit("Normal");
        EXPECT_EQ(s.f.endstufe.rates, std::vector<int32_t>{rate}) << wert;
        EXPECT_EQ(s.rowsWith("ASetPitch"), std::vector<std::string>{"ASetPitch(" + std::to_string(wert) + ")"});
    }
}

// AStop returning -1 does not end AllStop. The state still becomes Stopped and FeedAktiv is
// cleared. StopUndExport(Normal) follows AStop, and the StopEnde log row comes after both.
TEST(Transport, AllStopGoesOnPastAFailingEngineStop) {
    PlayerFixture s;
    s.f.engine.astopResult = -1;
    s.f.ui.recordLog = true;
    s.playState.Spielt = PlayState::Playing;
    PlayerInternals::of(s.ab).FeedAktiv = true;
    s.ab.AllStop(yx::core::stop_word::Normal);
    EXPECT_EQ(s.playState.Spielt, PlayState::Stopped);
    EXPECT_FALSE(s.ab.state().FeedAktiv);
    EXPECT_LT(s.index("AStop"), s.index("StopUndExport(Normal)"));
    EXPECT_LT(s.index("StopUndExport(Normal)"), s.index("log(StopEnde)"));
    EXPECT_NE(s.index("log(StopEnde)"), s.f.callLog.lineList().size());
}

// A file of 8000 bytes or none at all (-1) imports nothing. 8001 bytes become a sample in group
// 10. A RecSav file, in either letter case, goes to group 12, or to group 6 in the special
// edition. Group 0 in the table marks no import.
TEST(Transport, RecordingEndImportsLongEnoughFiles) {
    struct F {
        const char* name;
        EditionKind art;
        std::string fileText;
        int32_t len;
        int gruppe;  // 0 = no import
    };
    const F tabelle[] = {
        {"8000 bytes leave nothing", EditionKind::Rilo3, "c:\\rec\\take.wav", 8000, 0},
        {"missing file", EditionKind::Rilo3, "c:\\rec\\take.wav", -1, 0},
        {"8001 bytes become a user sample", EditionKind::Rilo3, "c:\\rec\\take.wav", 8001, 10},
        {"recsav in any case", EditionKind::Rilo3, "c:\\REC\\RecSav01.wav", 9000, 12},
        {"recsav in the special edition", EditionKind::Special, "c:\\rec\\recsav01.wav", 9000, 6},
    };
    for (const auto& f : tabelle) {
        PlayerFixture s(f.art);
        SongPlayer::RecordingTake take = takeOn(3);
        take.bar = 5;
        take.file = f.fileText;
        take.name = "Take";
        take.name2 = "Take2";
        s.ab.armRecording(take);
        s.f.songPage.trackOffsetNow = 4;  // the rows scrolled while it recorded
        s.f.songPage.len = [&](const std::string&) { return f.len; };
        s.ab.AllStop(yx::core::stop_word::Normal);
        const auto imp = s.rowsWith("SampleImportieren");
        if (f.gruppe == 0) {
            EXPECT_TRUE(imp.empty()) << f.name;
            EXPECT_TRUE(s.rowsWith("PlatzierungEinfuegen").empty()) << f.name;
        } else {
            ASSERT_EQ(imp.size(), 1u) << f.name;
            EXPECT_EQ(imp[0], "SampleImportieren(" + f.fileText + ",Take,Take2," + std::to_string(f.gruppe) + ")");
            // The placement lands on track 3, the take's track, although the rows scrolled to
            // offset 4 while it recorded.
            EXPECT_EQ(s.rowsWith("PlatzierungEinfuegen"),
                      std::vector<std::string>{"PlatzierungEinfuegen(3,640,10200)"});
        }
        // Whether or not anything was imported, the stop ends the recording, clears the record
        // button and turns RecMode off.
        EXPECT_FALSE(s.ab.state().AufnahmeAktiv);
        EXPECT_EQ(s.f.ui.elements[yx::core::elementNumber(yx::core::Element::RecordButton)], 0);
        EXPECT_FALSE(s.rowsWith("REffekt(RecMode,0)").empty());
    }
}

TEST(Transport, OutOfRoomIsReportedOnce) {
    // What the take's file holds after the stop tells a take cut short from one not saved.
    const struct {
        const char* name;
        int32_t length;
        std::string box;
    } ends[] = {
        {"cut short, kept", 10044, kRecordingEndedBox},
        {"only the reserved empty file", 0, kTakeNotSavedBox},
        {"no file", -1, kTakeNotSavedBox},
    };
    for (const auto& e : ends) {
        PlayerFixture s;
        // The engine reports status 0x10 on the recording stop. The file length the song page
        // returns then decides which single box is shown.
        s.f.engine.recStopStatus = 0x10;
        s.f.songPage.len = [&e](const std::string&) { return e.length; };
        s.ab.armRecording(takeOn(2));
        s.ab.AllStop(yx::core::stop_word::Normal);
        EXPECT_EQ(s.rowsWith("MeldungsBox"), std::vector<std::string>{e.box}) << e.name;
    }
    // Already reported by the main loop: no second message.
    PlayerFixture m;
    m.f.engine.recStopStatus = 0x10;
    // The main loop has already shown the notice. The stop shows no second box and clears the
    // flag.
    m.playState.RecMeldung = true;
    m.ab.armRecording(takeOn(2));
    m.ab.AllStop(yx::core::stop_word::Normal);
    EXPECT_TRUE(m.rowsWith("MeldungsBox").empty());
    EXPECT_FALSE(m.playState.RecMeldung);
    // Pads being recorded are not reported.
    PlayerFixture p;
    p.f.engine.recStopStatus = 0x10;
    // The take is on row 16, the pads. Its stop goes to DrumRec instead of a box.
    p.ab.armRecording(takeOn(16));
    p.ab.AllStop(yx::core::stop_word::Normal);
    EXPECT_TRUE(p.rowsWith("MeldungsBox").empty());
    EXPECT_FALSE(p.rowsWith("DrumRec").empty());
}

// SofortAus with QuickRegler leaves an armed recording running. With Normal, it stops it. With
// nothing armed, Normal stops nothing.
TEST(Transport, SofortAusStopsOnlyARecording) {
    PlayerFixture s;
    s.ab.armRecording({});
    s.ab.SofortAus("QuickRegler");
    EXPECT_TRUE(s.rowsWith("StopUndExport").empty());
    s.ab.SofortAus(yx::core::stop_word::Normal);
    EXPECT_EQ(s.rowsWith("StopUndExport").size(), 2u);  // the stop and the recording end
    PlayerFixture t;
    t.ab.SofortAus(yx::core::stop_word::Normal);
    EXPECT_TRUE(t.rowsWith("StopUndExport").empty());
}
