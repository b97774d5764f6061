// The tool and view switch: words, exclusivity, placing, and each word's effects.
#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/playback/testing/fakes.h"
#include "app/playback/tools/tests/tool_fixture.h"

namespace yx::playback::testing {
namespace {

using core::EditionKind;
using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using core::testing::callRow;

// The fixture provides s() for the switch, n for the fake host's settings and objects, and log for
// the recorded calls; called, countOf and inOrder look in that log.
class ToolWords : public ToolSwitchFixture {};

TEST_F(ToolWords, WordsMatchWithoutCaseAndRepeatsOrUnknownWordsDoNothing) {
    // The mixed-case word is matched against the constant used below, so the hyper tool opens and
    // exactly one module object is created.
    s().WerkzeugBefehl("HYPER ON");
    EXPECT_TRUE(s().state().hyperShown);
    EXPECT_EQ(1u, n.modules.size());
    // This takes a snapshot of the call count: every word from here until the "Hyper Off" line
    // must leave the log unchanged.
    const size_t after = calls().size();
    s().WerkzeugBefehl(core::tool_word::HyperOn);   // already on
    s().WerkzeugBefehl(core::tool_word::RobotOff);  // already off
    // A bare tool name without "on" or "off" is not a word, and the empty string is ignored in the
    // same way.
    s().WerkzeugBefehl("hyper");      // no such word
    s().WerkzeugBefehl("");
    EXPECT_EQ(after, calls().size());
    s().WerkzeugBefehl("Hyper Off");
    EXPECT_FALSE(s().state().hyperShown);
    EXPECT_FALSE(n.shown[Tool::Hyper]);
}

// This table covers the two words beginning with "rilo4". Each case starts with the vocoder and
// the editor shown, then sends its word and checks the vocoder and editor flags that result.
TEST_F(ToolWords, RiloFourWords) {
    struct Case {
        const char* name;
        EditionKind ed;
        const char* word;
        bool vocoderShownAfter;
        bool editorOff;
    };
    const Case cases[] = {
        {"switch stops the vocoder's playback, shown stays", EditionKind::Rilo4, "rilo4 switch", true, false},
        {"off in Rilo4 hides the vocoder", EditionKind::Rilo4, "rilo4 off", false, true},
        {"off outside Rilo4 does nothing", EditionKind::Rilo3, "rilo4 off", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the fixture, clearing the log and dropping the modules, so a vocoder
        // created by an earlier case is not reused.
        TearDown();
        log.clearAll();
        n.modules.clear();
        SetUp();
        n.ed = c.ed;
        s().WerkzeugBefehl(core::tool_word::VocoderOn);
        s().WerkzeugBefehl(core::tool_word::EditorOn);
        ASSERT_TRUE(s().state().vocoderShown);
        // The log is cleared after both tools are shown, so the checks below see only what the
        // case's own word caused.
        log.clearAll();
        s().WerkzeugBefehl(c.word);
        EXPECT_EQ(c.vocoderShownAfter, s().state().vocoderShown);
        // StopVocoderPlay is expected only for "rilo4 switch", and only when the vocoder stays
        // shown.
        EXPECT_EQ(std::string(c.word) == "rilo4 switch",
                  called("Yaxo_m03.StopVocoderPlay()") && c.vocoderShownAfter);
        EXPECT_EQ(c.editorOff, !s().state().editorShown);
    }
}

// Showing the robot hides the vocoder and the reverse. In Rilo4, showing hyper hides both of them
// and clears the keys.
TEST_F(ToolWords, VocoderAndRobotHideEachOtherAndHyperHidesBothInRiloFour) {
    s().WerkzeugBefehl(core::tool_word::VocoderOn);
    s().WerkzeugBefehl(core::tool_word::RobotOn);
    EXPECT_TRUE(s().state().robotShown);
    EXPECT_FALSE(s().state().vocoderShown);
    EXPECT_TRUE(called("Yaxo_m03.ModulBefehl(InVisible)"));
    // A hidden tool form gets parent 0, the same value the view-form test checks after "off".
    EXPECT_EQ(0, s().form(ToolForm::Vocoder).parent());  // detached from the main window
    s().WerkzeugBefehl(core::tool_word::VocoderOn);
    EXPECT_TRUE(s().state().vocoderShown);
    EXPECT_FALSE(s().state().robotShown);
    s().WerkzeugBefehl(core::tool_word::RobotOn);
    s().WerkzeugBefehl(core::tool_word::HyperOn);
    EXPECT_TRUE(s().state().hyperShown);
    EXPECT_FALSE(s().state().robotShown);
    EXPECT_FALSE(s().state().vocoderShown);
    EXPECT_TRUE(called("ClearTasten"));
    // The vocoder is created once, however often it is shown; its names are set once.
    EXPECT_EQ(3u, n.modules.size());
    EXPECT_EQ(2, n.modules[0]->count("SetVocoderSampleName"));
    // LoadShowWave is counted on the first module, the vocoder's, across all of its showings.
    EXPECT_EQ(4, n.modules[0]->count("LoadShowWave"));
    EXPECT_TRUE(
        called("Yaxo_m03.SetVocoderSampleName(vocoder_samplename1,c:\\Yaxo Programs\\Yaxo\\carrier.wav)"));
    EXPECT_TRUE(called("Yaxo_m02.ModulBefehl(MixName,my mix.mix)"));
    // InitRobotVoice runs once, even though the robot is shown twice.
    EXPECT_EQ(1, n.modules[1]->count("InitRobotVoice"));
}

// The element rectangle is {left 100, top 50, width 300, height 200} in pixels. The form is placed
// 10 pixels right of it and 20 pixels down, at 15 twips per pixel. That gives Left (100+10)*15 =
// 1650, Top (50+20)*15 = 1050, Width 300*15 = 4500 and Height 200*15 = 3000.
TEST_F(ToolWords, ViewFormIsPlacedOverItsElementInTwipsAndAttached) {
    n.rects[elementNumber(Element::ArchiveExplorerArea)] = {100, 50, 300, 200};
    s().WerkzeugBefehl(core::tool_word::ExplorerOn);
    const HostForm& f = s().form(ToolForm::Ex);
    EXPECT_EQ(1650, f.Left());
    EXPECT_EQ(1050, f.Top());
    EXPECT_EQ(4500, f.Width());
    EXPECT_EQ(3000, f.Height());
    EXPECT_EQ(n.main, s().form(ToolForm::Ex).parent());
    EXPECT_TRUE(gui::isVisible(s().form(ToolForm::Ex).hWnd()));
    // The window rectangle in pixels matches: left 110, top 70, right 110+300 = 410, bottom 70+200
    // = 270.
    EXPECT_EQ((gdi::Rect{110, 70, 410, 270}), gui::windowRect(s().form(ToolForm::Ex).hWnd()));
    s().WerkzeugBefehl(core::tool_word::ExplorerOff);
    EXPECT_EQ(0, s().form(ToolForm::Ex).parent());
    EXPECT_FALSE(s().form(ToolForm::Ex).Visible());
}

// With no work file, the sample is converted: the conversion mode is set to 4, effect 16029 is
// loaded and the mode is set back to 0, with the wave stopped before and after. Only then is
// scratch activated.
TEST_F(ToolWords, ScratchWithoutWorkFileConvertsItsSampleAndSwitchesPages) {
    s().WerkzeugBefehl(core::tool_word::ScratchOn);
    EXPECT_TRUE(inOrder({"RWaveStop", "REffekt(KonvertMode,4)", "LadeEffekt(16029)", "REffekt(KonvertMode,0)",
                         "RWaveStop", "AktiviereScratch"}));
    EXPECT_EQ(16029, s().state().ScratchSample);
    EXPECT_EQ(pageBitNumber(PageBit::Scratch), n.pages);
    s().WerkzeugBefehl(core::tool_word::ScratchOff);
    EXPECT_EQ(pageBitNumber(PageBit::Main), n.pages);
    // Closing scratch drops the scratch page bit, adds the main one and restores the main volume,
    // in that order.
    EXPECT_TRUE(inOrder({callRow("SMinus", PageBit::Scratch), callRow("SPlus", PageBit::Main),
                         "ALautSet(Hauptlautstaerke)"}));

    log.clearAll();
    // With a work file that exists, showing scratch again skips loading the conversion sample.
    n.work = n.existing = "c:\\Yaxo\\temp\\work.wav";
    s().WerkzeugBefehl(core::tool_word::ScratchOn);
    EXPECT_FALSE(called("LadeEffekt(16029)"));
}

TEST_F(ToolWords, EffectStudioPlaysTheWorkFile) {
    // Without a work file, the effect studio loads its pattern but starts no playback and leaves
    // the running flag false.
    s().WerkzeugBefehl(core::tool_word::EffectsPlay);  // no work file: the pattern, then nothing
    EXPECT_TRUE(called("Yx_FX.LoadPattern(c:\\WINDOWS\\SYSTEM\\pattern.dat)"));
    EXPECT_FALSE(called("Yx_FX.PlaybackStart()"));
    EXPECT_FALSE(s().state().EffektPlayerLaeuft);

    n.work = n.existing = "c:\\w.wav";
    // Setting the loop element's state to 1 makes the start call PlaybackLoop(True).
    n.states[elementNumber(Element::EffectLoop)] = 1;
    s().WerkzeugBefehl(core::tool_word::EffectsPlay);
    s().WerkzeugBefehl(core::tool_word::EffectsPlay);
    // Across two plays, the file is opened once and the studio initialised once. The second play
    // stops the running playback, starts it again and then waits 40.
    EXPECT_EQ(1, countOf("Yx_FX.OpenFile(c:\\w.wav)"));
    EXPECT_EQ(1, countOf("EffektStudioInit"));
    EXPECT_EQ(2, countOf("Yx_FX.PlaybackStart()"));
    EXPECT_TRUE(called("Yx_FX.PlaybackLoop(True)"));
    EXPECT_TRUE(
        inOrder({"Yx_FX.PlaybackStart()", "Yx_FX.PlaybackStop()", "Yx_FX.PlaybackStart()", "sleep(40)"}));
    s().WerkzeugBefehl(core::tool_word::EffectsOff);
    EXPECT_FALSE(s().state().EffektPlayerLaeuft);
    log.clearAll();
    // A second "off" while the player is already stopped records no call at all.
    s().WerkzeugBefehl(core::tool_word::EffectsOff);
    EXPECT_TRUE(calls().empty());
}

// In e-card mode, the archive opens a card page from the program folder under the language code
// "de", at width 500. "Off" leaves e-card mode, unloads the form and redraws passive element 1800.
TEST_F(ToolWords, ArchiveShowsTheECardOrTheOfflinePageAndUnloads) {
    n.rects[elementNumber(Element::ArchiveExplorerArea)] = {100, 50, 300, 200};
    s().state().ECardModus = true;
    s().WerkzeugBefehl(core::tool_word::ArchiveOn);
    EXPECT_TRUE(called("Yx_Archiv.SetURL(c:\\Yaxo Programs\\Yaxo\\ec\\de\\card_62.html)"));
    EXPECT_TRUE(called("Yx_Archiv.Width(500)"));
    s().WerkzeugBefehl(core::tool_word::ArchiveOff);
    EXPECT_FALSE(s().state().ECardModus);
    EXPECT_FALSE(s().form(ToolForm::Archiv).loaded());
    EXPECT_TRUE(called("drawPassive(1800)"));

    // A language text that is not a plain code does not reach the path.
    s().state().ECardModus = true;
    // A language text such as "..\.." is refused as a code, and the path keeps "de", so no
    // relative segments reach the URL.
    n.texts["P_ECARD"] = "..\\..";
    s().WerkzeugBefehl(core::tool_word::ArchiveOn);
    EXPECT_TRUE(called("Yx_Archiv.SetURL(c:\\Yaxo Programs\\Yaxo\\ec\\de\\card_62.html)"));
    s().WerkzeugBefehl(core::tool_word::ArchiveOff);

    // Outside e-card mode, the offline page is set exactly once when no address is configured.
    log.clearAll();
    s().WerkzeugBefehl(core::tool_word::ArchiveOn);
    EXPECT_TRUE(called("Yx_Archiv.SetURL(c:\\Yaxo Programs\\Yaxo\\offline.htm)"));
    EXPECT_EQ(1, countOf("Yx_Archiv.SetURL(c:\\Yaxo Programs\\Yaxo\\offline.htm)"));
    EXPECT_TRUE(s().state().archiveShown);
    s().WerkzeugBefehl(core::tool_word::ArchiveOff);
    // Once an address is configured, the offline page is shown first. After waits of 200 and 500
    // around it, the browser is pointed at the address.
    n.address = "https://archive.example.org/software/int/soundarchive.hbs";
    s().WerkzeugBefehl(core::tool_word::ArchiveOn);
    EXPECT_TRUE(inOrder({"Yx_Archiv.SetURL(c:\\Yaxo Programs\\Yaxo\\offline.htm)", "sleep(200)",
                         "Yx_Archiv.SetURL(https://archive.example.org/software/int/soundarchive.hbs)",
                         "sleep(500)"}));
}

TEST_F(ToolWords, ArchiveFormTakesPixelSizesAsTwipsAndShowsTheBrowserOnceAPageLoaded) {
    n.rects[elementNumber(Element::ArchiveExplorerArea)] = {100, 50, 300, 200};
    s().WerkzeugBefehl(core::tool_word::ArchiveOn);
    HostForm& f = s().form(ToolForm::Archiv);
    // The form keeps twips; the browser was fitted to the form's pixels after every step.
    EXPECT_EQ(300 * 15, f.Width());
    EXPECT_EQ(200 * 15, f.Height());
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(inOrder({"Yx_Archiv.SetURL(c:\\Yaxo Programs\\Yaxo\\offline.htm)", "Yx_Archiv.SetHeigth(200)",
                         "Yx_Archiv.SetWidth(300)"}));
    s().WerkzeugBefehl(core::tool_word::ArchiveOff);
    // "Off" releases the browser, so archive() reports none.
    EXPECT_FALSE(s().archive().browser());

    // A browser with a window of its own starts outside the visible area and moves to the
    // form's left edge when a page has finished loading, keeping its size.
    ArchiveForm& a = s().archive();
    const gui::HWND formWindow = f.hWnd();
    gui::CreateParams p;
    p.parent = formWindow;
    p.rect = {0, 0, 120, 80};
    const gui::HWND browserWindow = gui::createWindow(p);
    ASSERT_NE(0, browserWindow);
    // The recording browser answers its hwnd member with the test window, so the form can move
    // that window.
    auto browser = com::makeRef<RecordingObject>("yxi", log, webViewMembers());
    browser->addMember("hWnd", com::kDispIdHwnd);
    browser->results["hwnd"] = com::Value(kit::Long{browserWindow});
    a.setBrowser(browser);
    EXPECT_EQ(ArchiveForm::kBrowserStartLeft, a.browserLeft());
    const auto leftOf = [&] { return gui::windowRect(browserWindow).left - gui::windowRect(formWindow).left; };
    // The window starts 24000/15 = 1600 pixels to the right of the form's left edge.
    EXPECT_EQ(24000 / 15, leftOf());
    // SetHeigth sets the form to 37*15 = 555 twips and also forwards 37 to the browser.
    a.SetHeigth(37);
    EXPECT_EQ(37 * 15, f.Height());
    EXPECT_TRUE(called("yxi.SetHeigth(37)"));
    // When the page has finished loading, the browser window moves to offset 0 and keeps its width
    // of 120.
    a.NavigateComplete2();
    EXPECT_EQ(0, a.browserLeft());
    EXPECT_EQ(0, leftOf());
    EXPECT_EQ(120, gui::windowRect(browserWindow).right - gui::windowRect(browserWindow).left);
    // The browser is detached again, so the form no longer refers to the test window.
    a.setBrowser({});
}

// setStage accepts a stage when none is held or when it is the same instance. It refuses a
// different one while one is held, and nullptr empties it.
TEST_F(ToolWords, BoostFormHostsTheOneOutputStageAndPlayDoesNothing) {
    BoostForm& b = s().boost();
    EXPECT_EQ("Yx_Boost", b.form().name());
    EXPECT_EQ(nullptr, b.yxe());
    core::CallLog stageCalls;
    fake::Endstufe stage(&stageCalls), second(&stageCalls);
    EXPECT_TRUE(b.setStage(&stage));
    EXPECT_TRUE(b.setStage(&stage));  // the same instance again is fine
    // A second output stage is refused: the player's stays hosted.
    EXPECT_FALSE(b.setStage(&second));
    EXPECT_EQ(&stage, b.yxe());
    // Play forwards nothing to the stage and does not show the form.
    b.Play();
    EXPECT_TRUE(stageCalls.lineList().empty());
    EXPECT_FALSE(b.form().Visible());
    // With the player gone the form holds nothing, and the next player's stage is taken.
    EXPECT_TRUE(b.setStage(nullptr));
    EXPECT_TRUE(b.setStage(&second));
    EXPECT_EQ(&second, b.yxe());
}

// Set up once; shown again it lists its folder afresh (files may have come meanwhile). Its
// empty-folder note goes when the group changes (hidden) or the page changes (shown on).
TEST_F(ToolWords, ExplorerIsSetUpOnceAndListsAfreshWhenShownAgain) {
    auto filters = com::makeRef<RecordingObject>("filters", log, explorerFilterMembers());
    n.control(ToolForm::Ex);
    n.controls[ToolForm::Ex]->results["filters"] = com::Value(com::Ref<com::Object>(filters));
    n.controls[ToolForm::Ex]->results["path"] = com::Value(std::string("c:\\Music\\"));
    s().WerkzeugBefehl(core::tool_word::ExplorerOn);
    // The first show has no page switch, so no hide-note call is made yet.
    EXPECT_EQ(0, countOf("Yx_Ex.HideNote()"));
    s().WerkzeugBefehl(core::tool_word::ExplorerOn);  // a page switch with the explorer shown
    EXPECT_EQ(1, countOf("Yx_Ex.HideNote()"));
    s().WerkzeugBefehl(core::tool_word::ExplorerOff);
    EXPECT_EQ(2, countOf("Yx_Ex.HideNote()"));
    s().WerkzeugBefehl(core::tool_word::ExplorerOn);
    // The three filters (mp3, wav, zul) are added only once, across three shows.
    EXPECT_EQ(3u, filters->calls.size());
    EXPECT_TRUE(inOrder({"filters.Add(*.mp3)", "filters.Add(*.wav)", "filters.Add(*.zul)"}));
    // The empty SetPath comes from the one-time setup. The path read back from the control is set
    // once, on the later show, to list the folder afresh.
    EXPECT_EQ(1, countOf("Yx_Ex.SetPath()"));
    EXPECT_EQ(1, countOf("Yx_Ex.SetPath(c:\\Music\\)"));
    // The colour is packed lowest byte first: 255 | 239<<8 | 208<<16 = 13692927.
    EXPECT_EQ(1, countOf("Yx_Ex.BackColor(" + std::to_string(255 | 239 << 8 | 208 << 16) + ")"));
}

// "Init" loads the animator library every time until the visualiser has been shown once; after
// that, neither init nor on loads it again. Each init loads the edition's picture count and 7
// colour tables, so two inits give 2*pictures and 14.
TEST_F(ToolWords, VisualiserLoadsUntilItWasShownOnce) {
    struct Case {
        EditionKind ed;
        const char* library;
        int firstKey;
        int pictures;
    };
    const Case cases[] = {
        {EditionKind::Vimsa, "LoadAnimatorDll(c:\\WINDOWS\\SYSTEM\\animation2.dll,vimsa)", 112, 8},
        {EditionKind::Kolbo, "LoadAnimatorDll(c:\\WINDOWS\\SYSTEM\\animation2.dll,vimsa)", 113, 8},
        {EditionKind::Rilo4, "LoadAnimatorDll(c:\\WINDOWS\\SYSTEM\\animation2.dll,vimsa)", 113, 8},
        {EditionKind::Rilo3, "LoadAnimatorDll(c:\\WINDOWS\\SYSTEM\\animation.dll,rilo3)", 'U', 5},
        {EditionKind::Special, "LoadAnimatorDll(c:\\WINDOWS\\SYSTEM\\animation.dll,rilo3)", 'U', 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ed));
        // sw.reset() rebuilds the switch, so the shown-once state from the previous edition does
        // not carry over.
        sw.reset();
        log.clearAll();
        n.controls.clear();
        n.ed = c.ed;
        n.settings["bild1"] = "c:\\pics\\one.jpg";
        s().WerkzeugBefehl(core::tool_word::AnimatorInit);
        s().WerkzeugBefehl(core::tool_word::AnimatorInit);
        EXPECT_EQ(2, countOf(std::string("Yx_Animator.") + c.library));
        EXPECT_TRUE(
            called("Yx_Animator.LoadPictureFile(c:\\pics\\one.jpg," + std::to_string(c.firstKey) + ")"));
        EXPECT_EQ(2 * c.pictures, n.controls[ToolForm::Animator]->count("LoadPictureFile"));
        EXPECT_EQ(14, n.controls[ToolForm::Animator]->count("LoadColourTableFile"));
        s().WerkzeugBefehl(core::tool_word::AnimatorOn);
        // The first "on" loads the library a third time; from then on the count stays at 3.
        EXPECT_EQ(3, countOf(std::string("Yx_Animator.") + c.library));
        s().WerkzeugBefehl(core::tool_word::AnimatorInit);
        s().WerkzeugBefehl(core::tool_word::AnimatorOn);
        EXPECT_EQ(3, countOf(std::string("Yx_Animator.") + c.library));
        EXPECT_TRUE(s().state().visualiserShown);
        s().WerkzeugBefehl(core::tool_word::AnimatorOff);
        EXPECT_FALSE(s().state().visualiserShown);
    }
}

// Vimsa, Kolbo and Special have no editor, so "on" leaves it hidden. In Rilo3 the editor is sized
// to 80 by 60.
TEST_F(ToolWords, EditorOnlyWhereTheEditionHasItAndReloadsOnANewSample) {
    for (EditionKind ed : {EditionKind::Vimsa, EditionKind::Kolbo, EditionKind::Special}) {
        n.ed = ed;
        s().WerkzeugBefehl(core::tool_word::EditorOn);
        EXPECT_FALSE(s().state().editorShown);
    }
    n.ed = EditionKind::Rilo3;
    n.work = n.existing = "c:\\w.wav";
    n.effectSample = 7;
    s().WerkzeugBefehl(core::tool_word::EditorOn);
    EXPECT_TRUE(called("yx_WEditor.Width(80)"));
    EXPECT_TRUE(called("yx_WEditor.Height(60)"));
    // The same effect sample (7) does not reload the mix; a new sample (8) reloads it and is
    // stored as EditorSample.
    s().WerkzeugBefehl(core::tool_word::EditorOn);
    EXPECT_EQ(1, countOf("yx_WEditor.LoadMix(c:\\w.wav)"));
    n.effectSample = 8;
    s().WerkzeugBefehl(core::tool_word::EditorOn);
    EXPECT_EQ(2, countOf("yx_WEditor.LoadMix(c:\\w.wav)"));
    EXPECT_EQ(8, s().state().EditorSample);
}

// The equaliser's area depends on the page bits and the edition. Only Rilo4 on the output-stage
// page uses the output-stage area and sets the boost equaliser. Every edition on the pad page uses
// the pad area.
TEST_F(ToolWords, EqualiserAreaByPageAndEdition) {
    struct Case {
        EditionKind ed;
        int32_t pages;
        int32_t area;
        bool boost;
    };
    const int32_t pads = pageBitNumber(PageBit::Pads);
    const Case cases[] = {
        {EditionKind::Rilo4, pageBitNumber(PageBit::OutputStage) | pads,
         elementNumber(Element::OutputStageEqArea), true},
        {EditionKind::Rilo4, pads, elementNumber(Element::PadEqArea), false},
        {EditionKind::Kolbo, pads, elementNumber(Element::PadEqArea), false},
        // The pad page's own area in every edition (over the effect page's it would lie squashed
        // beside an empty well).
        {EditionKind::Vimsa, pads, elementNumber(Element::PadEqArea), false},
        {EditionKind::Rilo3, pads, elementNumber(Element::PadEqArea), false},
        {EditionKind::Special, pads, elementNumber(Element::PadEqArea), false},
        {EditionKind::Rilo3, pageBitNumber(PageBit::Main), elementNumber(Element::EffectEqArea), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        sw.reset();
        log.clearAll();
        n.ed = c.ed;
        n.pages = c.pages;
        n.rects[c.area] = {5, 6, 70, 80};
        s().WerkzeugBefehl(core::tool_word::EqualiserOn);
        // With area {5, 6, 70, 80}, the form's Left is (5+10)*15 = 225 twips and its Width is
        // 70*15 = 1050.
        EXPECT_EQ((5 + 10) * 15, s().form(ToolForm::Eq).Left());
        EXPECT_EQ(70 * 15, s().form(ToolForm::Eq).Width());
        EXPECT_EQ(c.boost, called("BoostEQSetzen"));
        s().WerkzeugBefehl(core::tool_word::EqualiserOn);  // shown: moved and recoloured only
        // A second "on" while shown does not call BoostEQSetzen again, so the count stays at 1 or
        // 0.
        EXPECT_EQ(c.boost ? 1 : 0, countOf("BoostEQSetzen"));
        // The area is erased so that the next case cannot find this case's rectangle.
        n.rects.erase(c.area);
    }
}

// Each edition's colours reach the equaliser by the ids the control publishes; the Vimsa
// edition's colour call without arguments is the control's PrepareColors (its own look).
TEST_F(ToolWords, EqualiserColoursByEdition) {
    struct Case {
        EditionKind ed;
        std::string call;
    };
    const Case cases[] = {
        {EditionKind::Vimsa, "Yx_EQ.PrepareColors()"},
        {EditionKind::Kolbo, "Yx_EQ.SetColors(0,11776947,3872767,1903487)"},
        {EditionKind::Rilo4, "Yx_EQ.SetColors(857678,4643782,7190266,857678)"},
        {EditionKind::Rilo3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        sw.reset();
        n.controls.clear();
        log.clearAll();
        n.ed = c.ed;
        s().WerkzeugBefehl(core::tool_word::EqualiserOn);
        // All colour calls are counted, whether PrepareColors or any SetColors, so an edition that
        // uses the wrong kind also fails.
        const int colourCalls =
            countOf("Yx_EQ.PrepareColors()") +
            static_cast<int>(std::count_if(calls().begin(), calls().end(), [](const std::string& l) {
                return l.rfind("Yx_EQ.SetColors(", 0) == 0;
            }));
        if (c.call.empty()) {
            // Rilo3 sends no colour call.
            EXPECT_EQ(0, colourCalls);
        } else {
            EXPECT_EQ(2, countOf(c.call));  // before and after the form is shown
            EXPECT_EQ(2, colourCalls);
        }
    }
}

}  // namespace
}  // namespace yx::playback::testing
