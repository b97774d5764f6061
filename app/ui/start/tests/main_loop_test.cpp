/*
 * Tests the main loop's tick (SchleifenDurchlauf), the pass loop (Loop), the shut-down (Schluss
 * and UnloadHandler), temporary file removal, the quit question and the feature registry's orders.
 * The fakes record each service call in one log. LoopSetup adds an engine fake and a playback fake
 * to StartSetup and points the call logging at its log, so each test compares logged rows with an
 * expected sequence. Hooks let a test change state from inside a call: onTimer runs during
 * TimerUpdate, and the main window's onMessages runs in each pass's message step. That is how
 * tests bring in lost audio, session ends, pointer changes or quit requests at a chosen pass.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/ui/start/testing/recording_context.h"
#include "app/ui/start/testing/recording_seams.h"
#include "app/ui/start/tests/start_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

using namespace yx::ui;
using namespace yx::ui::testing;
using yx::playback::PlayState;
using yx::playback::Tool;
using yx::sys::testing::ScopedTestRoot;
using V = std::vector<std::string>;
using yx::core::Element;
using yx::core::elementNumber;
using yx::core::testing::callRow;
using yx::core::testing::valueRow;

namespace {

class FakeEngine : public RecordingEngineServices {
  public:
    // Logs the poll and returns the status the test put in recStatus.
    int32_t ARecTimer() override {
        invocation("ARecTimer");
        return recStatus;
    }
    std::string AGetString(int32_t n) override {
        invocation("AGetString", std::to_string(n));
        // An index past the end of namen gives an empty string.
        return n < static_cast<int32_t>(namen.size()) ? namen[static_cast<size_t>(n)] : std::string();
    }
    // Each call hands out and removes the oldest refused name. Once none are left it returns an
    // empty string, which ends the tick's asking.
    std::string AGetRefused() override {
        invocation("AGetRefused");
        if (refused.empty()) return {};
        std::string name = refused.front();
        refused.erase(refused.begin());
        return name;
    }
    int32_t recStatus = 0;
    std::vector<std::string> namen;
    std::vector<std::string> refused;  // what the engine refused to read, oldest first
};

class FakePlayback : public yx::playback::RecordingPlaybackServices {
  public:
    // Logs first and then runs the hook, so any state the hook changes takes effect from the rest
    // of the same tick.
    void TimerUpdate() override {
        invocation("TimerUpdate");
        if (onTimer) onTimer();
    }
    // With the default of -1 the rest test expects the full 100 ms wait; a positive value shortens
    // it.
    int64_t timerDueInMs() override { return timerDue; }
    std::function<void()> onTimer;
    int64_t timerDue = -1;
};

// A view the program shows as a feature (the visualiser's): the shut-down closes it first.
class ShownView : public yx::core::Feature, public yx::core::OnCloseView {
  public:
    explicit ShownView(CallLog& log) : log_(log) {}
    std::string_view name() const override { return "Animator"; }
    // Logs the close so the shut-down test can place it among the other steps.
    void closeView() override { log_.enter("closeView(Animator)"); }

  private:
    CallLog& log_;
};

struct LoopSetup : StartSetup {
    FakeEngine* engine;
    FakePlayback* playbackState;
    // The fakes are adopted by the context, which owns them; the raw pointers stay valid for the
    // setup's life.
    LoopSetup() {
        auto e = std::make_unique<FakeEngine>();
        engine = e.get();
        k.engine.put(*k.adopt(std::move(e)));
        auto w = std::make_unique<FakePlayback>();
        playbackState = w.get();
        k.playbackServices.put(*k.adopt(std::move(w)));
        k.logCall(&log);
    }
};

}  // namespace

TEST(Tick, FlagCombinationsGiveTheirCallSequences) {
    struct Case {
        const char* name;
        std::function<void(LoopSetup&)> configure;
        V expected;
    };
    // The rows of a tick with audio ready and nothing else going on.
    const V quiet = {"TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate", "AGetRefused", "Blender"};
    // Without audio the tick logs nothing at all.
    const Case cases[] = {
        {"no audio", [](LoopSetup& a) { a.k.audio.AudioBereit = false; }, {}},
        {"idle", [](LoopSetup&) {}, quiet},
        // While a song plays the tick waits for input a shorter while.
        {"playing",
         [](LoopSetup& a) { a.k.playbackState.Spielt = PlayState::Playing; },
         {"TastenAbfrage", "WaitForInput(16)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate", "PlayUpdate(0)", "Blender"}},
        {"drum track changed",
         [](LoopSetup& a) { a.k.tableSet->markDrumTrackChanged(); },
         {"ReadDrumSpur", "TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate",
          "AGetRefused", "Blender"}},
        {"audio lost in the timer update",
         [](LoopSetup& a) {
             a.k.playbackState.Spielt = PlayState::Playing;
             // Audio lost inside TimerUpdate ends the tick right there: no PlayUpdate and no
             // Blender row follow.
             a.playbackState->onTimer = [&a] { a.k.audio.AudioBereit = false; };
         },
         {"TastenAbfrage", "WaitForInput(16)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate"}},
        {"recording",
         [](LoopSetup& a) { a.k.playbackState.Aufnahme = true; },
         {"TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate", "ARecTimer",
          "AGetRefused", "Blender"}},
        {"shutting down",
         [](LoopSetup& a) {
             a.k.loop.Herunterfahren = true;
             a.k.playbackState.Aufnahme = true;
             // While shutting down the tick stops after the recording poll. Refused samples, the
             // blender and the active Hyper tool's loop are all skipped.
             a.k.tools.activate(Tool::Hyper);
         },
         {"TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate", "ARecTimer"}},
        {"all tools",
         [](LoopSetup& a) {
             // The tools are activated in one order, but their loops run as Hyper, Robot, Scratch,
             // Vocoder. That matches the registry's tick order, not the order of activation.
             for (Tool w : {Tool::Vocoder, Tool::Scratch, Tool::Robot, Tool::Hyper}) a.k.tools.activate(w);
         },
         {"TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate", "AGetRefused", "Blender",
          "HyperMainLoop", "RobotMainLoop", "ScratchMainLoop", "VocoderMainLoop"}},
    };
    for (const auto& f : cases) {
        LoopSetup a;
        a.k.audio.AudioBereit = true;
        // Audio is made ready before configure, so the no-audio case can turn it off again.
        f.configure(a);
        SchleifenDurchlauf(a.k);
        EXPECT_EQ(a.log.lineList(), f.expected) << f.name;
    }
}

// A tick a second after the last input, message or timer, with nothing playing, waits for
// input instead of sleeping 4 ms: as long as nothing is due, or until the blink's next look.
// A song that plays waits for the display's next frame.
TEST(Tick, AtRestTheTickWaitsForInput) {
    struct Case {
        const char* name;
        std::function<void(LoopSetup&)> meanwhile;  // between the first tick and the second
        const char* secondWait;
    };
    const Case cases[] = {
        {"a second with nothing from outside", [](LoopSetup&) {}, "WaitForInput(100)"},
        {"the blink's next look due sooner", [](LoopSetup& a) { a.playbackState->timerDue = 30; },
         "WaitForInput(30)"},
        {"input came meanwhile", [](LoopSetup& a) { ++a.clockSvc->inputs; }, "Sleep(4)"},
        {"a song plays", [](LoopSetup& a) { a.k.playbackState.Spielt = PlayState::Playing; }, "WaitForInput(16)"},
        {"a song plays, the display's next frame in 9 ms",
         [](LoopSetup& a) {
             a.k.playbackState.Spielt = PlayState::Playing;
             // Assumes the context's page services are the recording page services from the setup,
             // and sets the display's next frame there.
             static_cast<yx::ui::RecordingPageServices*>(&a.k.pages.get())->frameDue = 9;
         },
         "WaitForInput(9)"},
        {"recording", [](LoopSetup& a) { a.k.playbackState.Aufnahme = true; }, "Sleep(4)"},
        {"a tool is shown", [](LoopSetup& a) { a.k.tools.activate(Tool::Scratch); }, "Sleep(4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopSetup a;
        a.k.audio.AudioBereit = true;
        // The first tick at 5000 ms sets the time of the last activity; the second comes 1000 ms
        // later.
        a.clockSvc->zeit = 5000;
        SchleifenDurchlauf(a.k);
        a.clockSvc->zeit += 1000;
        c.meanwhile(a);
        // After the clear, row 0 is the key poll and row 1 the wait or sleep being tested.
        a.log.clearAll();
        SchleifenDurchlauf(a.k);
        ASSERT_GE(a.log.lineList().size(), 2u);
        EXPECT_EQ(a.log.lineList()[1], c.secondWait);
    }
}

TEST(Tick, EngineEndedRecordingStopsAndTellsTheUser) {
    LoopSetup a;
    a.k.audio.AudioBereit = true;
    a.k.playbackState.Aufnahme = true;
    a.k.playbackState.Spielt = PlayState::Playing;
    // The tick keeps this status as LetzterRecStatus, 0x12.
    a.engine->recStatus = 0x10 | 0x2;
    SchleifenDurchlauf(a.k);
    EXPECT_EQ(a.log.lineList(), (V{"TastenAbfrage", "WaitForInput(16)", "PlayBufferUpdate", "DPlayUpdate",
                                 "TimerUpdate", "PlayUpdate(0)", "ARecTimer", "AllStop(Normal)", "MeldungsBox(T14/48/T15)", "Blender"}));
    EXPECT_TRUE(a.k.playbackState.RecMeldung);
    EXPECT_EQ(a.k.audio.LetzterRecStatus, 0x12);
}

// The samples the engine refused to read wait while a song plays (a box would hold the pass
// that feeds it); once it has stopped, one box names them all.
TEST(Tick, RefusedSamplesAreNamedInOneBoxOnceTheSongHasStopped) {
    LoopSetup a;
    a.k.audio.AudioBereit = true;
    a.engine->refused = {"c:\\in\\linked.wav", "c:\\in\\other.wav"};
    a.k.playbackState.Spielt = PlayState::Playing;
    SchleifenDurchlauf(a.k);
    // Both names are still queued while the song plays: the tick does not ask for them.
    EXPECT_EQ(a.engine->refused.size(), 2u);
    a.k.playbackState.Spielt = PlayState::Stopped;
    a.log.clearAll();
    SchleifenDurchlauf(a.k);
    EXPECT_TRUE(a.engine->refused.empty());
    std::vector<std::string> boxes;
    for (const std::string& row : a.log.lineList())
        if (row.rfind("MeldungsBox", 0) == 0) boxes.push_back(row);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(a.log.lineList());
    // Each name appears in brackets followed by CRLF, in the order the engine refused them.
    EXPECT_NE(boxes[0].find("[c:\\in\\linked.wav]\r\n[c:\\in\\other.wav]\r\n"), std::string::npos) << boxes[0];
    a.log.clearAll();
    SchleifenDurchlauf(a.k);
    // The third tick asks once, gets an empty name and shows no box.
    EXPECT_EQ(std::count(a.log.lineList().begin(), a.log.lineList().end(), "AGetRefused"), 1);
    for (const std::string& row : a.log.lineList()) EXPECT_NE(row.rfind("MeldungsBox", 0), 0u) << row;
}

TEST(Loop, QuitDuringMessagesSkipsThatTickAndPointerTurnsNormalAtPass100) {
    LoopSetup a;
    a.k.audio.AudioBereit = true;
    a.mainWindow->onMessages = [&](int pass) {
        // The quit request comes in the message step of pass 150.
        if (pass == 150) a.k.loop.EndeAngefordert = true;
    };
    Loop(a.k);
    EXPECT_EQ(a.mainWindow->passes, 150);
    // One tick per pass except the last.
    EXPECT_EQ(std::count(a.log.lineList().begin(), a.log.lineList().end(), "TastenAbfrage"), 149);
    // The loop ends right after that pass's messages, without another tick.
    EXPECT_EQ(a.log.lineList().back(), "Nachrichten");
    ASSERT_EQ(a.mainWindow->pointerTrail.size(), 2u);
    // The start shows the hourglass, and pass 100 turns it back to the normal pointer.
    EXPECT_EQ(a.mainWindow->pointerTrail[0], Pointer::Hourglass);
    EXPECT_EQ(a.mainWindow->pointerTrail[1], Pointer::Normal);
    // The default pointer came in the 100th pass: after 99 ticks.
    const auto& z = a.log.lineList();
    auto normal = std::find(z.begin(), z.end(), "Zeiger(Normal)");
    EXPECT_EQ(std::count(z.begin(), normal, "TastenAbfrage"), 99);
    // The pass counter stays at 100 although 150 passes ran.
    EXPECT_EQ(a.k.loop.SchleifenZaehler, 100);
}

// The start's hourglass ends at pass 100 only when it still shows: a pointer the user's
// action set in the first passes (the erase button's) stays.
TEST(Loop, APointerSetInTheFirstPassesOutlastsTheStartsHourglass) {
    struct Case {
        const char* what;
        int setAtPass;  // 0: none
        Pointer set;
        std::vector<Pointer> trail;
    };
    // A busy hourglass set at pass 50 still shows at pass 100, so that pass ends it as well. The
    // erase pointer is kept.
    for (const Case& c : {Case{"nothing set", 0, Pointer::Normal, {Pointer::Hourglass, Pointer::Normal}},
                          Case{"the erase pointer at pass 50", 50, Pointer::Eraser, {Pointer::Hourglass, Pointer::Eraser}},
                          Case{"a busy hourglass at pass 50", 50, Pointer::Hourglass,
                               {Pointer::Hourglass, Pointer::Hourglass, Pointer::Normal}}}) {
        SCOPED_TRACE(c.what);
        LoopSetup a;
        a.k.audio.AudioBereit = true;
        a.mainWindow->onMessages = [&](int pass) {
            // Sets the pointer from inside the message step, as a user's action would.
            if (pass == c.setAtPass) a.mainWindow->ptr(c.set);
            // Ends the loop at pass 120, past pass 100, so each trail is complete.
            if (pass == 120) a.k.loop.EndeAngefordert = true;
        };
        Loop(a.k);
        EXPECT_EQ(a.mainWindow->pointerTrail, c.trail);
    }
}

TEST(Loop, ASessionEndRunsTheShutDownWithoutAQuestionAndEndsTheLoopInThatPass) {
    struct Case {
        const char* when;
        bool duringMessages;  // else during the tick, seen at the next pass's first test
        int passes, ticks;
    };
    // An end seen during messages skips that pass's tick, giving 4 ticks. An end during the tick
    // is seen at the next pass's first test, before its messages, giving 5 ticks; both runs stop
    // at 5 passes.
    for (const Case c : {Case{"during the messages of pass 5", true, 5, 4},
                         Case{"during the tick of pass 5", false, 5, 5}}) {
        SCOPED_TRACE(c.when);
        LoopSetup a;
        a.k.audio.AudioBereit = true;
        a.k.tableSet->markMixChanged();  // a changed song asks nothing either
        a.mainWindow->onMessages = [&](int pass) {
            if (c.duringMessages && pass == 5) a.mainWindow->sessionEnding = true;
        };
        a.playbackState->onTimer = [&] {
            // Sets the session end inside the timer update of pass 5's tick.
            if (!c.duringMessages && a.mainWindow->passes == 5) a.mainWindow->sessionEnding = true;
        };
        Loop(a.k);
        EXPECT_EQ(a.mainWindow->passes, c.passes);
        const auto& z = a.log.lineList();
        EXPECT_EQ(std::count(z.begin(), z.end(), "TastenAbfrage"), c.ticks);
        // A session end asks nothing, so no message box appears.
        EXPECT_EQ(std::count_if(z.begin(), z.end(), [](const std::string& l) { return l.rfind("MeldungsBox", 0) == 0; }), 0);
        // The shut-down in its order, after the last messages.
        const auto start = std::find(z.begin(), z.end(), "PlaybackStop");
        ASSERT_NE(start, z.end());
        // Every pass's messages come before the shut-down begins.
        EXPECT_EQ(std::count(z.begin(), start, "Nachrichten"), c.passes);
        EXPECT_EQ(std::vector<std::string>(start, start + 4), (V{"PlaybackStop", "AStop", "ADSoff", "AllStop(Normal)"}));
        EXPECT_NE(std::find(start, z.end(), "AEnd"), z.end());
        // Unloading the window is the last step.
        EXPECT_EQ(z.back(), "FensterEntladen");
        EXPECT_TRUE(a.k.loop.Herunterfahren);
        EXPECT_EQ(a.k.loop.SchlussZustand, ShutDownState::Begun);
    }
}

TEST(Loop, ASessionEndKeepsAChangedSongInTheDataFolderBeforeTheShutDown) {
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        LoopSetup a;
        a.k.audio.AudioBereit = true;
        a.k.startup.StartFertig = true;
        a.k.config.DatenOrdner = "c:\\d_yaxo3\\";
        if (changed) a.k.tableSet->markMixChanged();
        a.mainWindow->onMessages = [&](int pass) {
            if (pass == 2) a.mainWindow->sessionEnding = true;
        };
        Loop(a.k);
        const auto& z = a.log.lineList();
        // A changed song is kept as recovery.mix in DatenOrdner.
        const auto kept = std::find(z.begin(), z.end(), "keepSong(c:\\d_yaxo3\\recovery.mix)");
        if (!changed) {
            EXPECT_EQ(kept, z.end());
            continue;
        }
        ASSERT_NE(kept, z.end());
        // Playing and recording stopped first; the shut-down after it.
        EXPECT_EQ(*std::prev(kept), "AllStop(Normal)");
        // The song is kept before the shut-down's first step, the playback stop.
        EXPECT_LT(kept, std::find(z.begin(), z.end(), "PlaybackStop"));
    }
}

TEST(Loop, MessagePauseSkips24PassesOfMessageProcessing) {
    LoopSetup a;
    a.k.playbackState.NachrichtenPause = 24;
    int fit = 0;
    // Every message pass requests the end, so passes counts the message steps that actually ran.
    a.mainWindow->onMessages = [&](int) { a.k.loop.EndeAngefordert = true; };
    a.playbackState->onTimer = [&] { ++fit; };
    a.k.audio.AudioBereit = true;
    Loop(a.k);
    // Each of the 24 paused passes ran a tick without messages, counting NachrichtenPause down to
    // 0. The first message step then ended the loop.
    EXPECT_EQ(fit, 24);
    EXPECT_EQ(a.mainWindow->passes, 1);
    EXPECT_EQ(a.k.playbackState.NachrichtenPause, 0);
}

TEST(Schluss, RunsOnceInItsOrder) {
    LoopSetup a;
    // The library's save path is built from WindowsOrdner; the expected row shows it in the
    // Windows folder.
    a.k.config.ed = ChooseEdition("Vimsa");
    a.k.config.WindowsOrdner = "C:\\WINDOWS\\";
    a.k.audio.AudioBereit = true;
    ShownView view(a.log);
    a.k.features.add(view);
    a.k.features.activate(view);
    // Tools are marked created in one order, but they end and are released in the registry's
    // shut-down and release orders.
    for (Tool w : {Tool::Hyper, Tool::Robot, Tool::Scratch, Tool::Vocoder}) a.k.tools[w].markObjectCreated();
    // Only a changed library is saved during the shut-down.
    a.k.tableSet->markLibraryChanged();
    Schluss(a.k);
    Schluss(a.k);
    UnloadHandler(a.k);
    EXPECT_EQ(a.log.lineList(),
              (V{"Zeiger(Sanduhr)", "AllStop(Normal)", "PlaybackStop", "AStop", "ADSoff", "closeView(Animator)",
                 "AllStop(Normal)", "ADSoff", "GFX_SampleClose", "GFX_VolBarClose", "ArchiveSchliessen",
                 "BibliothekSpeichern(C:\\WINDOWS\\r_Yaxo3.inf)", "AExit", "WerkzeugBeenden(Scratch)",
                 "WerkzeugBeenden(Vocoder)", "WerkzeugBeenden(Hyper)", "WerkzeugBeenden(Robot)", "AEnd",
                 "WerkzeugFreigeben(Scratch)", "WerkzeugFreigeben(Hyper)", "WerkzeugFreigeben(Robot)",
                 "WerkzeugFreigeben(Vocoder)", "FensterEntladen", "DeAktiviereHyper",
                 // the second call only shows the hourglass; the unload handler does nothing
                 "Zeiger(Sanduhr)"}));
    EXPECT_TRUE(a.k.loop.Herunterfahren);
    EXPECT_TRUE(a.k.loop.EndeAngefordert);
    EXPECT_EQ(a.k.loop.SchlussZustand, ShutDownState::Begun);
    // The view leaves the registry before it goes out of scope, so the registry holds no reference
    // to it.
    a.k.features.remove(view);

    // Without audio and with an unchanged library only the first steps run.
    LoopSetup b;
    Schluss(b.k);
    // Without audio and with an unchanged library the shut-down stops after the first stop steps:
    // no view close, graphics close, library save or tool steps.
    EXPECT_EQ(b.log.lineList(), (V{"Zeiger(Sanduhr)", "AllStop(Normal)", "PlaybackStop", "AStop", "ADSoff"}));
}

TEST(KillTemps, RemovesTheTemporaryFilesAndLeavesPadPathsOutsideThem) {
    // The root comes before the setup, so all file work below stays inside the test root.
    ScopedTestRoot r;
    LoopSetup a;
    a.k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
    const std::string temp = yx::sys::tempFolder();
    a.k.config.TempOrdner = temp;
    for (int i = 0; i < 6; ++i)
        a.k.config.TempNames[static_cast<size_t>(i)] = temp + "_s_mall" + std::to_string(i + 1) + ".tmp";
    a.k.audio.AufnahmeTemp = temp + "zul32pa.tmp";
    a.k.audio.SpielerTemp = temp + "zul32pb.tmp";
    a.k.audio.WerkdateiNeu = temp + "zul33pb.tmp";
    a.k.audio.WerkdateiAlt = temp + "zul34pb.tmp";
    a.k.audio.DritteTemp = temp + "zul32pc.tmp";
    a.k.audio.clickPreviewTemp = temp + "zul32pv.tmp";
    a.k.audio.spokenPreviewTemp = temp + "zul32pw.tmp";
    std::vector<std::string> everyOne(a.k.config.TempNames.begin(), a.k.config.TempNames.end());
    for (const auto* n : {&a.k.audio.AufnahmeTemp, &a.k.audio.SpielerTemp, &a.k.audio.WerkdateiNeu,
                          &a.k.audio.WerkdateiAlt, &a.k.audio.DritteTemp, &a.k.audio.clickPreviewTemp,
                          &a.k.audio.spokenPreviewTemp})
        everyOne.push_back(*n);
    // Besides the named temporaries, KillTemps removes temp.flo in the program folder, the undo
    // file in the temp folder and the pad file that lies in the temp folder.
    everyOne.push_back("C:\\Yaxo\\Yaxo\\temp.flo");
    everyOne.push_back(temp + "R3JUNDO.TMP");
    everyOne.push_back(temp + "pad3.wav");
    ASSERT_TRUE(yx::sys::createFolderTree("C:\\Yaxo\\Yaxo"));
    for (const auto& n : everyOne) ASSERT_TRUE(yx::sys::writeFileAtomic(n, "x", 1)) << n;
    ASSERT_TRUE(yx::sys::writeFileAtomic("C:\\wichtig.doc", "x", 1));
    ASSERT_TRUE(yx::sys::writeFileAtomic("C:\\Yaxo\\Yaxo\\r_yaxo3d", "x", 1));
    a.tableSet->pads = {{3, temp + "pad3.wav"},
                        {4, "C:\\wichtig.doc"},
                        {5, temp + "..\\Yaxo\\Yaxo\\r_yaxo3d"},
                        {6, temp + "fehlt.wav"}};
    KillTemps(a.k.config, a.k.audio, *a.k.svc, *a.k.tableSet);
    for (const auto& n : everyOne) EXPECT_FALSE(yx::sys::fileExists(n)) << n;
    EXPECT_TRUE(yx::sys::fileExists("C:\\wichtig.doc"));
    // Both files outside the temp folder survive.
    EXPECT_TRUE(yx::sys::fileExists("C:\\Yaxo\\Yaxo\\r_yaxo3d"));
}

TEST(EndeMeldung, YesThenNoOnAChangedSongKeepsRunningAndReentryIsIgnored) {
    LoopSetup a;
    a.k.tableSet->markMixChanged();
    // 6 and 7 are the Windows Yes and No replies: yes to the changed-song question, no to the quit
    // question.
    a.texts->replies = {6, 7};
    const int32_t quit = elementNumber(Element::QuitButton);
    // A second press while asking.
    a.texts->onMessage = [&] { EndeMeldung(a.k, elementNumber(Element::QuitButton2)); };
    EndeMeldung(a.k, quit);
    // The press inside the question adds no rows. After the No the quit button goes passive and
    // its value is reset to 0.
    EXPECT_EQ(a.log.lineList(),
              (V{"AllStop(Normal)", "MeldungsBox(T61/4/T2)", "MeldungsBox(T1/4/T2)",
                 callRow("Plotpassiv", Element::QuitButton), valueRow("Wert", Element::QuitButton, 0)}));
    EXPECT_FALSE(a.k.loop.EndeAngefordert);
    // The question is over, and no end was requested.
    EXPECT_FALSE(a.k.loop.FrageLaeuft);

    LoopSetup b;
    // With the song unchanged, one Yes to the quit question ends the program and starts the
    // shut-down.
    b.texts->replies = {6};
    EndeMeldung(b.k, quit);
    EXPECT_TRUE(b.k.loop.EndeAngefordert);
    EXPECT_TRUE(b.k.loop.Herunterfahren);
}

namespace {

// A page written in a test: it records what the loop, the routing and the shut-down hand it.
class FakePage : public yx::core::Feature,
                 public yx::core::OnTick,
                 public yx::core::OnKey,
                 public yx::core::OnShutDown,
                 public yx::core::OnRelease {
  public:
    explicit FakePage(CallLog& log) : log_(log) {}
    std::string_view name() const override { return "FakePage"; }
    void tick() override { log_.enter("page tick"); }
    bool key(const yx::core::KeyEvent& e) override {
        log_.enter("page key(" + std::to_string(e.vk) + ")");
        // Takes every key it is given, so once active it ends the key routing.
        return true;
    }
    void shutDown() override { log_.enter("page shutDown"); }
    void release() override { log_.enter("page release"); }

  private:
    CallLog& log_;
};

}  // namespace

TEST(Features, TheProgramsOrderForTheTickAndTheShutDown) {
    RecordingStartContext k;
    // The tick order, the key order, the shut-down order and the release order are independent of
    // one another; each test below checks one of them.
    EXPECT_EQ(k.features.tickOrder(), (V{"Hyper", "Robot", "Scratch", "Vocoder", "Song recovery"}));
    // The scratch tool takes the keys first; the quit keys close the others' windows in turn.
    EXPECT_EQ(k.features.inputOrder(), (V{"Scratch", "Robot", "Vocoder", "Hyper", "Song recovery"}));
    // The song keeper leaves last: a tool that ends may still change the song.
    EXPECT_EQ(k.features.shutDownOrder(), (V{"Scratch", "Vocoder", "Hyper", "Robot", "Song recovery"}));
    EXPECT_EQ(k.features.releaseOrder(), (V{"Scratch", "Hyper", "Robot", "Vocoder", "Song recovery"}));
}

TEST(Features, APageAddedInATestGetsItsTickItsKeyAndItsShutDown) {
    LoopSetup a;
    a.k.audio.AudioBereit = true;
    FakePage page(a.log);
    // Between the robot voice and scratch in the tick, before the scratch tool for keys;
    // first to end, last to release.
    a.k.features.add(page, {.tick = 25, .input = 5, .shutDown = 5, .release = 200});
    a.k.tools.activate(Tool::Hyper);
    a.k.tools.activate(Tool::Scratch);
    // Marked created so the scratch tool's end and release rows appear in the shut-down.
    a.k.tools[Tool::Scratch].markObjectCreated();

    // Not active yet: no tick, no key (the scratch tool, which plays by keys, takes it). A key
    // goes the keyboard routing's way: the registry hands it to the first feature that takes it.
    SchleifenDurchlauf(a.k);
    // keyTaker hands the key to the first feature in key order that takes it. Before the page is
    // active that is the scratch tool, and the routing is logged as keyevent(65).
    const yx::core::Feature* taker = a.k.features.keyTaker({.vk = 65});
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(taker->name(), "Scratch");
    EXPECT_EQ(a.log.lineList(), (V{"TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate",
                                   "TimerUpdate", "AGetRefused", "Blender", "HyperMainLoop", "ScratchMainLoop", "keyevent(65)"}));

    a.log.clearAll();
    a.k.features.activate(page);
    // Only active features tick: the page's tick now appears between Hyper's and Scratch's loops.
    SchleifenDurchlauf(a.k);
    // Once active, the page comes before Scratch and takes the key.
    EXPECT_EQ(a.k.features.keyTaker({.vk = 65}), &page);
    EXPECT_EQ(a.log.lineList(),
              (V{"TastenAbfrage", "Sleep(4)", "PlayBufferUpdate", "DPlayUpdate", "TimerUpdate", "AGetRefused", "Blender",
                 "HyperMainLoop", "page tick", "ScratchMainLoop", "page key(65)"}));

    a.log.clearAll();
    Schluss(a.k);
    const auto& rows = a.log.lineList();
    // Returns the row's index, or the row count when it is missing, which the two asserts below
    // rule out.
    auto at = [&rows](const std::string& row) {
        return std::find(rows.begin(), rows.end(), row) - rows.begin();
    };
    ASSERT_LT(at("page shutDown"), static_cast<long>(rows.size()));
    ASSERT_LT(at("page release"), static_cast<long>(rows.size()));
    // The page ends after the engine exits and before the scratch tool ends. It is released after
    // the scratch tool and before the window unloads.
    EXPECT_LT(at("AExit"), at("page shutDown"));
    EXPECT_LT(at("page shutDown"), at("WerkzeugBeenden(Scratch)"));
    EXPECT_LT(at("AEnd"), at("WerkzeugFreigeben(Scratch)"));
    EXPECT_LT(at("WerkzeugFreigeben(Scratch)"), at("page release"));
    EXPECT_LT(at("page release"), at("FensterEntladen"));
}
