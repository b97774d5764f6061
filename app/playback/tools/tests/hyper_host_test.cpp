// The Hyper host: the player's start on every path, the block step's table, the effect
// words, the equaliser text, the sound choice and the preset dialogs.
#include "app/playback/tools/tests/hyper_fixture.h"

namespace yx::playback::testing {
namespace {

using V = std::vector<std::string>;

class HyperPlayer : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        n.work = "c:\\Yaxo\\work.wav";
        n.existing = n.work;
        n.copy = "c:\\Yaxo\\work_new.wav";
        n.sliders = {{"SCHVOLUME2", "1000"}, {"SCHVOLUME1", "800"}};
    }
};

// Three starts in a row: the first loads effect 7 and opens the work file, the second finds the
// same sound and file and loads or opens nothing, and the third takes the sample chosen in the
// list, which then becomes the Hyper's own sample.
TEST_F(HyperPlayer, StartLoadsOnlyWhatChangedAndEndsPlayingInBlocks) {
    // The matrix holds one value per step: step 0 plays 12, step 1 is 19 and counts as a note (see
    // the restart expected below), and -1 follows.
    hyperModule({12, 19, -1});
    h().HyperSample = 7;
    mark();
    h().StarteHyperPlayer();
    EXPECT_TRUE(called("LadeEffekt(7)"));
    EXPECT_EQ(n.studio.openFile, n.work);
    EXPECT_EQ(n.studio.pitch, 0);
    EXPECT_EQ(n.studio.masterVolume, 1000);
    // The two sliders from SetUp supply these volumes: SCHVOLUME2 the master at 1000 and
    // SCHVOLUME1 the playback at 800.
    EXPECT_EQ(n.studio.playbackVolume, 800);  // the module's volume slider, not the set-up's 0
    EXPECT_TRUE(n.studio.playing);
    EXPECT_FALSE(n.studio.looping);
    // The player runs in blocks of kHyperBlockSamples, and the block counter starts again at 0 on
    // each start.
    EXPECT_EQ(n.studio.blockSize, kHyperBlockSamples);
    EXPECT_EQ(n.studio.pattern, n.S + "pattern.dat");
    EXPECT_EQ(h().blockCounter(), 0);
    EXPECT_TRUE(n.running);
    EXPECT_TRUE(n.studio.recordFile.empty());
    // The set-up is silent: volume 0 before anything else is loaded.
    const V first = studioCalls();
    ASSERT_GE(first.size(), 3u);
    // The order matters here as well as the presence: stop, clear and volume 0 must be the first
    // three studio calls, before any loading.
    EXPECT_EQ(V(first.begin(), first.begin() + 3), (V{"PlaybackStop", "ClearFXBuffer", "PlaybackVolume 0"}));
    EXPECT_TRUE(called("fx.PlaybackPrepareRestart 1"));  // the next step (19) is a note

    // The same sound and file again: nothing is loaded or opened anew.
    mark();
    h().StarteHyperPlayer();
    EXPECT_FALSE(called("LadeEffekt(7)"));
    EXPECT_FALSE(called("fx.OpenFile " + n.work));

    // A sample chosen in the list wins over the Hyper's own.
    h().HyperListenSample = 9;
    mark();
    h().StarteHyperPlayer();
    EXPECT_TRUE(called("LadeEffekt(9)"));
    EXPECT_EQ(h().HyperSample, 9);
}

TEST_F(HyperPlayer, StartVolumeAndRecording) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> sliders;
        std::vector<int32_t> matrix;
        bool recording;
        int32_t master, playback;
    };
    // The master cases fit 500 + slider / 2: 0 gives 500, 1000 gives 1000, and in EffectWords
    // 499.5 gives 749.75, which is expected as 750.
    const Case cases[] = {
        {"master slider 0 gives 500", {{"SCHVOLUME2", "0"}, {"SCHVOLUME1", "600"}}, {12, -1}, false, 500, 600},
        {"unreadable volume slider plays at 0 dB", {{"SCHVOLUME2", "1000"}}, {12, -1}, false, 1000, 1000},
        {"a first empty step starts silent", {{"SCHVOLUME2", "1000"}}, {-1, 12}, false, 0, 1000},
        {"recording goes to the new copy", {{"SCHVOLUME2", "1000"}}, {12, -1}, true, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds the fixture again: the log, the scripted modules and the fake studio
        // are emptied, and only HostFixture::SetUp runs again, so each case supplies its own
        // sliders.
        TearDown();
        log.clearAll();
        n.scripted.clear();
        n.modules.clear();
        n.studio = fake::EffectStudio(&log);
        HostFixture::SetUp();
        n.sliders = c.sliders;
        // The copy counts as present in every case, so its deletion is expected whether or not the
        // case records.
        n.existing = n.copy;  // an old copy is deleted before recording
        hyperModule(c.matrix);
        s().state().HyperAufnahme = c.recording;
        h().StarteHyperPlayer();
        EXPECT_EQ(n.studio.masterVolume, c.master);
        EXPECT_EQ(n.studio.playbackVolume, c.playback);
        EXPECT_TRUE(called("deleteFile(" + n.copy + ")"));
        // Only a recording start gives the studio a record file, and that file is the new copy.
        EXPECT_EQ(n.studio.recordFile, c.recording ? n.copy : "");
        EXPECT_TRUE(n.studio.playing);
    }
}

// a is the matrix value of the step being entered and b is the value of the step after it; the
// table gives the studio calls one block end must make and the HyperZustand it must leave behind.
TEST_F(HyperPlayer, BlockStepTable) {
    struct Case {
        int32_t a, b;
        bool recording;
        V calls;
        int32_t zustand;
    };
    // A note sets the volume from Mastervol and the pitch to value - 12 (5 gives -7). If the next
    // value is -2, a restart is prepared and the volume set again. -2 and -3 silence the master,
    // -4 sets the state to -1, and a next value of -3 prepares a stop only while recording.
    const Case cases[] = {
        {5, -1, false, {"SetMasterVolume 1000", "SetPitchTone -7"}, 0},
        {5, -2, false, {"SetMasterVolume 1000", "SetPitchTone -7", "PlaybackPrepareRestart 1", "SetMasterVolume 1000"}, 0},
        {-1, -1, false, {}, 0},
        {-2, -1, false, {"SetMasterVolume 0"}, 0},
        {-3, -1, false, {"SetMasterVolume 0"}, 0},
        {-4, -1, false, {}, -1},
        {-1, 12, false, {"PlaybackPrepareRestart 1"}, 0},
        {-1, -3, true, {"PlaybackPrepareStop"}, 0},
        {-1, -3, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        // Only the first case creates the scripted module; every later case rewrites that module's
        // matrix.
        ScriptedModule& m = n.scripted.empty() ? hyperModule({}) : *n.scripted.back();
        m.matrix = {0, c.a, c.b};
        h().Mastervol = 1000;
        // The recording flag and the state are set after the start, so each case's own values are
        // the ones in force when the block ends.
        h().StarteHyperPlayer();
        s().state().HyperAufnahme = c.recording;
        s().state().HyperZustand = 0;
        const int before = m.count("GetMatrixWert");
        mark();
        n.studio.endBlock(1);
        EXPECT_EQ(studioCalls(), c.calls);
        EXPECT_EQ(s().state().HyperZustand, c.zustand);
        // Each block step may read the matrix at most twice: once for the current step and once
        // for the next.
        EXPECT_LE(m.count("GetMatrixWert") - before, 2);
    }
}

TEST_F(HyperPlayer, BlockStepWhileStoppingFailingAndPreviewing) {
    ScriptedModule& m = hyperModule({0, 12, 12, 12});
    h().StarteHyperPlayer();
    // A fade-out: only pitch 0 and volume 0.
    s().state().HyperZustand = -3;
    mark();
    h().onBlockEnd(1);
    EXPECT_EQ(studioCalls(), (V{"SetPitchTone 0", "SetMasterVolume 0"}));
    // A failing matrix read counts as 0, a note.
    s().state().HyperZustand = 0;
    // Both matrix reads fail and both count as 0, so the pitch is 0 - 12 = -12, and the next step,
    // also 0, is a note that prepares a restart.
    m.failing = {1, 2};
    mark();
    h().onBlockEnd(2);
    EXPECT_EQ(studioCalls(), (V{"SetMasterVolume 1000", "SetPitchTone -12", "PlaybackPrepareRestart 1"}));
    // Not while the effect page previews, nor when the players stopped.
    n.preview = true;
    mark();
    h().onBlockEnd(3);
    EXPECT_TRUE(studioCalls().empty());
    n.preview = false;
    // With the effect page no longer previewing but the players stopped, a block end still makes
    // no studio call.
    n.running = false;
    h().onBlockEnd(3);
    EXPECT_TRUE(studioCalls().empty());
}

TEST_F(HostFixture, EffectWords) {
    struct Case {
        const char* word;
        const char* value;
        const char* name;
        V calls;
    };
    const Case cases[] = {
        {"REVERB", "active", "", {"EnableReverb 1"}},
        {"echo", "passive", "", {"EnableEcho 0"}},
        {"SCHVOLUME2", "0", "", {"SetMasterVolume 500"}},
        {"SCHVOLUME2", "1000", "", {"SetMasterVolume 1000"}},
        {"SCHVOLUME2", "499.5", "", {"SetMasterVolume 750"}},
        {"SCHVOLUME1", "333", "", {"PlaybackVolume 333"}},
        {"SCHREGLER1", "10", "", {"SetOverdriveFilter 10"}},
        {"SCHREGLER13", "7", "", {"SetReverbVolume 7"}},
        {"HyperBefehl", "AllesDeaktivieren", "",
         {"EnableChorus 0", "EnableMidsweep 0", "EnableOverdrive 0", "EnableReverb 0", "EnableEqualizer 0",
          "EnableEcho 0"}},
        {"HyperBefehl", "activatebutton", "REVERB", {"EnableReverb 1"}},
        {"NOSUCHWORD", "1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.value);
        mark();
        h().HypEffekte(c.word, c.value, c.name);
        EXPECT_EQ(studioCalls(), c.calls);
    }
    // The last SCHVOLUME2 case (499.5) is the value kept in Mastervol.
    EXPECT_EQ(h().Mastervol, 750);
    // The echo time's note length at each threshold.
    const std::pair<int, int> times[] = {{83, 32}, {84, 16}, {249, 16}, {250, 4}, {624, 4}, {625, 2}, {874, 2}, {875, 1}};
    for (auto [value, division] : times) {
        mark();
        h().HypEffekte("SCHREGLER3", std::to_string(value), "");
        EXPECT_EQ(studioCalls(), (V{"SetEchoTimeTakt 140 " + std::to_string(division)})) << value;
    }
}

// A repeated echo or reverb type word makes no second call, and a player start lets the same type
// be sent again.
TEST_F(HostFixture, EchoTypeIsSentOncePerStart) {
    hyperModule({12});
    mark();
    h().HypEffekte("ECHO2", "", "");
    h().HypEffekte("ECHO2", "", "");
    h().HypEffekte("REVERB3", "", "");
    h().HypEffekte("REVERB3", "", "");
    EXPECT_EQ(studioCalls(), (V{"SetEchoType 2", "SetReverbType 3"}));
    h().StarteHyperPlayer();
    mark();
    h().HypEffekte("ECHO2", "", "");
    EXPECT_EQ(studioCalls(), (V{"SetEchoType 2"}));
}

TEST_F(HostFixture, EqualiserText) {
    mark();
    // Both an empty text and "Passive" leave the equaliser untouched.
    h().HypEQSetzen("");
    h().HypEQSetzen("Passive");
    EXPECT_TRUE(studioCalls().empty());
    // The text is split at "$%$". 500 is expected as gain 0.5. The band given 1200, the unreadable
    // "x" and the bands with no value are all expected at gain 1, and the whole change sleeps once
    // for 10.
    h().HypEffekte("eqSliderChange", " 500$%$1200$%$x ", "");
    V expected = {"EnableEqualizer 1", "SetEqualizerGain 0 0.5"};
    for (int band = 1; band < 10; ++band) expected.push_back("SetEqualizerGain " + std::to_string(band) + " 1");
    EXPECT_EQ(studioCalls(), expected);
    EXPECT_EQ(n.slept, (std::vector<int32_t>{10}));
}

TEST_F(HostFixture, SoundChoice) {
    // Each library entry maps a sample number to a code and a name. The names match without regard
    // to case, and the edition decides which entry is chosen: Rilo3 expects 3 for "Hyper 1" and
    // Rilo4 expects 8.
    n.library = {{3, {"HYP01", "Hyper 1"}}, {5, {"XYZ", "Hyper 1"}}, {8, {"DAH02", "hyper 1"}}, {9, {"HYP02", "Hyper 2"}}};
    struct Case {
        core::EditionKind ed;
        const char* name;
        int32_t found;
    };
    const Case cases[] = {{core::EditionKind::Rilo3, "HYPER 1", 3},
                          {core::EditionKind::Rilo4, "Hyper 1", 8},
                          {core::EditionKind::Rilo3, "Hyper 9", 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        n.ed = c.ed;
        // The state is primed with 77, so an unknown name shows up as no change.
        s().state().HyperZustand = 77;
        h().PlayHyperSound(c.name);
        EXPECT_EQ(s().state().HyperZustand, c.found);
    }
    n.ed = core::EditionKind::Rilo3;
    // Choosing while the player runs restarts it with the new sound; else it just stops.
    n.running = true;
    // While the player runs, choosing a sound sets the sample and the preset name and leaves the
    // state at -2. While it is stopped, the state is -1.
    h().chooseSound("Hyper 2");
    EXPECT_EQ(h().HyperSample, 9);
    EXPECT_EQ(h().HyperPresetName, "Hyper 2.hyp");
    EXPECT_EQ(s().state().HyperZustand, -2);
    n.running = false;
    h().chooseSound("Hyper 1");
    EXPECT_EQ(h().HyperSample, 3);
    EXPECT_EQ(s().state().HyperZustand, -1);
    h().HyperListenSample = 4;
    // The surrounding spaces are trimmed. The preview clears the list sample and puts the found
    // sample number (9) into the state.
    h().previewSound("  Hyper 2 ");
    EXPECT_EQ(h().HyperListenSample, 0);
    EXPECT_EQ(s().state().HyperZustand, 9);
}

TEST_F(HostFixture, PresetDialogs) {
    ScriptedModule& m = hyperModule({});
    n.texts = {{"A_SAVE_HYP_TITLE", "Save"}, {"A_FILTER_HYP", "*.hyp"}, {"A_LOAD_HYP_TITLE", "Load"}};
    mark();
    h().HypSaveDialog();
    EXPECT_TRUE(called("saveFileDialog(Save,*.hyp,c:\\Yaxo\\HYPER\\Preset.hyp)"));
    struct Case {
        const char* answer;
        const char* saved;
    };
    // A name with its extension in any case is kept as it is, a path without one gets ".hyp", and
    // "ab" and an empty answer save nothing.
    const Case saves[] = {{"c:\\a.HYP", "c:\\a.HYP"}, {"c:\\a", "c:\\a.hyp"}, {"ab", nullptr}, {"", nullptr}};
    for (const Case& c : saves) {
        n.dialogAnswer = c.answer;
        mark();
        h().HypSaveDialog();
        EXPECT_EQ(called(std::string("Yaxo_m01.SavePresets(") + (c.saved ? c.saved : "") + ")"), c.saved != nullptr)
            << c.answer;
    }
    n.dialogAnswer = "abc";
    const int before = m.count("LoadPresets");
    h().HypLadeDialog();
    EXPECT_EQ(m.count("LoadPresets"), before);
    n.dialogAnswer = "c:\\p.hyp";
    mark();
    h().HypLadeDialog();
    EXPECT_TRUE(called("openFileDialog(Load,*.hyp,c:\\Yaxo\\HYPER\\)"));
    EXPECT_TRUE(called("fx.EnableChorus 0"));
    // The rejected "abc" made no load, and the accepted file accounts for both LoadPresets calls
    // counted here.
    EXPECT_EQ(m.count("LoadPresets"), before + 2);
}

TEST_F(HostFixture, MainLoopSendsThePlayTimeOnlyWhilePlaying) {
    ScriptedModule& m = hyperModule({});
    // A position of 44100 is expected as play time 1000, and a negative position is sent as 0.
    n.studio.position = 44100;
    h().HyperMainLoop();
    EXPECT_EQ(m.count("SetPlayTime"), 0);
    EXPECT_EQ(m.count("YaxoLoop"), 1);
    n.running = true;
    mark();
    h().HyperMainLoop();
    EXPECT_TRUE(called("Yaxo_m01.SetPlayTime(1000)"));
    n.studio.position = -5;
    mark();
    h().HyperMainLoop();
    EXPECT_TRUE(called("Yaxo_m01.SetPlayTime(0)"));
}

}  // namespace
}  // namespace yx::playback::testing
