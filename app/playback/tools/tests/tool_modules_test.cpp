// Tool module creation (version check, registration anew, start inside the form), the
// tick and ends, and the forms' EventFunction tables.
#include "app/core/command_words.h"
#include "app/playback/tools/tests/tool_fixture.h"

namespace yx::playback::testing {
namespace {

class ModuleCreation : public ToolSwitchFixture {};

// A module is registered anew when the file's version is newer than the object's. With a file
// version of 0 the object's version alone decides: 1002279 is renewed and 1002280 is not. A single
// failed creation also leads to unregistering, registering and a second creation.
TEST_F(ModuleCreation, VersionDecidesRegistrationAnew) {
    struct Case {
        int32_t fileVersion, objectVersion;
        int createFailures;
        bool renewed;
    };
    const Case cases[] = {
        {1002004, 1002004, 0, false}, {1002005, 1002004, 0, true}, {0, 1002279, 0, true},
        {0, 1002280, 0, false},       {1002391, 1002391, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileVersion) + "/" + std::to_string(c.objectVersion));
        // Each case starts from no tool switch, an empty log and no modules, so s() builds the
        // switch again.
        sw.reset();
        log.clearAll();
        n.modules.clear();
        n.version = c.fileVersion;
        n.createFailures = c.createFailures;
        n.onCreate = [&](RecordingObject& m) {
            m.results["version"] = com::Value(kit::Long{c.objectVersion});
        };
        // This call must return a module in every case, including the one whose first creation
        // fails.
        com::Ref<com::Object> m = s().ModulErzeugen(1, s().form(ToolForm::Hyper), "Yaxo_hyper.ini", "hyper");
        EXPECT_TRUE(m);
        EXPECT_EQ(c.renewed, called("unregister(c:\\Yaxo Programs\\Yaxo\\Yaxo_m01.dll)"));
        if (c.renewed) {
            EXPECT_TRUE(
                inOrder({"unregister(c:\\Yaxo Programs\\Yaxo\\Yaxo_m01.dll)",
                         "register(c:\\Yaxo Programs\\Yaxo\\Yaxo_m01.dll)",
                         "createObject(Yaxo_m01.Yaxo_main)", "Yaxo_m01.SetPath(c:\\Yaxo Programs\\Yaxo\\)"}));
        }
    }
}

// After two failed creations there is still no module, yet the Hyper counts as shown. Its commands
// fail, and loop, close, quit and release go on without one. The close word still hides it, and
// exactly two creations are tried.
TEST_F(ModuleCreation, ASecondFailureLeavesAnEmptyObjectWhoseCallsFail) {
    n.createFailures = 2;
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    EXPECT_FALSE(s().module(Tool::Hyper));
    EXPECT_TRUE(s().state().hyperShown);
    EXPECT_TRUE(s().ModulBefehl(Tool::Hyper, "Visible").isFailed());
    s().mainLoop(Tool::Hyper);
    s().hyperEvent("YaxoBefehl", "close", "");
    EXPECT_FALSE(s().state().hyperShown);
    s().quit(Tool::Hyper);
    s().release(Tool::Hyper);
    EXPECT_EQ(2, countOf("createObject(Yaxo_m01.Yaxo_main)"));
}

// The module is started inside its form: the form becomes the module's com form, the module window
// is placed inside the form, and the form is placed inside the main window. A size of 0 makes the
// form as wide as the layout, 800 × 15 = 12000.
TEST_F(ModuleCreation, StartsInsideItsFormAndSizesIt) {
    gui::HWND moduleWindow = 0;
    n.onCreate = [&](RecordingObject& m) {
        m.results["version"] = com::Value(kit::Long{1002391});
        gui::CreateParams p;
        p.rect = {0, 0, 50, 40};
        moduleWindow = gui::createWindow(p);
        m.results["gethwnd"] = com::Value(kit::Long{moduleWindow});
        m.results["getsizex"] = com::Value(kit::Long{0});
    };
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    // The member name is split into two literals so that the hex escape ends before the "b";
    // otherwise the b would be read as part of the escape.
    EXPECT_TRUE(
        inOrder({"Yaxo_m01.SetPath(c:\\Yaxo Programs\\Yaxo\\)",
                 "Yaxo_m01.Instanz\xDC"
                 "bergabe(<object>)",
                 "Yaxo_m01.YaxoInit(c:\\Yaxo Programs\\Yaxo\\Yaxo_hyper.ini)",
                 "Yaxo_m01.SetComForm(<object>)", "Yaxo_m01.YaxoStart()",
                 "Yaxo_m01.SetYaxoWindow(" + std::to_string(s().form(ToolForm::Hyper).hWnd()) + ")",
                 "Yaxo_m01.FormVisible()", "Yaxo_m01.GetSizeX(hyper)", "Yaxo_m01.ModulBefehl(Visible)",
                 "Yaxo_m01.LoadPresets(c:\\Yaxo Programs\\Yaxo\\start.hyp)"}));
    EXPECT_EQ(com::Ref<com::Object>(&s().form(ToolForm::Hyper)), n.modules[0]->comForm);
    EXPECT_EQ(s().form(ToolForm::Hyper).hWnd(), gui::getParent(moduleWindow));
    EXPECT_EQ(n.main, s().form(ToolForm::Hyper).parent());
    EXPECT_TRUE(gui::isVisible(moduleWindow));
    EXPECT_EQ(800 * 15, s().form(ToolForm::Hyper).Width());

    // A scene size of its own: pixels times 15.
    n.onCreate = [](RecordingObject& m) {
        m.results["version"] = com::Value(kit::Long{1002391});
        m.results["getsizex"] = com::Value(kit::Long{320});
        m.results["getsizey"] = com::Value(kit::Long{240});
    };
    // A module that reports its own scene size gets a form of those pixels times 15: 320 × 15 wide
    // and 240 × 15 high.
    s().WerkzeugBefehl(core::tool_word::VocoderOn);
    EXPECT_EQ(320 * 15, s().form(ToolForm::Vocoder).Width());
    EXPECT_EQ(240 * 15, s().form(ToolForm::Vocoder).Height());
    // The open tool's window, with its title bar and frame, centred below the top bar (the
    // layout's first 80 of 960 rows where no bar ruler is laid out).
    const int32_t outerWidth = 320 + 2 * HostForm::kFrameWidth;
    EXPECT_EQ((PixelRect{(800 - outerWidth) / 2, 600 * 80 / 960, outerWidth,
                         240 + HostForm::kTitleBarHeight + HostForm::kFrameWidth}),
              s().state().ModulFenster);
}

// Switching the Hyper on, off and on again creates it once, loads start.hyp once and saves
// start.hyp once.
TEST_F(ModuleCreation, TickEndAndReleaseOfCreatedTools) {
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    s().WerkzeugBefehl(core::tool_word::HyperOff);
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    EXPECT_EQ(1u, n.modules.size());  // created once
    EXPECT_EQ(1, countOf("Yaxo_m01.LoadPresets(c:\\Yaxo Programs\\Yaxo\\start.hyp)"));
    EXPECT_EQ(1, countOf("Yaxo_m01.SavePresets(c:\\Yaxo Programs\\Yaxo\\start.hyp)"));
    s().mainLoop(Tool::Hyper);
    EXPECT_TRUE(called("Yaxo_m01.YaxoLoop()"));
    // Quitting a tool that was never created calls nothing.
    s().quit(Tool::Robot);  // never created: nothing
    s().quit(Tool::Hyper);
    EXPECT_EQ(1, countOf("Yaxo_m01.YaxoEnd()"));
    auto keep = n.modules[0];
    s().release(Tool::Hyper);
    EXPECT_FALSE(s().module(Tool::Hyper));
    // After the release, turning the Hyper off unregisters the module library through
    // DllUnregisterServer.
    s().DeAktiviereHyper();
    EXPECT_TRUE(called("DllUnregisterServer(c:\\Yaxo Programs\\Yaxo\\Yaxo_m01.dll)"));
}

TEST_F(ModuleCreation, ACloseRaisedInsideTheLoopHidesTheHyperDuringThatCall) {
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    RecordingObject& hyp = *n.modules[0];
    bool inLoop = false, hiddenInLoop = false;
    // While YaxoLoop runs, the hook raises a close through the module's com form and records
    // whether InVisible arrives before the loop call returns.
    hyp.onCall = [&](const std::string& member, std::span<com::Value> args) {
        if (member == "yaxoloop") {
            inLoop = true;
            std::string b = "YaxoBefehl", v1 = "close", v2;
            com::callName(*hyp.comForm, "EventFunction", nullptr, b, v1, v2);
            inLoop = false;
        }
        std::string word;
        if (member == "modulbefehl" && inLoop && args[0].variant().toText(word).isOk() && word == "InVisible")
            hiddenInLoop = true;
    };
    s().mainLoop(Tool::Hyper);
    EXPECT_TRUE(hiddenInLoop);
    EXPECT_FALSE(s().state().hyperShown);
    hyp.onCall = nullptr;
    // Switching on again shows the same module; no second one is created.
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    EXPECT_TRUE(s().state().hyperShown);
    EXPECT_EQ(1u, n.modules.size());
}

class HostProtocol : public ToolSwitchFixture {};

// Each case sends one event to the Hyper form and checks the neighbour calls, the state and the
// recording flag. "Rec" turns recording on, "PLAY" stops everything and sets the state to -2,
// "WAVE" does both and starts the wave, and "STOP" sets the state to -1.
TEST_F(HostProtocol, HyperRouting) {
    struct Case {
        const char *b, *v1, *v2;
        std::vector<std::string> expected;  // neighbour calls, in order; empty = none
        int32_t zustand = 0;
        bool recording = false;
    };
    const std::vector<Case> cases = {
        {"Slider", "x", "1", {"HypEffekte(Slider,x,1)"}},
        {"SCHVOL", "12", "", {"HypEffekte(SCHVOL,12,)"}},
        {"schbutton", "active", "", {}},
        {"get", "tempo", "3", {"HypEffekte(tempo,3,)"}},
        {"get", "SCHVOLUME1", "3", {}},
        {"get", "tempo", "passive", {}},
        {"ButtonAktiv", "SAVE", "active", {"HypEffekte(ButtonAktiv,SAVE,active)", "savePresetDialog"}},
        {"ButtonAktiv", "Load", "active", {"loadPresetDialog"}},
        {"ButtonAktiv", "Rec", "active", {}, 0, true},
        {"ButtonAktiv", "PLAY", "active", {"AllStop(Normal)"}, -2},
        {"ButtonAktiv", "WAVE", "ACTIVE", {"AllStop(Normal)", "Yaxo_m01.StarteWave()"}, -2, true},
        {"ButtonAktiv", "ACTIVE2", "active", {"HypEffekte(ButtonAktiv,ACTIVE2,active)"}},
        {"ButtonAktiv", "PLAY", "passive", {}},
        {"YaxoBefehl", "Buttonpressed", "STOP", {}, -1},
        {"YaxoBefehl", "SetzeName", "bass", {"chooseHyperSound(bass)"}},
        {"YaxoBefehl", "ListDblclick", "bass", {"previewHyperSound(bass)"}},
        {"YaxoKeyCode", "79", "", {"loadPresetDialog"}},
        {"YaxoKeyCode", "83", "", {"savePresetDialog"}},
    };
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.b) + "/" + c.v1 + "/" + c.v2);
        log.clearAll();
        s().state().HyperZustand = 0;
        s().state().HyperAufnahme = false;
        std::string b = c.b, v1 = c.v1, v2 = c.v2;
        s().form(ToolForm::Hyper).EventFunction(b, v1, v2);
        std::vector<std::string> hostCalls;
        for (const std::string& l : calls())
            if (l.rfind("HypEffekte", 0) != 0 || !c.expected.empty()) hostCalls.push_back(l);
        if (c.expected.empty()) {
            EXPECT_TRUE(hostCalls.empty()) << (hostCalls.empty() ? "" : hostCalls[0]);
        }
        auto it = calls().begin();
        // Each expected line is searched for from where the one before it was found, so the lines
        // must appear in this order.
        for (const std::string& e : c.expected) {
            it = std::find(it, calls().end(), e);
            EXPECT_NE(calls().end(), it) << e;
        }
        EXPECT_EQ(c.zustand, s().state().HyperZustand);
        EXPECT_EQ(c.recording, s().state().HyperAufnahme);
    }
    // Closing words: "close" stops first; key 27 is a numeric test.
    for (const char* v1 : {"27.0", "27"}) {
        s().WerkzeugBefehl(core::tool_word::HyperOn);
        std::string b = "YaxoKeyCode", a = v1, c;
        s().form(ToolForm::Hyper).EventFunction(b, a, c);
        EXPECT_FALSE(s().state().hyperShown) << v1;
    }
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    log.clearAll();
    std::string b = "YaxoBefehl", a = "close", c;
    s().form(ToolForm::Hyper).EventFunction(b, a, c);
    // Closing stops all playback before the module is made invisible.
    EXPECT_TRUE(inOrder({"AllStop(Normal)", "Yaxo_m01.ModulBefehl(InVisible,)"}));
    EXPECT_FALSE(s().state().hyperShown);
}

// "off" means the word must hide the tool, and an empty expectation means no call at all while the
// tool stays shown.
TEST_F(HostProtocol, ScratchRobotAndVocoderRouting) {
    struct Case {
        ToolForm form;
        const char *b, *v1, *v2;
        const char* expected;  // a neighbour call, or a word's effect: "off"
    };
    const Case cases[] = {
        {ToolForm::Scratch, "HyperKeyCode", "27", "", "off"},
        {ToolForm::Scratch, "HyperBefehl", "close", "", "off"},
        {ToolForm::Scratch, "HyperBefehl", "TurnTableR", "", ""},
        {ToolForm::Scratch, "HyperBefehl", "PlayScratch", "", "AllStop(Normal)"},
        {ToolForm::Scratch, "HyperBefehl", "PlayWave", "c:\\t.wav", "PlayWaveSample(c:\\t.wav)"},
        {ToolForm::Scratch, "HyperBefehl", "SaveWave", "c:\\t.wav", "saveTake(c:\\t.wav)"},
        {ToolForm::Scratch, "HyperBefehl", "ScrollerChanged", "FADER_SCROLLER", "songLevelFromFader"},
        {ToolForm::Scratch, "HyperBefehl", "ScrollerChanged", "OTHER", ""},
        {ToolForm::Scratch, "YaxoBefehl", "close", "", ""},
        {ToolForm::Robot, "YaxoKeyCode", "27", "", "off"},
        {ToolForm::Robot, "YaxoKeyCode", "27.0", "", ""},
        {ToolForm::Robot, "YaxoBefehl", "CLOSE", "", "off"},
        {ToolForm::Robot, "YaxoBefehl", "robotplay", "", "ADSoff"},
        {ToolForm::Robot, "YaxoBefehl", "savespeak", "c:\\s.wav", "saveTake(c:\\s.wav)"},
        {ToolForm::Robot, "YaxoBefehl", "savespeak", "", ""},
        {ToolForm::Robot, "YaxoBefehl", "fxsave", "c:\\s.wav", "saveTakeToEffectPage(c:\\s.wav)"},
        {ToolForm::Robot, "HyperBefehl", "CLOSE", "", ""},
        {ToolForm::Vocoder, "YaxoKeyCode", "27", "", "off"},
        {ToolForm::Vocoder, "yaxobefehl", "close", "", "off"},
        {ToolForm::Vocoder, "YaxoBefehl", "savevocoder", "c:\\v.wav", "saveTake(c:\\v.wav)"},
        {ToolForm::Vocoder, "YaxoBefehl", "robotplay", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toolFormName(c.form)) + " " + c.b + "/" + c.v1 + "/" + c.v2);
        const char* word = c.form == ToolForm::Scratch ? "scratch"
                           : c.form == ToolForm::Robot ? "robot"
                                                       : "vocoder";
        // Each case switches its tool on first and clears the log, so only the event's own calls
        // are counted.
        s().WerkzeugBefehl(std::string(word) + " on");
        log.clearAll();
        std::string b = c.b, v1 = c.v1, v2 = c.v2;
        s().form(c.form).EventFunction(b, v1, v2);
        const bool shown = c.form == ToolForm::Scratch ? s().state().scratchShown
                           : c.form == ToolForm::Robot ? s().state().robotShown
                                                       : s().state().vocoderShown;
        const std::string expected = c.expected;
        // The tool must be hidden exactly when the case expects "off".
        EXPECT_EQ(expected != "off", shown);
        if (expected.empty()) {
            EXPECT_TRUE(calls().empty()) << calls().front();
        } else if (expected != "off") {
            EXPECT_TRUE(called(expected));
        }
    }
}

}  // namespace
}  // namespace yx::playback::testing
