// Page switching on a headless window with generated sheets: the page mask, the order of a
// main-page switch, the centred first page, the tempo sliders, groups and page sliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/scene/testing/page_scene_fixture.h"

namespace yx::ui::scene {
namespace {

using namespace testing;

// The page masks the cases start from and end in: a main page with one overlay or the list.
constexpr int32_t kMainWithList = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::SoundGroups);
constexpr int32_t kMainWithMixer = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Mixer);
constexpr int32_t kMainWithStretch = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::TimeStretch);
constexpr int32_t kMainWithOutputStage = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::OutputStage);
constexpr int32_t kPadsWithList = pageBitNumber(PageBit::Pads) | pageBitNumber(PageBit::SoundGroups);

using PageSceneTest = testing::PageSceneFixture;

TEST_F(PageSceneTest, PageMaskFollowsTheButtonsAndTheOverlayRules) {
    struct Row {
        const char* name;
        int32_t maskBefore;
        std::map<int32_t, int32_t> values;
        const char* call;
        int32_t newState;
        int32_t maskAfter;
        std::map<int32_t, int32_t> valuesAfter;
        std::vector<int32_t> passive;
    };
    const int32_t mixer = elementNumber(Element::MixerButton),
                  stretchButton = elementNumber(Element::TimeStretchButton),
                  output = elementNumber(Element::OutputStageButton),
                  pads = elementNumber(Element::PadsButton);
    const Row rows[] = {
        {"mixer over time-stretch",
         kMainWithStretch,
         {{mixer, 1}, {stretchButton, 1}},
         "Mixerbild",
         0,
         kMainWithMixer,
         {{stretchButton, 0}, {mixer, 1}},
         {stretchButton}},
        {"mixer closed last",
         kMainWithMixer,
         {{mixer, 1}},
         "mixerbild",
         2,
         kMainWithList,
         {{mixer, 0}},
         {mixer}},
        {"output stage over mixer",
         kMainWithMixer,
         {{output, 1}, {mixer, 1}},
         "Boostbild",
         0,
         kMainWithOutputStage,
         {{mixer, 0}},
         {mixer}},
        {"time-stretch over output",
         kMainWithOutputStage,
         {{stretchButton, 1}, {output, 1}},
         "TimeStretchbild",
         0,
         kMainWithStretch,
         {{output, 0}},
         {output}},
        {"pads with their button off", kPadsWithList, {{pads, 0}}, "Padbild", 0, kMainWithList, {}, {}},
        {"pads with their button on", kMainWithList, {{pads, 1}}, "Padbild", 0, kPadsWithList, {}, {}},
        {"unknown name", kMainWithList, {}, "Nirgendbild", 0, kMainWithList, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        make();
        scene->SzeneAktivieren("Hauptbild", 0);
        scene->state().SeitenMaske = r.maskBefore;
        for (auto [onr, w] : r.values) wert(onr) = w;
        log.clearAll();
        scene->SzeneAktivieren(r.call, r.newState);
        EXPECT_EQ(scene->state().SeitenMaske, r.maskAfter);
        for (auto [onr, w] : r.valuesAfter) EXPECT_EQ(wert(onr), w) << onr;
        for (int32_t onr : r.passive) EXPECT_TRUE(queuedPassive(onr)) << onr;
        // Steps 6 to 31 run for every name.
        EXPECT_TRUE(inOrder({"WerkzeugBefehl(fx off)"}));
        EXPECT_TRUE(logged(r.maskAfter & pageBitNumber(PageBit::Main) ? "PanReglerAufbauen(main ja)"
                                                                      : "PanReglerAufbauen(main nein)"));
    }
}

TEST_F(PageSceneTest, OverlaysDrawTheirAreaFromTheirOwnPictureAlsoAfterAMainPageSwitch) {
    scene->SzeneAktivieren("Hauptbild", 0);
    EXPECT_EQ(frameAt(10, 40), kListPassive) << "the sample list's area from set 1";
    EXPECT_EQ(scene->state().ZusatzSeite, 2);
    // Overdraw the area, switch the main page: the unchanged overlay is drawn again.
    drawing->fillBlack(0, 32, 64, 16);
    ASSERT_EQ(frameAt(10, 40), gdi::rgb(0, 0, 0));
    const int loads = sheets.loads;
    wert(elementNumber(Element::PadsButton)) = 1;
    scene->SzeneAktivieren("Padbild", 0);
    EXPECT_EQ(frameAt(10, 40), kListPassive);
    EXPECT_EQ(sheets.loads - loads, 2) << "pads background and looks; the list's picture stays loaded";
    // Closing the mixer as the last overlay brings the list back from its own picture.
    wert(elementNumber(Element::MixerButton)) = 1;
    scene->SzeneAktivieren("Mixerbild", 0);
    drawing->fillBlack(0, 32, 64, 16);
    scene->SzeneAktivieren("Mixerbild", 2);
    EXPECT_EQ(frameAt(10, 40), kListPassive);
}

TEST_F(PageSceneTest, AMainPageSwitchFeedsPlaybackAroundItsSlowSteps) {
    services.playing = true;
    wert(kLitElement) = 1;
    scene->SzeneAktivieren("Hauptbild", 0);
    EXPECT_TRUE(inOrder({"PlayUpdate(2)", "ALoad(C:\\g\\mainJ)", "PlayUpdate(2)", "PlayUpdate(2)", "AClose",
                         "ALoad(C:\\g\\mainlooksJ)", "PlayUpdate(2)", "ALoad(C:\\g\\listJ)", "PlayUpdate(2)",
                         "PlayUpdate(2)", "SpurenAnsichtInit", "PlayUpdate(2)", "widgets.setsampi",
                         "widgets.ReglerInit", "WerkzeugBefehl(fx off)", "widgets.ReglerSetAdder(0,667)",
                         "RWaveParam(50,0)"}));
    EXPECT_EQ(frameAt(45, 20), kActive) << "the fixture's element is lit";
    EXPECT_EQ(frameAt(4, 20), kActive) << "play lights while a song plays";

    // The pad page resets the pads; the matrix page starts the drum loop when no song plays
    // only while its loop button is lit, never by the visit alone.
    for (int32_t pad = elementNumber(Element::PadFirst); pad <= elementNumber(Element::PadLast); ++pad)
        wert(pad) = 1;
    wert(elementNumber(Element::PadsButton)) = 1;
    scene->SzeneAktivieren("Padbild", 0);
    EXPECT_EQ(wert(elementNumber(Element::PadFirst)), 0);
    EXPECT_EQ(wert(elementNumber(Element::PadLast)), 0);
    services.playing = false;
    for (const int32_t loopLit : {0, 1}) {
        SCOPED_TRACE(loopLit ? "loop lit" : "loop off");
        wert(elementNumber(Element::PadsButton)) = 1;
        wert(elementNumber(Element::MatrixButton)) = 0;
        scene->SzeneAktivieren("Padbild", 0);
        wert(elementNumber(Element::MatrixLoopPlay)) = loopLit;
        wert(elementNumber(Element::PadsButton)) = 0;
        wert(elementNumber(Element::MatrixButton)) = 1;
        log.clearAll();
        scene->SzeneAktivieren("Matrixbild", 0);
        EXPECT_TRUE(inOrder({"SetDrumRegler", "RDrum(DrumPan,0,0)", "widgets.MatrixInit", "TaktNeu", "CalcDrum"}));
        EXPECT_EQ(logged("DrumPlay(normal)"), loopLit == 1);
    }
}

// A page a feature adds: chosen by its word, it switches the other main pages out, its steps
// run in their place among the scene's own, and every switch that leaves it out tells it.
class AddedPage : public PageSteps {
  public:
    explicit AddedPage(core::CallLog& log) : log_(log) {}
    std::string_view word() const override { return "Addedbild"; }
    int32_t bit() const override { return pageBitNumber(PageBit::Visualiser); }
    int32_t button() const override { return elementNumber(Element::VisualiserButton); }
    int32_t pageLine() const override { return 11; }
    void choose(PageScene& scene, int32_t) override { scene.chooseMainPage(button(), bit(), std::nullopt); }
    void switchedIn(PageScene&, int32_t number) override {
        if (number == 30) log_.enter("added page shown");
    }
    void leftOut(PageScene&) override { log_.enter("added page left out"); }

  private:
    core::CallLog& log_;
};

TEST_F(PageSceneTest, AFeaturesPageJoinsTheSwitch) {
    AddedPage page(log);
    scene->addPage(page);
    wert(elementNumber(Element::PadsButton)) = 1;
    scene->SzeneAktivieren("Padbild", 0);
    EXPECT_TRUE(logged("added page left out"));
    EXPECT_FALSE(scene->featurePageShown());
    log.clearAll();
    wert(elementNumber(Element::VisualiserButton)) = 1;
    scene->SzeneAktivieren("addedBILD", 0);
    EXPECT_EQ(scene->state().SeitenMaske, pageBitNumber(PageBit::Visualiser) | pageBitNumber(PageBit::SoundGroups));
    EXPECT_EQ(wert(elementNumber(Element::PadsButton)), 0) << "the other page buttons go out";
    EXPECT_FALSE(logged("added page left out"));
    EXPECT_TRUE(inOrder({"WerkzeugBefehl(fx off)", "added page shown"}));
    EXPECT_FALSE(logged("Effektstop(Always)")) << "the page keeps the sounds playing";
    EXPECT_TRUE(scene->featurePageShown());
    // Back to the main page: it is left out again; once removed, the switch forgets it.
    log.clearAll();
    wert(elementNumber(Element::VisualiserButton)) = 0;
    scene->SzeneAktivieren("addedbild", 0);
    EXPECT_EQ(scene->state().SeitenMaske & pageBitNumber(PageBit::Main), pageBitNumber(PageBit::Main));
    EXPECT_TRUE(logged("added page left out"));
    EXPECT_FALSE(scene->featurePageShown());
    scene->removePage(page);
    log.clearAll();
    scene->SzeneAktivieren("Padbild", 0);
    EXPECT_FALSE(logged("added page left out"));
}

// A view a feature shows on one of the scene's pages comes up at its step of every switch that
// leaves that page shown and goes with every switch that leaves it out, until it is removed.
TEST_F(PageSceneTest, AFeaturesViewOnAPageFollowsThatPage) {
    std::optional<core::Connection> view =
        scene->addView(ViewOnPage{pageBitNumber(PageBit::Effect), 29, [this] { log.enter("view shown"); },
                                  [this] { log.enter("view left out"); }});
    struct Case {
        const char* word;
        int32_t button;  // lit before the switch (the main page has none)
        bool shown;
    };
    const int32_t effect = elementNumber(Element::EffectButton), pads = elementNumber(Element::PadsButton);
    for (const Case& c : {Case{"Effektbild", effect, true}, Case{"Padbild", pads, false},
                          Case{"Effektbild", effect, true}, Case{"Hauptbild", 0, false}}) {
        SCOPED_TRACE(c.word);
        log.clearAll();
        if (c.button != 0) wert(c.button) = 1;
        scene->SzeneAktivieren(c.word, 0);
        if (c.button != 0) wert(c.button) = 0;
        EXPECT_EQ(logged("view shown"), c.shown);
        EXPECT_EQ(logged("view left out"), !c.shown);
        if (c.shown) {
            EXPECT_TRUE(inOrder({"WerkzeugBefehl(fx off)", "view shown"})) << "after its step's own work";
        }
    }
    view.reset();
    for (const char* word : {"Effektbild", "Padbild"}) {
        log.clearAll();
        scene->SzeneAktivieren(word, 0);
        EXPECT_FALSE(logged("view shown") || logged("view left out")) << word;
    }
}

TEST_F(PageSceneTest, BeforeTheStartIsDoneThePageIsCentredWithBlackBands) {
    services.startFertig = false;
    gui::shutdown();
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    win = 0;
    layout.LayoutX = 171;
    gui::headless::setScreenSize(406, 48);
    drawing.reset();
    gui::CreateParams p;
    p.rect = {0, 0, 406, 48};
    p.style = gui::WS_POPUP | gui::WS_VISIBLE;
    win = gui::createWindow(p);
    gui::setBackColor(win, gdi::rgb(255, 255, 255));
    drawing = std::make_unique<draw::ElementDrawing>(
        draw::DrawSetup{pages.pages, layout, ed, *blend, sheets, widgets, drawServices, stretch});
    drawing->attachWindow(win, 0);
    drawing->makeBlendBuffer();
    scene = std::make_unique<PageScene>(SceneSetup{pages.pages, *drawing, widgets, sheets, services, layout, ed, 406, 48});
    scene->SzeneAktivieren("Hauptbild", 0);
    EXPECT_EQ(frameAt(171 + 30, 12), kBack);
    EXPECT_EQ(frameAt(170, 12), gdi::rgb(0, 0, 0));
    EXPECT_EQ(frameAt(5, 40), gdi::rgb(0, 0, 0));
    EXPECT_EQ(frameAt(171 + 64, 12), gdi::rgb(0, 0, 0));
    EXPECT_EQ(frameAt(400, 5), gdi::rgb(0, 0, 0));
}

TEST_F(PageSceneTest, TempoSlidersFollowTheBaseTempo) {
    struct Row {
        int32_t b, t, wert, slider;
    };
    // Half the base tempo at the left end, twice it at the right (internal values count from
    // the right end of a horizontal slider).
    for (const Row& r : {Row{140, 70, 0, 32767}, Row{140, 140, 10922, 21845}, Row{140, 280, 32767, 0},
                         Row{90, 45, 0, 32767}, Row{90, 90, 10922, 21845}, Row{90, 180, 32767, 0}}) {
        EXPECT_EQ(tempoSliderValue(r.b, r.t), r.wert) << r.b << "/" << r.t;
        EXPECT_EQ(32767 - tempoSliderValue(r.b, r.t), r.slider);
    }
    // On the time-stretch overlay the engine gets the stretch factor; a target of 0 none.
    scene->SzeneAktivieren("Hauptbild", 0);
    stretch.SourceBPM = 140;
    stretch.ZielBPM = 95;
    wert(elementNumber(Element::TimeStretchButton)) = 1;
    log.clearAll();
    scene->SzeneAktivieren("TimeStretchbild", 0);
    EXPECT_TRUE(logged("REffekt(StretchRegler,24145)"));
    EXPECT_EQ(wert(elementNumber(Element::StretchSourceSlider)), 10922);
    EXPECT_GT(element(Element::StretchTargetSlider)->ReglerNr, 0);
    EXPECT_TRUE(logged("widgets.ReglerSetWert(" +
                       std::to_string(element(Element::StretchTargetSlider)->ReglerNr - 1) + "," +
                       std::to_string(32767 - wert(elementNumber(Element::StretchTargetSlider))) + ")"));
    stretch.ZielBPM = 0;
    log.clearAll();
    scene->SzeneAktivieren("TimeStretchbild", 0);
    for (const std::string& s : log.lineList()) EXPECT_EQ(s.find("StretchRegler"), std::string::npos) << s;
    EXPECT_EQ(wert(elementNumber(Element::StretchTargetSlider)), 0) << "the sliders are still placed";
}

TEST_F(PageSceneTest, RadioAndSoundGroups) {
    scene->SzeneAktivieren("Hauptbild", 0);
    drawing->BlendFertig();
    wert(elementNumber(Element::SoundGroupFirst)) = 2;
    wert(elementNumber(Element::SoundGroupFirst) + 1) = 1;
    const int32_t firstGroup = elementNumber(Element::SoundGroupFirst);
    scene->RadioGruppeSetzen(firstGroup, firstGroup, firstGroup + 2);
    EXPECT_TRUE(drawing->queue().BlendWarteschlange() == std::vector<int32_t>{firstGroup + 1});
    EXPECT_EQ(wert(elementNumber(Element::SoundGroupFirst)), 2);
    EXPECT_EQ(wert(elementNumber(Element::SoundGroupFirst) + 1), 0);

    // The drum page's groups: the lit one goes passive, the list shows group 14.
    drawing->BlendFertig();
    scene->state().SeitenMaske = kPadsWithList;
    wert(elementNumber(Element::DrumGroupFirst)) = 1;
    log.clearAll();
    scene->AktiviereGruppe(elementNumber(Element::DrumGroupFirst) + 2, 0, "");
    EXPECT_TRUE(queuedPassive(elementNumber(Element::DrumGroupFirst)));
    EXPECT_EQ(wert(elementNumber(Element::DrumGroupFirst) + 2), 1);
    EXPECT_EQ(wert(elementNumber(Element::DrumGroupFirst)), 0);
    EXPECT_TRUE(inOrder({"SampleAuswahlLeeren", "SButt(14)"}));
    const auto& q = drawing->queue().BlendWarteschlange();
    EXPECT_EQ(std::count(q.begin(), q.end(), elementNumber(Element::DrumGroupFirst) + 2), 0)
        << "Rilo3 draws no second look";

    // "save" on the current group keeps the selection.
    services.group = 3;
    log.clearAll();
    scene->AktiviereGruppe(elementNumber(Element::SoundGroupFirst) + 3, 0, "SAVE");
    EXPECT_FALSE(logged("SampleAuswahlLeeren"));
    EXPECT_TRUE(logged("SButt(3)"));

    // Switching closes the open overlay through its page switch.
    scene->state().SeitenMaske = kMainWithStretch;
    wert(elementNumber(Element::TimeStretchButton)) = 1;
    scene->AktiviereGruppe(elementNumber(Element::SoundGroupFirst) + 1, 1, "");
    EXPECT_EQ(scene->state().SeitenMaske, kMainWithList);
    EXPECT_EQ(wert(elementNumber(Element::TimeStretchButton)), 0);

    EXPECT_TRUE(scene->InGruppe(1999, 0));
    EXPECT_FALSE(scene->InGruppe(2000, 0));
    EXPECT_TRUE(scene->InGruppe(7200, 2));
    EXPECT_FALSE(scene->InGruppe(5, 7));
}

// The timer's re-activation chooses the current group's button (a drum group's on the pad
// page, else the last drum group button) and marks the blink's start.
TEST_F(PageSceneTest, ReactivatingChoosesTheCurrentGroupsButton) {
    struct Case {
        int32_t mask, group, chosen;
    };
    // The buttons the cases choose: sound group g's is the first sound group's plus g, drum group
    // 14's the third drum group's.
    const int32_t firstGroup = elementNumber(Element::SoundGroupFirst),
                  lastGroup = elementNumber(Element::SoundGroupLast),
                  firstDrums = elementNumber(Element::DrumGroupFirst), thirdDrums = firstDrums + 2;
    for (const Case c : {Case{kMainWithList, 0, firstGroup}, Case{kMainWithList, 12, lastGroup},
                         Case{kMainWithStretch, 5, firstGroup + 5}, Case{kPadsWithList, 14, thirdDrums},
                         Case{kPadsWithList, 3, firstDrums}, Case{kMainWithList, 15, firstGroup}}) {
        scene->state().SeitenMaske = c.mask;
        scene->state().BlinkStart = -1;
        services.group = c.group;
        for (int32_t onr : {firstGroup, firstGroup + 5, lastGroup, firstDrums, thirdDrums}) wert(onr) = 0;
        scene->reactivateGroup();
        EXPECT_EQ(scene->state().BlinkGruppe, c.chosen) << c.mask << " " << c.group;
        EXPECT_EQ(wert(c.chosen), 1) << c.chosen;
        EXPECT_EQ(scene->state().BlinkStart, services.now()) << c.chosen;
    }
}

TEST_F(PageSceneTest, PageSlidersAreMadeFromTheirElements) {
    layout.LayoutX = 3;
    layout.LayoutY = 2;
    scene->state().QReglerBild = {77, 40, 60, 0, 0};
    pages.pages.layoutConstants(layout);
    scene->SzeneAktivieren("Hauptbild", 0);
    ASSERT_EQ(widgets.sliders.size(), 2u);
    const widgets::ReglerStruct& fixed = widgets.sliders.at(element(Element::ArrangerSlider)->ReglerNr - 1);
    EXPECT_EQ(fixed.FixFlag, -1);
    EXPECT_EQ(fixed.ReglerDX, 10);
    EXPECT_EQ(fixed.ReglerDY, 20);
    EXPECT_EQ(fixed.RAddWert, 5000);
    EXPECT_EQ(fixed.ZielXPos, 53);
    EXPECT_EQ(fixed.ZielYPos, 12);
    EXPECT_EQ(fixed.RKopfBreite, 16);
    EXPECT_EQ(fixed.RHintergrundBreite, 16) << "widened to the knob";
    EXPECT_EQ(fixed.RHintergrundXPos, 50);
    const widgets::ReglerStruct& quick = widgets.sliders.at(element(kQuickSlider)->ReglerNr - 1);
    EXPECT_EQ(quick.FixFlag, 0);
    EXPECT_EQ(quick.RHintergrundHDC, 77);
    EXPECT_EQ(quick.ReglerDX, 40);
    EXPECT_EQ(quick.ReglerDY, 60 - 2 * pages.pages.QAbstand());
    EXPECT_EQ(widgets.sampi, drawing->Sampi());

    // A second switch closes them first; a failed init leaves ReglerNr 0.
    widgets.failInit = true;
    scene->SzeneAktivieren("Hauptbild", 0);
    EXPECT_EQ(widgets.closed.size(), 2u);
    EXPECT_EQ(element(Element::ArrangerSlider)->ReglerNr, 0);
}

}  // namespace
}  // namespace yx::ui::scene
