// The sample previews and the main loop's housekeeping step.
#include <gtest/gtest.h>

#include "app/core/bound_hooks.h"
#include "app/core/message_box.h"
#include "app/core/testing/call_rows.h"
#include "app/core/testing/refused_hooks.h"
#include "app/core/text_slots.h"
#include "app/playback/previews.h"
#include "app/playback/testing/recording_tick_hooks.h"
#include "app/drum_pads/tests/drum_fixture.h"
#include "app/playback/tick_update.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace yx::drum_pads::test {
namespace {

// Adds a fake desk that writes to the shared call log, the selection a preview reads, and a record
// of the arranger actions a preview ended. desk, chosen and arrangerEnds are declared before
// previews, so they already exist when previews is built with them and with hooks that capture
// this.
struct PreviewFixture : DrumFixture {
    explicit PreviewFixture(song::EditionKind art = song::EditionKind::Rilo3) : DrumFixture(art) {}
    fake::Desk desk{&f.callLog};
    PreviewSelection chosen;
    std::vector<std::string> arrangerEnds;  // what a preview ended of the arranger's work
    // The first hook returns chosen as it is at call time. The next three append scroll repeat,
    // sample drag and edit view. The last logs LadeEffekt, so tests can count stretch-sample
    // loads.
    PreviewHooks previewHooks() {
        return {[this] { return chosen; }, [this] { arrangerEnds.emplace_back("scroll repeat"); },
                [this] { arrangerEnds.emplace_back("sample drag"); },
                [this] { arrangerEnds.emplace_back("edit view"); },
                [this] { f.callLog.enter("LadeEffekt"); }};
    }
    Previews previews{
        drums, ab, playState, {song, f.engine, f.endstufe, f.ui, desk, f.routines}, previewHooks()};
};

// Sample 500 with trims 16 and 32 gives exactly one engine event. The checks also fix the order
// play, fader, start, and show that the preview sets NachrichtenPause to 24, clears the restart
// counter of 5, and ends the three arranger actions in turn.
TEST(Previews, SampleIsPlayedFromItsStartTrimToItsEndTrim) {
    PreviewFixture x;
    x.sample(500, 4);
    x.root.writeNative("waves/s500.wav", std::string(64, 'x'));
    x.chosen = {500, 16, 32};
    x.ab.setRestartCounter(5);
    x.previews.SampleVorhoeren();
    ASSERT_EQ(x.f.engine.events.size(), 1u);
    EXPECT_EQ(x.f.engine.events[0], (fake::PlayEvent{500, 0, 0, 1096200, 37800, 256, 0, 0, 0, "", 0}));
    const size_t play = x.index("APlay(500,0,0,1096200,37800,256)");
    EXPECT_LT(play, x.index("ASetFader(0,0)"));
    EXPECT_LT(x.index("ASetFader(0,0)"), x.index("AStart(176223600)"));
    EXPECT_EQ(x.playState.NachrichtenPause, 24);
    EXPECT_EQ(x.ab.restartCounter(), 0);
    EXPECT_EQ(x.arrangerEnds, (std::vector<std::string>{"scroll repeat", "sample drag", "edit view"}));
    // A row the list hides (drawn width 0) plays just as long.
    x.song.library.Breite[500] = 0;
    x.previews.SampleVorhoeren();
    EXPECT_EQ(x.f.engine.events.back().length, 1096200);
}

// A sample in the groove range with state 10 plays on the drum machine rather than the engine. Its
// cells, stored in GrooveZellen at its distance past kDrumFrom (3), are copied whole into the
// preview row, and no engine event or AStart follows.
TEST(Previews, GroovePlaysThroughTheDrumMachine) {
    PreviewFixture x;
    const int32_t groove = song::kDrumFrom + 3;
    x.song.library.setLibraryState(groove, 10);
    StepRow cells{};
    cells[0] = 0x1111;
    cells[15] = -32768;
    x.song.GrooveZellen[size_t(groove - song::kDrumFrom)] = cells;
    x.chosen = {groove, 0, 0};
    x.previews.SampleVorhoeren();
    EXPECT_EQ(x.drums.matrix().steps(kPreviewRow), cells);
    EXPECT_FALSE(x.rowsWith("RDrum(DrumPan,0,0)").empty());
    EXPECT_TRUE(x.f.engine.events.empty());
    EXPECT_TRUE(x.rowsWith("AStart(176223600)").empty());
    EXPECT_FALSE(x.rowsWith("DrumDoppel").empty());
}

// With no file on disk, the preview shows one message built from Name, Name2 and the expected
// path, and plays nothing.
TEST(Previews, MissingOwnFileIsReportedAndNotPlayed) {
    PreviewFixture x;
    x.sample(501, 1);
    x.song.library.Name[501] = "Bass";
    x.song.library.Name2[501] = "2";
    x.chosen = {501, 0, 0};
    x.previews.SampleVorhoeren();
    EXPECT_EQ(x.rowsWith("message("),
              std::vector<std::string>{"message(T257 Bass - 2 (c:\\waves\\s501.wav) T258,48,T259)"});
    EXPECT_TRUE(x.f.engine.events.empty());
}

// A WAV in the library's own form: 44-byte header, 16-bit mono at 44.1 kHz, two frames.
std::string libraryFormWave() {
    // Writes the lowest `bytes` bytes of v, least significant first, the order WAV headers use.
    const auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    // The RIFF size of 40 is the 36 header bytes after that field plus 4 data bytes. Then come
    // format 1 (PCM), one channel, 44100 frames and 88200 bytes per second, block size 2, 16 bits,
    // and 4 data bytes, which make two frames.
    return "RIFF" + le(40, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) +
           le(2, 2) + le(16, 2) + "data" + le(4, 4) + std::string(4, '\x10');
}

// A file played by name borrows library slot 0 and sets its state to 99. The single event carries
// the path in name and that state in zustand.
TEST(Previews, FileByNamePlaysOnTrackZeroToItsEnd) {
    PreviewFixture x;
    x.root.writeNative("x/a.wav", libraryFormWave());
    x.previews.PlayWaveSample("c:\\x\\a.wav");
    EXPECT_EQ(x.song.library.zustand(0), 99);
    ASSERT_EQ(x.f.engine.events.size(), 1u);
    EXPECT_EQ(x.f.engine.events[0], (fake::PlayEvent{0, 0, 0, 0, 0, 256, 0, 0, 0, "", 0}));
    EXPECT_EQ(x.f.engine.events[0].name, "c:\\x\\a.wav");
    EXPECT_EQ(x.f.engine.events[0].zustand, 99);
}

// Bytes that are not a WAV produce no event.
TEST(Previews, AFileThatIsNoSoundPlaysNothing) {
    PreviewFixture x;
    x.root.writeNative("x/notes.wav", "not a sound");
    x.previews.PlayWaveSample("c:\\x\\notes.wav");
    EXPECT_TRUE(x.f.engine.events.empty());
}

// With element 929 at 1, "metro" plays the metronome instead of stretching. In the second block, a
// source of 90 and a target of 120 BPM set the stretch control to 12288 for "neu", and "null" sets
// it to 0. Each of these two calls loads the stretch sample through the hook.
TEST(Previews, StretchPlayModes) {
    {
        PreviewFixture x;
        x.f.ui.elements[929] = 1;
        x.previews.StretchPlay("metro");
        EXPECT_TRUE(x.rowsWith("StretchRegler").empty());
        EXPECT_FALSE(x.rowsWith("metro.zul").empty());
        EXPECT_FALSE(x.rowsWith("MetroStart").empty());
    }
    {
        PreviewFixture x;
        x.playState.stretch.SourceBPM = 90;
        x.playState.stretch.ZielBPM = 120;
        x.previews.StretchPlay("neu");
        EXPECT_FALSE(x.rowsWith("REffekt(StretchRegler,12288)").empty());
        x.previews.StretchPlay("null");
        EXPECT_FALSE(x.rowsWith("REffekt(StretchRegler,0)").empty());
        EXPECT_EQ(x.rowsWith("LadeEffekt").size(), 2u);
        // With a loop requested, "alt" loads nothing new through the hook. It reloads the wave
        // once, sets element 927, turns loop mode on and leaves the preview marked as playing.
        x.previews.stretchLoopRequest = true;
        x.previews.StretchPlay("alt");
        EXPECT_EQ(x.rowsWith("LadeEffekt").size(), 2u);
        EXPECT_EQ(x.rowsWith("RWaveLaden(,123,0,0,0)").size(), 1u);
        EXPECT_EQ(x.f.ui.elements[927], 1);
        EXPECT_FALSE(x.rowsWith("REffekt(LoopMode,1)").empty());
        EXPECT_TRUE(x.previews.stretchPlaying);
    }
}

// Pads 12 and 13 are rendered first. The click then plays temp file p21 on voice 7, and the spoken
// word is converted to p22 and played on voice 6. Neither name is a pad's, so both pad files must
// come out byte for byte the same.
TEST(Previews, ClicksAndSpokenWordsLeaveThePadFilesAlone) {
    PreviewFixture x;
    x.padSound(12, 10012, padBytes(300));
    x.padSound(13, 10013, padBytes(302));
    x.drums.CalcDrum(12);
    x.drums.CalcDrum(13);
    const std::string pad12 = x.padFile(12), pad13 = x.padFile(13);
    ASSERT_FALSE(pad12.empty());
    x.root.writeNative("Yaxo/Yaxo/AUDIO/Mouse01.zul", "click");
    x.root.writeNative("Yaxo/Yaxo/AUDIO/x.zul", "word");
    x.previews.MausWavePlay(1);
    // The name is cut to its stem x, so the word is read as x.zul from the AUDIO folder; the call
    // returns 0 here.
    EXPECT_EQ(x.previews.SprecherWavePlay("..\\..\\x.y", 0), 0);
    EXPECT_FALSE(x.rowsWith("RWavToTemp(c:\\Yaxo\\Yaxo\\AUDIO\\x.zul,c:\\temp\\zul32p22.tmp").empty());
    EXPECT_FALSE(x.rowsWith("DPlayFile(c:\\temp\\zul32p21.tmp,0,7)").empty());
    EXPECT_FALSE(x.rowsWith("DPlayFile(c:\\temp\\zul32p22.tmp,0,6)").empty());
    EXPECT_EQ(x.root.readNative("temp/zul32p22.tmp"), "word");
    // The check follows voice 6's playing flag. After SprecherWaveStop it reports false and p22 no
    // longer exists.
    x.f.engine.voicePlaying[6] = true;
    EXPECT_TRUE(x.previews.SprecherWaveCheck());
    x.previews.SprecherWaveStop();
    EXPECT_FALSE(x.previews.SprecherWaveCheck());
    EXPECT_FALSE(sys::fileExists("c:\\temp\\zul32p22.tmp"));
    EXPECT_EQ(x.padFile(12), pad12);
    EXPECT_EQ(x.padFile(13), pad13);
    // Names that leave the folder keep only their file part; an empty one plays nothing.
    EXPECT_EQ(spokenWordStem("c:\\a/b\\..\\Hallo.welt.zul"), "Hallo");
    EXPECT_EQ(spokenWordStem(".."), "");
    const size_t before = x.rowsWith("DPlayFile(").size();
    x.previews.SprecherWavePlay("..", 0);
    EXPECT_EQ(x.rowsWith("DPlayFile(").size(), before);
}

// ---- the housekeeping step ----

struct TickFixture : PreviewFixture {
    // Every tick test starts with sample(500, 4) and space(0, 0, 500) already set up.
    explicit TickFixture(song::EditionKind art = song::EditionKind::Rilo3) : PreviewFixture(art) {
        sample(500, 4);
        space(0, 0, 500);
    }
    // One call after `ms` milliseconds.
    void pass(int64_t ms = 20) {
        // The desk clock moves first, so TimerUpdate sees the elapsed time. A call less than 20 ms
        // after the last full pass does no work.
        desk.now += ms;
        tick.TimerUpdate();
    }
    int count(std::string_view what) const { return int(rowsWith(what).size()); }
    int volBars = 0;
    bool scrollArmed = false, dragging = false;
    std::string takeFile;
    // Each place handed to followMouse, in call order.
    std::vector<WindowPoint> followed;
    int16_t editDelay = 0;
    // Supplies every hook. hooks() then replaces the ones these tests watch, most of them with a
    // named row in the call log.
    RecordingTickHooks bound;
    TickHooks hooks() {
        TickHooks h = bound.hooks();
        h.VolBars = [this] { ++volBars; };
        h.scrollRepeatArmed = [this] { return scrollArmed; };
        h.PlaybackVolume = [this](int32_t v) { f.callLog.enter("PlaybackVolume " + std::to_string(v)); };
        h.StarteHyperPlayer = [this] { f.callLog.enter("StarteHyperPlayer"); };
        h.WerkzeugBefehl = [this](std::string_view w) { f.callLog.enter("WerkzeugBefehl " + std::string(w)); };
        h.TimeEffektSave = [this](std::string_view m) { f.callLog.enter("TimeEffektSave " + std::string(m)); };
        h.hyperTakeFile = [this] { return takeFile; };
        // selectSample stores into chosen and SampleVorhoeren logs it, so a test sees which sample
        // a hand-over picked.
        h.selectSample = [this](int32_t s) { chosen.sample = s; };
        h.SampleVorhoeren = [this] { f.callLog.enter("SampleVorhoeren " + std::to_string(chosen.sample)); };
        h.dragging = [this] { return dragging; };
        h.TaktZurueck = [this] { f.callLog.enter("TaktZurueck"); };
        h.TaktVor = [this] { f.callLog.enter("TaktVor"); };
        h.HilfeTextZeigen = [this](WindowPoint) { f.callLog.enter("HilfeTextZeigen"); };
        h.HilfeTextVerstecken = [this] { f.callLog.enter("HilfeTextVerstecken"); };
        h.followMouse = [this](WindowPoint m) { followed.push_back(m); };
        // Hands out the address of editDelay, so the tick counts it up in place and the test reads
        // the result back.
        h.editViewDelay = [this] { return &editDelay; };
        h.openEditView = [this] { f.callLog.enter("SEEditInit"); };
        h.ASetCur = [this](int32_t r) { f.callLog.enter("ASetCur " + std::to_string(r)); };
        return h;
    }
    // Declared last, so every field the hooks touch is built before the tick receives them.
    TickUpdate tick{drums, ab, playState, {song, f.engine, f.ui, desk, f.routines}, hooks()};
};

// Each case gives the play time read from voiceTime[0] and the step it must light. In Rilo3, 53 is
// step 0, 54 is step 1 and 1714 is step 0 again. In Kolbo, 100 is step 1, or step 0 with Loop set.
// LitStep starts at 9, so the first pass always changes it.
TEST(TimerUpdate, StepLedsFollowThePlayTime) {
    struct Case {
        song::EditionKind art;
        bool swing;
        int32_t t, step;
    };
    for (const Case c : {Case{song::EditionKind::Rilo3, false, 53, 0}, Case{song::EditionKind::Rilo3, false, 54, 1},
                         Case{song::EditionKind::Rilo3, false, 1714, 0}, Case{song::EditionKind::Kolbo, false, 100, 1},
                         Case{song::EditionKind::Kolbo, true, 100, 0}}) {
        TickFixture x(c.art);
        x.song.Drums.Loop = c.swing ? 1 : 0;
        x.f.ui.seiten = int32_t(core::PageBit::Matrix);
        x.playState.Spielt = PlayState::Playing;
        x.drums.LitStep = 9;
        x.f.engine.voiceTime[3] = 0;
        x.f.engine.voiceTime[0] = c.t;
        x.pass();
        EXPECT_EQ(x.drums.LitStep, c.step) << c.t;
        // The lit step's row is 658 plus the step, and 667 is made passive once.
        EXPECT_EQ(x.count("active " + std::to_string(658 + c.step)), 1);
        EXPECT_EQ(x.count("passive 667"), 1);
        x.pass();
        EXPECT_EQ(x.count("MatrixDrawGruenToRot"), 1) << "only a change redraws";
    }
}

// Full passes count from the first call. A call 19 ms later is throttled, and one more millisecond
// reaches 20. VolBars runs on even full passes, 49 times by pass 99, and the metronome is
// converted once in that span. A counter of 65525 goes to 0 on the next full pass.
TEST(TimerUpdate, ThrottleAndCadences) {
    TickFixture x;
    x.pass();
    EXPECT_EQ(x.tick.PassZaehler, 1);
    x.pass(19);
    EXPECT_EQ(x.tick.PassZaehler, 1);
    x.pass(1);
    EXPECT_EQ(x.tick.PassZaehler, 2);
    EXPECT_EQ(x.volBars, 1);
    for (int i = 0; i < 97; ++i) x.pass();
    EXPECT_EQ(x.tick.PassZaehler, 99);
    EXPECT_EQ(x.volBars, 49);
    EXPECT_EQ(x.count("metro.zul"), 1);
    x.tick.PassZaehler = 65525;
    x.pass();
    EXPECT_EQ(x.tick.PassZaehler, 0);
    // Right Windows key and M minimise.
    x.desk.keys[0x5C] = -32768;
    x.pass();
    EXPECT_FALSE(x.desk.isMinimised);
    // The Windows key held alone does not minimise; with M also held, it does.
    x.desk.keys['M'] = -32767;
    x.pass();
    EXPECT_TRUE(x.desk.isMinimised);
}

// A pad that waits for its sound is rendered on a twelfth pass only while no song plays:
// rendering stops the transport, so a song started before the pads were rendered (the
// special edition's songs start no drum machine, which would render them) would stop by
// itself. After the stop the pad is rendered.
TEST(TimerUpdate, WaitingPadsRenderOnlyWhileNoSongPlays) {
    // Thirty-six passes, three times the twelve-pass cadence, leave the pad waiting while the song
    // plays.
    TickFixture x(song::EditionKind::Special);
    x.song.PadTabelle[1].Sample = 500;
    x.song.PadTabelle[1].Gerendert = 0;
    x.playState.Spielt = PlayState::Playing;
    for (int i = 0; i < 36; ++i) x.pass();
    EXPECT_EQ(x.playState.Spielt, PlayState::Playing);
    EXPECT_EQ(x.count("RWavToTemp"), 0);
    EXPECT_EQ(x.song.PadTabelle[1].Gerendert, 0);
    x.playState.Spielt = PlayState::Stopped;
    for (int i = 0; i < 12; ++i) x.pass();
    EXPECT_EQ(x.count("RWavToTemp"), 1);
    EXPECT_EQ(x.song.PadTabelle[1].Gerendert, -1);
}

// With the counter at 1, 35 full passes start nothing. The 36th starts the player and clears the
// counter, unless a scroll repeat is armed, which holds the start back.
TEST(TimerUpdate, DelayedRestartWaitsThirtySixFullPasses) {
    for (const bool armed : {false, true}) {
        TickFixture x;
        x.scrollArmed = armed;
        x.ab.setRestartCounter(1);
        for (int i = 0; i < 35; ++i) x.pass();
        EXPECT_EQ(x.count("AStart"), 0);
        x.pass();
        EXPECT_EQ(x.count("AStart"), armed ? 0 : 1);
        if (!armed) {
            EXPECT_EQ(x.ab.restartCounter(), 0);
        }
    }
}

// A pending NeustartAnfrage is served on the next full pass with a plain AStart, without
// StopStart, and is then cleared. When the drum machine runs, the drums are started again and
// elements 53 and 61 set before the player starts.
TEST(TimerUpdate, RestartRequest) {
    {
        TickFixture x;
        x.ab.setLoopSwitch(true);
        x.ab.setLoopRange(2, 3);
        PlayerInternals::of(x.ab).NeustartAnfrage = true;
        x.pass();
        EXPECT_EQ(x.count("StopStart"), 0);
        EXPECT_EQ(x.count("AStart"), 1);
        EXPECT_FALSE(x.ab.state().NeustartAnfrage);
    }
    {
        TickFixture x;
        PlayerInternals::of(x.ab).NeustartAnfrage = true;
        x.drums.PlayMatrix();  // the drum machine runs
        x.f.callLog.clearAll();
        x.pass();
        EXPECT_EQ(x.f.ui.elements[53], 1);
        EXPECT_EQ(x.f.ui.elements[61], 1);
        EXPECT_EQ(x.count("DrumPlayStart"), 1);
        EXPECT_LT(x.index(x.rowsWith("DrumPlayStart")[0]), x.index(x.rowsWith("AStart")[0]));
    }
}

// Rilo4 takes requests through HyperZustand: 7 selects and previews sample 7, and -2 starts the
// player. The last block shows the default edition ignoring -2. In the take cases, -1 with
// HyperAufnahme holds the volume at 0 for four passes, and the fifth stops, turns Hyper off and
// resets both fields.
TEST(TimerUpdate, HyperHandOver) {
    TickFixture x(song::EditionKind::Rilo4);
    x.tick.HyperZustand = 7;
    x.pass();
    EXPECT_EQ(x.count("SampleVorhoeren 7"), 1);
    x.tick.HyperZustand = -2;
    x.pass();
    EXPECT_EQ(x.count("StarteHyperPlayer"), 1);
    struct Case {
        std::string file;
        int filed;
        int notSaved;  // the user is told the take was lost
    };
    // A take is filed only from 200 bytes up. An empty name and the 199-byte file are dropped
    // without a word, while a named file that does not exist brings up the lost-take box.
    x.root.writeNative("temp/small.wav", std::string(199, 'x'));
    x.root.writeNative("temp/take.wav", std::string(200, 'x'));
    const std::string notSavedBox = core::testing::boxRow(core::TextSlot::TakeNotSaved, core::kExclamationOk,
                                                          core::TextSlot::TakeNotSavedTitle);
    for (const Case& c : {Case{"", 0, 0}, Case{"c:\\temp\\small.wav", 0, 0}, Case{"c:\\temp\\take.wav", 1, 0},
                          Case{"c:\\temp\\lost.wav", 0, 1}}) {
        x.f.callLog.clearAll();
        x.takeFile = c.file;
        x.tick.HyperAufnahme = true;
        x.tick.HyperZustand = -1;
        for (int i = 0; i < 4; ++i) x.pass();
        EXPECT_EQ(x.count("PlaybackVolume 0"), 4);
        EXPECT_EQ(x.count("StopStart"), 0);
        x.pass();
        EXPECT_EQ(x.count("PlaybackVolume 0"), 5);
        EXPECT_EQ(x.count("StopStart"), 1);
        EXPECT_EQ(x.count("WerkzeugBefehl Hyper off"), 1);
        EXPECT_EQ(x.count("TimeEffektSave hyper"), c.filed) << c.file;
        EXPECT_EQ(x.count(notSavedBox), c.notSaved) << c.file;
        EXPECT_EQ(x.tick.HyperZustand, 0);
        EXPECT_FALSE(x.tick.HyperAufnahme);
    }
    TickFixture other;
    other.tick.HyperZustand = -2;
    other.pass();
    EXPECT_EQ(other.count("StarteHyperPlayer"), 0);
}

// A SampleAblageFehler of 2 shows one message and is cleared. While dragging in the left zone, the
// first bar step comes on the 36th pass and then every sixth. In the right zone, stepping forward
// also waits 36 passes, and no tooltip shows during a drag.
TEST(TimerUpdate, DropErrorEdgeScrollAndTooltip) {
    TickFixture x;
    x.tick.SampleAblageFehler = 2;
    x.pass();
    EXPECT_EQ(x.count("message(T216,0,T213)"), 1);
    EXPECT_EQ(x.tick.SampleAblageFehler, 0);

    x.desk.geometry = {100, 50, 14, 12, 128};
    x.desk.mouse = {110, 60};  // left zone
    x.dragging = true;
    for (int i = 0; i < 35; ++i) x.pass();  // 700 ms
    EXPECT_EQ(x.count("TaktZurueck"), 0);
    x.pass();
    EXPECT_EQ(x.count("TaktZurueck"), 1);
    for (int i = 0; i < 6; ++i) x.pass();
    EXPECT_EQ(x.count("TaktZurueck"), 2);
    x.desk.mouse = {100 + 21 * 128, 60};  // right zone
    for (int i = 0; i < 36; ++i) x.pass();
    EXPECT_EQ(x.count("TaktVor"), 1);
    EXPECT_EQ(x.count("HilfeTextZeigen"), 0);

    x.dragging = false;
    x.desk.mouse = {300, 300};
    for (int i = 0; i < 31; ++i) x.pass();  // the move and 600 ms of rest
    EXPECT_EQ(x.count("HilfeTextZeigen"), 0);
    // At rest after the drag, the tooltip appears on the 32nd pass, and a one-pixel move hides it
    // on the next.
    x.pass();
    EXPECT_EQ(x.count("HilfeTextZeigen"), 1);
    x.desk.mouse = {301, 300};
    x.pass();
    EXPECT_EQ(x.count("HilfeTextVerstecken"), 1);
}

// The drag picture or band follows the mouse on every full pass of a drag, at the mouse's
// place of that pass, and is left alone otherwise and between full passes.
TEST(TimerUpdate, DragFollowsTheMouseOnEveryFullPass) {
    // The 5 ms call is throttled and the 15 ms call completes 20 ms, so the second position is
    // taken on that pass. The pass after the drag ends adds nothing.
    TickFixture x;
    x.desk.mouse = {300, 120};
    x.pass();
    EXPECT_TRUE(x.followed.empty()) << "no drag: nothing follows";
    x.dragging = true;
    x.pass();
    x.desk.mouse = {340, 144};
    x.pass(5);  // within the 20 ms throttle
    x.pass(15);
    x.desk.mouse = {20, 400};
    x.pass();
    const std::vector<WindowPoint> want{{300, 120}, {340, 144}, {20, 400}};
    EXPECT_EQ(x.followed, want);
    x.dragging = false;
    x.pass();
    EXPECT_EQ(x.followed.size(), 3u);
}

// A release that selected a placement sets the delay to 1; the edit view opens on the 11th
// full pass after it, only while the song is stopped, and once.
TEST(TimerUpdate, SampleEditViewOpensElevenStoppedPassesAfterTheRelease) {
    // While stopped, ten full passes raise the delay from 1 to 11, the throttled call adds
    // nothing, and the next full pass opens the view and sets the delay to 0. While playing, the
    // delay stays at 1 and the view never opens.
    for (const bool playing : {false, true}) {
        TickFixture x;
        if (playing) x.playState.Spielt = PlayState::Playing;
        x.editDelay = 1;
        for (int i = 0; i < 10; ++i) x.pass();
        x.pass(5);  // a throttled call counts nothing
        EXPECT_EQ(x.count("SEEditInit"), 0) << playing;
        EXPECT_EQ(x.editDelay, playing ? 1 : 11);
        x.pass();
        EXPECT_EQ(x.count("SEEditInit"), playing ? 0 : 1);
        EXPECT_EQ(x.editDelay, playing ? 1 : 0);
        for (int i = 0; i < 20; ++i) x.pass();
        EXPECT_EQ(x.count("SEEditInit"), playing ? 0 : 1) << "opened once";
    }
}

// After a stop the engine's pointer is restored on the next even full pass, once, and the
// pointer is put back at its own place; without a stop nothing is restored.
TEST(TimerUpdate, StopRestoresTheEnginePointerOnce) {
    // noteStop comes after four full passes. Pass 5 is odd and restores nothing. Pass 6 calls
    // ASetCur with 1 and puts the pointer back at (321, 123), and the six passes after it call
    // nothing.
    TickFixture x;
    x.desk.mouse = {321, 123};
    for (int i = 0; i < 4; ++i) x.pass();
    EXPECT_EQ(x.count("ASetCur"), 0);
    x.tick.noteStop();  // PassZaehler 4: the next full pass is odd
    x.pass();
    EXPECT_EQ(x.count("ASetCur"), 0) << "odd pass";
    x.pass();
    EXPECT_EQ(x.rowsWith("ASetCur"), std::vector<std::string>{"ASetCur 1"});
    EXPECT_EQ(x.count("setCursorPos(321,123)"), 1);
    for (int i = 0; i < 6; ++i) x.pass();
    EXPECT_EQ(x.count("ASetCur"), 1) << "cleared after the restore";
}

// A composition that forgets one of the preview's or the step's neighbours fails when the part
// is built, naming the member.
TEST(BoundHooks, AnEmptyHookIsRefusedByName) {
    using Case = core::testing::RefusalCase<PreviewFixture>;
    // Each helper turns a function that empties one hook into a case action that builds the part
    // without that hook. A captureless lambda converts to the function pointer, and the built part
    // is thrown away because building it is what is checked.
    const auto tickWithout = [](void (*empty)(TickHooks&)) {
        return [empty](PreviewFixture& x) {
            RecordingTickHooks bound;
            TickHooks hooks = bound.hooks();
            empty(hooks);
            TickUpdate{x.drums, x.ab, x.playState, {x.song, x.f.engine, x.f.ui, x.desk, x.f.routines}, hooks};
        };
    };
    const auto previewsWithout = [](void (*empty)(PreviewHooks&)) {
        return [empty](PreviewFixture& x) {
            PreviewHooks hooks = x.previewHooks();
            empty(hooks);
            Previews{x.drums,
                     x.ab,
                     x.playState,
                     {x.song, x.f.engine, x.f.endstufe, x.f.ui, x.desk, x.f.routines},
                     hooks};
        };
    };
    const Case cases[] = {
        {"TickHooks.groupActivatedAt", tickWithout([](TickHooks& h) { h.groupActivatedAt = nullptr; })},
        {"TickHooks.VolBars", tickWithout([](TickHooks& h) { h.VolBars = nullptr; })},
        {"TickHooks.TaktVor", tickWithout([](TickHooks& h) { h.TaktVor = nullptr; })},
        {"TickHooks.HilfeTextZeigen", tickWithout([](TickHooks& h) { h.HilfeTextZeigen = nullptr; })},
        {"TickHooks.ASetCur", tickWithout([](TickHooks& h) { h.ASetCur = nullptr; })},
        {"PreviewHooks.selection", previewsWithout([](PreviewHooks& h) { h.selection = nullptr; })},
        {"PreviewHooks.endSampleDrag", previewsWithout([](PreviewHooks& h) { h.endSampleDrag = nullptr; })},
        {"PreviewHooks.loadStretchSample",
         previewsWithout([](PreviewHooks& h) { h.loadStretchSample = nullptr; })},
    };
    core::testing::expectEachRefusedByName(cases);
}

}  // namespace
}  // namespace yx::drum_pads::test
