// The key-down and key-press handlers over recording neighbours: the order of the steps,
// the quit keys, Space for play and stop, navigation, the page keys, delete and the Ctrl
// shortcuts.
#include "app/ui/input/key_routing.h"

#include <algorithm>
#include <functional>

#include "app/core/command_words.h"
#include "app/core/feature.h"
#include "app/core/message_box.h"
#include "app/core/testing/call_rows.h"
#include "app/core/text_slots.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/playback/tools.h"
#include "app/ui/commands/tests/command_fixture.h"
#include "app/ui/input/testing/recording_key_routing.h"

namespace yx::ui::input {
namespace {

using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using core::testing::callRow;

// What the recording port logs for the stop that only closes the quick slider.
const std::string kQuickSliderStopLine = "SofortAus(" + std::string(core::stop_word::QuickSliderOnly) + ")";

using commands::testing::CommandFixture;

using playback::Tool;

// The message boxes the cases expect, their text and title slots named.
const std::string kDeleteSelectedBox = core::testing::boxRow(
    core::TextSlot::DeleteSelectedQuestion, core::kYesNoExclamation, core::TextSlot::DeleteSelectedTitle);

class FakeKeys : public RecordingKeyPort {
  public:
    bool log = false, band = false, preview = false;
    int32_t parts = 0, bar = 0, copiedTrack = 5;
    bool logOn() override { return log; }
    bool rubberBandVisible() override { return band; }
    int32_t RingTeilZaehler() override { return parts; }
    bool previewPlays() override { return preview; }
    int32_t playBar() override { return bar; }
    int32_t ErsteKopierteSpur() override { return copiedTrack; }
};

// The tools' side of the playback services: the tool switch's words and the keys a tool's
// module is sent.
class ToolPlay : public playback::RecordingPlaybackServices {
  public:
    // What the scratch scene does with a key it is sent.
    std::function<void(int32_t)> scene;
    void toolKey(Tool t, int32_t keyCode) override {
        RecordingPlaybackServices::toolKey(t, keyCode);
        if (scene) scene(keyCode);
    }
};

// A page registered as a feature: it takes the keys it is given while active, closes its
// window on the quit keys' word while the window is up, and keeps the keys it claims from the
// program, active or not.
class KeyPage : public core::Feature, public core::OnKey, public core::OnCommand, public core::OnKeyClaim {
  public:
    std::string_view name() const override { return "KeyPage"; }
    bool key(const core::KeyEvent& e) override {
        keys.push_back(e.vk);
        return takesKeys;
    }
    bool command(std::string_view word) override {
        if (word != core::kCloseWindowCommand || !windowUp) return false;
        windowUp = false;
        return true;
    }
    bool claims(const core::KeyEvent& e) override {
        return std::find(claimed.begin(), claimed.end(), e.vk) != claimed.end();
    }
    std::vector<int32_t> keys, claimed;
    bool takesKeys = false, windowUp = false;
};

// A view with a selection of its own: it answers Ctrl+A while it shows.
class SelectAllView : public core::Feature, public core::OnTypedKey {
  public:
    std::string_view name() const override { return "SelectAllView"; }
    bool typed(int32_t character) override {
        if (!shows || character != 1) return false;
        ++selected;
        return true;
    }
    bool shows = false;
    int32_t selected = 0;
};

struct Keys : CommandFixture {
    FakeKeys keys;
    core::FeatureRegistry features;
    ToolPlay toolPlay;
    playback::ToolSet tools{features, [this]() -> playback::PlaybackServices& { return toolPlay; }};
    bool splash = false, firstActivation = false, startFertig = true;
    int shutDownState = 0;  // 0 running, 1 begun, 2 input seen
    bool shuttingDown = false;
    commands::InputWords words;
    bool escGuard = false;
    std::unique_ptr<KeyRouting> routing;

    Keys() {
        keys.setCallLog(&log);
        toolPlay.setCallLog(&log);
        routing = std::make_unique<KeyRouting>(KeyContext{
            *commands, keys,
            StartFlags{&splash, &firstActivation, &startFertig,
                       [this] {
                           if (shutDownState == 1) shutDownState = 2;
                       },
                       [this] { return shuttingDown; }, [this] { return shutDownState == 1; }},
            features, words, escGuard});
    }
    void show(Tool t, bool on) {
        if (on)
            tools.activate(t);
        else
            tools.deactivate(t);
    }
    // The key code after the handler.
    int32_t down(int32_t vk, int32_t shift = 0) {
        int32_t code = vk;
        routing->keyDown(code, shift);
        return code;
    }
};

TEST_F(Keys, EarlyStepsScratchFirstShutDownConversionQuestionAndSplash) {
    show(Tool::Scratch, true);
    keys.log = true;
    down(kKeyRight);
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "Log(taste start)");
    EXPECT_EQ(calls()[1], "keyevent(39)");

    show(Tool::Scratch, false);
    keys.log = false;
    shutDownState = 1;
    log.clearAll();
    EXPECT_EQ(down(kKeyRight), 0);
    EXPECT_EQ(shutDownState, 2);
    EXPECT_FALSE(called(kQuickSliderStopLine));
    shutDownState = 0;

    sound.pending = true;  // the conversion question stays pending: the key stops
    log.clearAll();
    down(kKeyRight);
    EXPECT_LT(at(kQuickSliderStopLine), at("KonvertFrage"));
    EXPECT_FALSE(called("TaktVor"));
    sound.pending = false;

    splash = true;
    view.sampi = true;
    log.clearAll();
    down(kKeyRight);
    EXPECT_FALSE(splash);
    EXPECT_TRUE(called("SampiAus"));
    EXPECT_FALSE(called("TaktVor"));  // the splash swallowed this one
    window.now = 4242;
    down(kKeyRight);
    EXPECT_TRUE(called("TaktVor"));
    EXPECT_EQ(words.LetzteTasteZeit, 4242);
}

TEST_F(Keys, EscGuardAltF4AndTheToolsBeforeTheQuitQuestion) {
    escGuard = true;
    down(kKeyEscape);
    EXPECT_FALSE(called(callRow("EndeMeldung", Element::NoElement)));
    EXPECT_FALSE(escGuard);
    down(kKeyEscape);
    EXPECT_TRUE(called(callRow("EndeMeldung", Element::NoElement)));

    struct Case {
        const char* name;
        int32_t vk, shift;
        bool scratch, hyper, robot, vocoder;
        std::string call;  // "" = no quit question
    } cases[] = {
        {"Alt+F4 with Hyper", kKeyF4, 4, false, true, false, false, "WerkzeugBefehl(Hyper off)"},
        {"Esc with scratch", kKeyEscape, 0, true, true, false, false, "WerkzeugBefehl(Scratch off)"},
        {"Esc with the robot voice", kKeyEscape, 0, false, false, true, false, "WerkzeugBefehl(Robot off)"},
        {"Esc with the vocoder", kKeyEscape, 0, false, false, false, true, "WerkzeugBefehl(Vocoder off)"},
        {"Alt+F4", kKeyF4, 4, false, false, false, false, callRow("EndeMeldung", Element::NoElement)},
        {"Alt+Shift+F4 is no quit key", kKeyF4, 5, false, false, false, false, ""},
        {"F4 alone", kKeyF4, 0, false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clearAll();
        show(Tool::Scratch, c.scratch);
        show(Tool::Hyper, c.hyper);
        show(Tool::Robot, c.robot);
        show(Tool::Vocoder, c.vocoder);
        down(c.vk, c.shift);
        for (const std::string& row :
             {std::string("WerkzeugBefehl(Hyper off)"), std::string("WerkzeugBefehl(Scratch off)"),
              std::string("WerkzeugBefehl(Robot off)"), std::string("WerkzeugBefehl(Vocoder off)"),
              callRow("EndeMeldung", Element::NoElement)})
            EXPECT_EQ(called(row), c.call == row) << row;
    }
}

TEST_F(Keys, EscClosedByTheScratchSceneItselfAsksNoQuitQuestion) {
    // The scene closes its tool on Esc before the quit keys are looked at: the key still
    // belongs to the scratch tool, so the program does not ask whether to quit, and the
    // Hyper's window behind it stays.
    show(Tool::Scratch, true);
    show(Tool::Hyper, true);
    toolPlay.scene = [this](int32_t code) {
        if (code == kKeyEscape) show(Tool::Scratch, false);
    };
    down(kKeyEscape);
    EXPECT_TRUE(called("keyevent(27)"));
    EXPECT_FALSE(called(callRow("EndeMeldung", Element::NoElement)));
    EXPECT_FALSE(called("WerkzeugBefehl(Hyper off)"));
    // The next Esc, with the scratch tool off, reaches no scene and closes the Hyper.
    log.clearAll();
    down(kKeyEscape);
    EXPECT_FALSE(called("keyevent(27)"));
    EXPECT_TRUE(called("WerkzeugBefehl(Hyper off)"));
    EXPECT_FALSE(called(callRow("EndeMeldung", Element::NoElement)));
    // With every tool off, Esc is the quit key again.
    show(Tool::Hyper, false);
    log.clearAll();
    down(kKeyEscape);
    EXPECT_TRUE(called(callRow("EndeMeldung", Element::NoElement)));
}

TEST_F(Keys, ARegisteredFeatureGetsKeysOnlyWhileActiveAndClosesItsWindowBeforeTheQuitQuestion) {
    KeyPage page;
    features.add(page);
    down(kKeyRight);
    EXPECT_TRUE(page.keys.empty()) << "not active: no key";
    EXPECT_TRUE(called("TaktVor")) << "the routing's own step still runs";

    features.activate(page);
    log.clearAll();
    down(kKeyRight);
    EXPECT_EQ(page.keys, std::vector<int32_t>{kKeyRight});
    EXPECT_TRUE(called("TaktVor")) << "a feature that leaves the key leaves the routing's steps";

    // A feature with its window up closes it on Esc; the program asks nothing.
    page.windowUp = true;
    log.clearAll();
    down(kKeyEscape);
    EXPECT_FALSE(page.windowUp);
    EXPECT_FALSE(called(callRow("EndeMeldung", Element::NoElement)));
    log.clearAll();
    down(kKeyEscape);
    EXPECT_TRUE(called(callRow("EndeMeldung", Element::NoElement)));

    // A key it takes is its own: the quit key asks the page only, even over a tool's window.
    page.takesKeys = true;
    page.windowUp = true;
    show(Tool::Robot, true);
    log.clearAll();
    down(kKeyEscape);
    EXPECT_FALSE(page.windowUp);
    EXPECT_FALSE(called("WerkzeugBefehl(Robot off)"));
    EXPECT_FALSE(called(callRow("EndeMeldung", Element::NoElement)));

    features.deactivate(page);
    page.keys.clear();
    log.clearAll();
    down(kKeyEscape);
    EXPECT_TRUE(page.keys.empty());
    EXPECT_TRUE(called("WerkzeugBefehl(Robot off)"));
}

TEST_F(Keys, SpaceStopsOnlyAfterFourRingPartsAndOtherSourcesStopAtOnce) {
    commands->OKlick(elementNumber(Element::PlayButton));
    ASSERT_TRUE(playback.playing());
    keys.band = true;  // a visible rubber band stops every key
    EXPECT_EQ(down(kKeySpace), kKeySpace);
    keys.band = false;

    keys.parts = 3;
    log.clearAll();
    EXPECT_EQ(down(kKeySpace), kKeySpace);
    EXPECT_TRUE(playback.playing());
    EXPECT_FALSE(called("OKlick"));

    keys.parts = 4;
    keys.log = true;
    log.clearAll();
    EXPECT_EQ(down(kKeySpace), 0);
    EXPECT_FALSE(playback.playing());
    EXPECT_EQ(playback.NachrichtenPause, 8);
    EXPECT_LT(at(callRow("PlotaktivSchnell", Element::StopButton)), at("BlendFertig"));
    EXPECT_LT(at("BlendFertig"), at("AllStop(Normal)"));
    EXPECT_LT(at("AllStop(Normal)"), at(callRow("Plotpassiv", Element::StopButton)));
    EXPECT_LT(at(callRow("Plotpassiv", Element::StopButton)), at("Log(taste stop)"));

    // Stopped, but a preview, a pending restart or a recording plays: stopped at once; on
    // the pad page 59 is not drawn.
    looks.mask = pageBitNumber(PageBit::Pads);
    for (int source = 0; source < 3; ++source) {
        SCOPED_TRACE(source);
        keys.preview = source == 0;
        playback.NeustartMarke = source == 1 ? 1 : 0;
        playback.Aufnahme = source == 2;
        playback.NachrichtenPause = 0;
        log.clearAll();
        EXPECT_EQ(down(kKeySpace), 0);
        EXPECT_TRUE(called("ADSoff"));
        EXPECT_FALSE(called(callRow("PlotaktivSchnell", Element::StopButton)));
        EXPECT_EQ(playback.NachrichtenPause, 8);
    }
}

TEST_F(Keys, SpaceWhileStoppedPlaysExceptOnThePadPageOfPadEffectEditions) {
    log.clearAll();
    EXPECT_EQ(down(kKeySpace), 0);
    EXPECT_TRUE(playback.playing());
    EXPECT_LT(at(callRow("Plotaktiv", Element::PlayButton)), at("PlayInit(Normal)"));
    EXPECT_EQ(playback.NachrichtenPause, 8);
    commands->OKlick(elementNumber(Element::PlayButton));
    ASSERT_FALSE(playback.playing());

    looks.mask = pageBitNumber(PageBit::Pads);
    edition.PadEffekte = true;
    EXPECT_EQ(down(kKeySpace), kKeySpace);
    EXPECT_FALSE(playback.playing());
    edition.PadEffekte = false;
    down(kKeySpace);
    EXPECT_TRUE(playback.playing());

    commands->OKlick(elementNumber(Element::PlayButton));
    startFertig = false;  // nothing before the start is done
    down(kKeySpace);
    EXPECT_FALSE(playback.playing());
}

TEST_F(Keys, HelpImportAndNothingPastThemBeforeTheStartIsDone) {
    wert(elementNumber(Element::HelpButton)) = 1;
    down(kKeyF1);
    EXPECT_LT(at(callRow("Plotaktiv", Element::HelpButton)), at("Hilfe"));
    EXPECT_LT(at("AllStop(Normal)"), at("Hilfe"));
    EXPECT_EQ(wert(elementNumber(Element::HelpButton)), 0);

    // A feature that claims F1 keeps the help shut; its other keys leave F1 alone.
    KeyPage page;
    features.add(page);
    struct Case {
        std::vector<int32_t> claimed;
        bool help;
    } cases[] = {{{}, true}, {{kKeyF1}, false}, {{kKeyI}, true}};
    for (const Case& c : cases) {
        page.claimed = c.claimed;
        log.clearAll();
        down(kKeyF1);
        EXPECT_EQ(called("Hilfe"), c.help) << c.claimed.size();
        EXPECT_TRUE(page.keys.empty()) << "the page is not active: the key is only claimed";
    }
    features.remove(page);
    looks.mask = pageBitNumber(PageBit::Main);
    for (int32_t shift : {0, 1, 2, 4}) {
        log.clearAll();
        down(kKeyI, shift);
        EXPECT_EQ(called("WaveImport(1)"), shift != 0) << shift;
    }
    startFertig = false;
    log.clearAll();
    down(kKeyI, 2);
    EXPECT_TRUE(called("WaveImport(1)"));
    for (int32_t vk : {kKeyRight, kKeyHome, kKeyUp, kKeyPageDown, kKeyDelete}) down(vk);
    EXPECT_FALSE(called("TaktVor"));
    EXPECT_FALSE(called("ListeHoch"));
    EXPECT_FALSE(called("RotPlayRestart"));
    EXPECT_FALSE(called(kDeleteSelectedBox));
}

TEST_F(Keys, ArrowsHomeEndAndListKeys) {
    struct Case {
        int32_t vk;
        const char* command;
        bool scrollReset;
    } cases[] = {{kKeyRight, "TaktVor", true}, {kKeyLeft, "TaktZurueck", true}, {kKeyHome, "TaktAufNull", false},
                 {kKeyEnd, "MixEndeBerechnen", false}, {kKeyUp, "ListeHoch", false},
                 {kKeyDown, "ListeRunter", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        log.clearAll();
        down(c.vk);
        EXPECT_TRUE(called(c.command));
        EXPECT_EQ(called("AutoScrollAus"), c.scrollReset);
        EXPECT_TRUE(called("Refresh"));
    }
    log.clearAll();
    down(kKeyRight);
    EXPECT_LT(at(callRow("Plotaktiv", Element::BarForwardButton)), at("TaktVor"));
    EXPECT_LT(at("TaktVor"), at(callRow("Plotpassiv", Element::BarForwardButton)));
    EXPECT_EQ(commands->state.GehaltenesObjekt, 63);
}

TEST_F(Keys, ClearWhilePlayingCentresTheArrangerOnThePlayBar) {
    down(kKeyClear);  // stopped: nothing
    EXPECT_FALSE(called("ErsterTakt(0)"));
    commands->OKlick(elementNumber(Element::PlayButton));
    for (auto [bar, first] : {std::pair{20, 12}, std::pair{5, 0}}) {
        keys.bar = bar;
        down(kKeyClear);
        EXPECT_EQ(view.first, first);
        EXPECT_EQ(view.cursor, bar);
    }
    EXPECT_TRUE(called("AlleSpurenNeu"));
}

TEST_F(Keys, PageKeysMoveNineteenBarsAndClamp) {
    view.visible = 22;
    view.maxBars = 100;
    struct Case {
        int32_t vk, first, cursor, expectFirst, expectCursor;
    } cases[] = {
        {kKeyPageDown, 10, 12, 29, 29}, {kKeyPageDown, 70, 70, 78, 99}, {kKeyPageDown, 78, 99, 78, 99},
        {kKeyPageUp, 40, 45, 21, 21},   {kKeyPageUp, 10, 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vk) + " from " + std::to_string(c.first));
        view.first = c.first;
        view.cursor = c.cursor;
        log.clearAll();
        down(c.vk);
        EXPECT_EQ(view.first, c.expectFirst);
        EXPECT_EQ(view.cursor, c.expectCursor);
        EXPECT_LT(view.cursor, view.maxBars);
        EXPECT_TRUE(called("Ansicht(" + std::to_string(c.expectFirst * 128) + ")"));
        EXPECT_EQ(called("ZSpuren"), c.first != c.expectFirst);
        EXPECT_TRUE(called("RotPlayRestart"));
        EXPECT_TRUE(called("TaktNummerZeichnen(" + std::to_string(c.cursor - c.first + 1) + ",-1)"));
    }
}

TEST_F(Keys, DeleteAndBackspaceDeleteListEntriesOrAskForThePlacements) {
    looks.mask = pageBitNumber(PageBit::SoundGroups);
    view.selected = true;
    down(kKeyDelete);
    EXPECT_TRUE(called("imloe"));
    EXPECT_FALSE(called(kDeleteSelectedBox));

    for (int32_t mask : {1, 32}) {
        looks.mask = mask;
        view.selected = false;
        window.answer = 7;
        log.clearAll();
        down(kKeyBack);
        EXPECT_TRUE(called(kDeleteSelectedBox));
        EXPECT_FALSE(called("UndoSpeichern"));
        window.answer = 6;
        log.clearAll();
        down(kKeyDelete);
        EXPECT_LT(at("AllStop(Normal)"), at(kDeleteSelectedBox));
        EXPECT_LT(at(kDeleteSelectedBox), at("UndoSpeichern"));
        EXPECT_LT(at("UndoSpeichern"), at("AuswahlLoeschen"));
        EXPECT_TRUE(called("ZSpuren"));
    }
    log.clearAll();
    down(kKeyDelete, 1);  // with a shift key: nothing
    looks.mask = pageBitNumber(PageBit::Pads);
    down(kKeyDelete);  // the pad page: nothing
    EXPECT_FALSE(called(kDeleteSelectedBox));
}

TEST_F(Keys, CtrlShortcutsCallTheirCommands) {
    struct Case {
        int32_t code;
        std::vector<std::string> calls;
    } cases[] = {
        {14, {"AllStop(Normal)", "mixloesch(1)", "MausNormal"}},
        {4, {"UndoSpeichern", "MausRadierer"}},
        {19, {"AllStop(Normal)", "MixSpeichernUnter", "MausNormal"}},
        {5, {"AllStop(Normal)", "WaveExportStarten"}},
        {15, {"AllStop(Normal)", "MixOeffnen", "MausNormal"}},
        {24, {"MausSanduhr", "UndoSpeichern", "AuswahlAusschneiden", "AlleSpurenNeu", "ZSpuren", "MausNormal"}},
        {26, {"MausSanduhr", "UndoLaden", "AlleSpurenNeu", "ZSpuren", "MausNormal"}},
        {1, {"MausSanduhr", "AllesMarkieren", "AlleSpurenNeu", "ZSpuren", "MausNormal"}},
        {2, {"MausSanduhr", "AuswahlAufheben", "AlleSpurenNeu", "ZSpuren", "MausNormal"}},
        {3, {"MausSanduhr", "AuswahlKopieren", "MausNormal"}},
        {22, {"MausSanduhr", "UndoSpeichern", "AuswahlEinfuegen(5,896)", "AlleSpurenNeu", "ZSpuren", "MausNormal"}},
    };
    view.cursor = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        log.clearAll();
        routing->keyPress(c.code);
        std::vector<std::string> seen;
        for (const std::string& line : calls())
            if (std::find(c.calls.begin(), c.calls.end(), line) != c.calls.end()) seen.push_back(line);
        EXPECT_EQ(seen, c.calls);
        if (c.code == 4) routing->keyPress(4);  // the erase mode off again
    }
    // Ctrl+A that a registered feature answers (a view with a selection of its own, inactive
    // or not) selects there only, under the busy pointer.
    SelectAllView selectingView;
    features.add(selectingView);
    for (const bool shows : {false, true}) {
        SCOPED_TRACE(shows);
        selectingView.shows = shows;
        selectingView.selected = 0;
        log.clearAll();
        routing->keyPress(1);
        EXPECT_EQ(selectingView.selected, shows ? 1 : 0);
        EXPECT_EQ(called("AllesMarkieren"), !shows);
        EXPECT_EQ(called("AlleSpurenNeu"), !shows);
        EXPECT_TRUE(called("MausNormal"));
    }
    features.remove(selectingView);
    // Nothing before the start is done or while the rubber band shows.
    for (int which = 0; which < 2; ++which) {
        startFertig = which != 0;
        keys.band = which != 0;
        log.clearAll();
        routing->keyPress(14);
        EXPECT_TRUE(calls().empty());
    }
}

}  // namespace
}  // namespace yx::ui::input
