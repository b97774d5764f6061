// Page switching on a headless window with generated sheets: the page mask, the order of a
// main-page switch, the centred first page, the tempo sliders, groups and page sliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/widgets_api/testing/recording_widgets.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "app/ui/scene/testing/recording_scene_services.h"

namespace yx::ui::scene {
namespace {

using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using draw::testing::SheetPictures;
using draw::testing::stackedSheet;
using draw::testing::flatPicture;

// The page masks the cases start from and end in: a main page with one overlay or the list.
constexpr int32_t kMainWithList = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::SoundGroups);
constexpr int32_t kMainWithMixer = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Mixer);
constexpr int32_t kMainWithStretch = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::TimeStretch);
constexpr int32_t kMainWithOutputStage = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::OutputStage);
constexpr int32_t kPadsWithList = pageBitNumber(PageBit::Pads) | pageBitNumber(PageBit::SoundGroups);

// The fixture's own elements, numbers of its table only that the program names nothing by: one
// lit on the main page, and a quick slider beside the arranger's slider.
constexpr int32_t kLitElement = 5, kQuickSlider = 105;

constexpr gdi::ColorRef kBack = gdi::rgb(90, 90, 90);
constexpr gdi::ColorRef kPassive = gdi::rgb(0, 0, 200), kActive = gdi::rgb(0, 200, 0), kActive2 = gdi::rgb(200, 0, 0);
constexpr gdi::ColorRef kListPassive = gdi::rgb(200, 200, 0);

class RecordingScene : public RecordingSceneServices {
  public:
    bool Spielt() override { return playing; }
    bool StartFertig() override { return startFertig; }
    int32_t currentGroup() override { return group; }
    int32_t CheckForSongInfo(const std::string& f) override {
        RecordingSceneServices::CheckForSongInfo(f);
        return songInfo;
    }
    bool playing = false, startFertig = true;
    int32_t group = 0, songInfo = 0;
};

struct ElementRow {
    int32_t onr, seiten, typ, x, y, b, h, lookX;
};

class PageSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(kScreenW, kScreenH);
        layout.GrafikPfad = "C:\\g\\";
        layout.LayoutBuchstabe = "J";
        layout.LayoutBreite = 64;
        layout.LayoutHoehe = 48;
        ed = core::BuildEdition(core::EditionKind::Rilo3);
        pages.pages.SzenenEinlesen(pages::testing::crlf({":Hauptbild", "main", "mainlooks", ":Soundgruppen", "list", "",
                                                         ":Mixer", "mixer", "", ":Timestretch", "stretch", "",
                                                         ":Booster", "boost", "", ":Beatfxs", "pads", "padlooks",
                                                         ":Matrix", "matrix", "matrixlooks", ":Animator", "vis", "vislooks"}),
                                   layout);
        using E = Element;
        const int32_t mainPage = pageBitNumber(PageBit::Main), listPage = pageBitNumber(PageBit::SoundGroups),
                      padsPage = pageBitNumber(PageBit::Pads), mixerPage = pageBitNumber(PageBit::Mixer),
                      stretchPage = pageBitNumber(PageBit::TimeStretch),
                      outputPage = pageBitNumber(PageBit::OutputStage),
                      visualiserPage = pageBitNumber(PageBit::Visualiser);
        const int32_t topBar = mainPage | padsPage | pageBitNumber(PageBit::Matrix) |
                               pageBitNumber(PageBit::Effect) | visualiserPage;
        const ElementRow rows[] = {
            {elementNumber(E::MixerButton), topBar, 6, 0, 0, 8, 8, 0},
            {elementNumber(E::EffectButton), topBar, 6, 8, 0, 8, 8, 8},
            {elementNumber(E::OutputStageButton), topBar, 6, 16, 0, 8, 8, 16},
            {elementNumber(E::PadsButton), topBar, 6, 24, 0, 8, 8, 24},
            {elementNumber(E::MatrixButton), topBar, 6, 32, 0, 8, 8, 32},
            {elementNumber(E::TimeStretchButton), topBar, 6, 40, 0, 8, 8, 40},
            {elementNumber(E::VisualiserButton), topBar, 6, 48, 0, 8, 8, 48},
            {kLitElement, mainPage, 6, 40, 16, 10, 10, 40},
            {elementNumber(E::PlayButton), mainPage, 6, 0, 16, 8, 8, 0},
            {elementNumber(E::SoundGroupArea), listPage, 8, 0, 32, 64, 16, 0},
            {elementNumber(E::MixerArea), mixerPage, 8, 0, 32, 64, 16, 0},
            {elementNumber(E::StretchArea), stretchPage, 8, 0, 32, 64, 16, 0},
            {elementNumber(E::OutputStageArea), outputPage, 8, 0, 32, 64, 16, 0},
            {elementNumber(E::ArrangerSlider), mainPage, 2, 50, 10, 10, 20, 50},
            {kQuickSlider, mainPage, 10, 20, 16, 6, 6, 20},
            {elementNumber(E::StretchSourceSlider), stretchPage, 2, 0, 34, 30, 4, 0},
            {elementNumber(E::StretchTargetSlider), stretchPage, 2, 32, 34, 30, 4, 32},
            {elementNumber(E::VisualiserRecordExists), visualiserPage, 6, 0, 20, 8, 8, 0},
        };
        for (const ElementRow& r : rows) define(r);
        const int32_t firstPad = elementNumber(E::PadFirst), firstGroup = elementNumber(E::SoundGroupFirst),
                      firstDrumGroup = elementNumber(E::DrumGroupFirst);
        for (int32_t pad = firstPad; pad <= elementNumber(E::PadLast); ++pad)
            define({pad, padsPage, 6, (pad - firstPad) * 4, 20, 4, 4, 0});
        for (int32_t g = firstGroup; g <= elementNumber(E::SoundGroupLast); ++g)
            define({g, listPage, 7, (g - firstGroup) * 4, 44, 4, 4, 0});
        for (int32_t g = firstDrumGroup; g <= elementNumber(E::DrumGroupLast); ++g)
            define({g, padsPage, 7, (g - firstDrumGroup) * 4, 44, 4, 4, 0});
        pages.pages.JustageObjekte();
        element(Element::ArrangerSlider)->Bild =
            pages.pages.LadepublicBild("knob", layout);  // 16 x 16 in the fake
        element(kQuickSlider)->Bild = element(Element::ArrangerSlider)->Bild;

        const std::string g = layout.GrafikPfad;
        sheets.add(g + "mainJ", flatPicture(64, 48, kBack));
        sheets.add(g + "mainlooksJ", stackedSheet(64, 48, kPassive, kActive, kActive2));
        sheets.add(g + "listJ", stackedSheet(64, 48, kListPassive, kActive, kActive2));
        sheets.add(g + "mixerJ", stackedSheet(64, 48, kPassive, kActive, kActive2));
        sheets.add(g + "padsJ", flatPicture(64, 48, kBack));
        sheets.add(g + "padlooksJ", stackedSheet(64, 48, kPassive, kActive, kActive2));
        make();
    }
    void TearDown() override {
        scene.reset();
        drawing.reset();
        gui::shutdown();
    }
    void make() {
        scene.reset();
        drawing.reset();
        if (win) gui::destroyWindow(win);
        gui::CreateParams p;
        p.rect = {0, 0, kScreenW, kScreenH};
        p.style = gui::WS_POPUP | gui::WS_VISIBLE;
        win = gui::createWindow(p);
        drawing = std::make_unique<draw::ElementDrawing>(
            draw::DrawSetup{pages.pages, layout, ed, *blend, sheets, widgets, drawServices, stretch});
        drawing->attachWindow(win, 0);
        drawing->makeBlendBuffer();
        scene = std::make_unique<PageScene>(
            SceneSetup{pages.pages, *drawing, widgets, sheets, services, layout, ed, kScreenW, kScreenH});
        services.setCallLog(&log);
    }
    void define(const ElementRow& r) {
        pages::ElementEintrag* e = element(r.onr);
        e->Seiten = static_cast<int16_t>(r.seiten);
        e->Typ = static_cast<int16_t>(r.typ);
        using K = pages::KoordIndex;
        auto set = [&](K k, int v) { e->Koord[static_cast<size_t>(k)] = static_cast<int16_t>(v); };
        set(K::ZielX, r.x), set(K::ZielY, r.y), set(K::Breite, r.b), set(K::Hoehe, r.h);
        set(K::AusschnittPassivX, r.lookX), set(K::AusschnittPassivY, r.y);
        set(K::AusschnittAktivX, r.lookX), set(K::AusschnittAktivY, 48 + r.y);
        set(K::AusschnittAktiv2X, r.lookX), set(K::AusschnittAktiv2Y, 96 + r.y);
        pages.pages.elements().raiseHighest(r.onr);
    }
    pages::ElementEintrag* element(int32_t onr) { return pages.pages.elements().at(onr); }
    pages::ElementEintrag* element(Element e) { return element(elementNumber(e)); }
    int32_t& wert(int32_t onr) { return element(onr)->Wert; }
    gdi::ColorRef frameAt(int32_t x, int32_t y) {
        gui::updateWindow(win);
        gui::pumpOnce();
        const gdi::SurfacePtr f = gui::headless::presentedFrame(win);
        return f && f->contains(x, y) ? f->getColor(x, y) : 0xFFFFFFFF;
    }
    bool queuedPassive(int32_t onr) const {
        const auto& q = drawing->queue().BlendWarteschlange();
        return std::count(q.begin(), q.end(), onr) == 1 &&
               drawing->queue().request(onr)->direction == draw::kIntoPassive;
    }
    // The log's entries, in order, contain these as a subsequence.
    ::testing::AssertionResult inOrder(const std::vector<std::string>& want) const {
        size_t at = 0;
        for (const std::string& s : log.lineList())
            if (at < want.size() && s == want[at]) ++at;
        if (at == want.size()) return ::testing::AssertionSuccess();
        std::string all;
        for (const std::string& s : log.lineList()) all += s + "\n";
        return ::testing::AssertionFailure() << "missing \"" << want[at] << "\" in order; log:\n" << all;
    }
    bool logged(const std::string& s) const {
        const auto& l = log.lineList();
        return std::find(l.begin(), l.end(), s) != l.end();
    }

    static constexpr int32_t kScreenW = 64, kScreenH = 48;
    core::CallLog log;
    core::Layout layout;
    core::Edition ed;
    pages::testing::PagesSetup pages;
    SheetPictures sheets{&log};
    std::unique_ptr<draw::BlendPort> blend = draw::layerBlend();
    widgets::testing::RecordingWidgets widgets{&log};
    draw::testing::TestDrawServices drawServices;
    core::StretchTempos stretch{140, 140};
    RecordingScene services;
    std::unique_ptr<draw::ElementDrawing> drawing;
    std::unique_ptr<PageScene> scene;
    gui::HWND win = 0;
};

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
    // The visualiser page lights its take light when the song carries visualiser information.
    services.songInfo = 1;
    wert(elementNumber(Element::VisualiserButton)) = 1;
    scene->SzeneAktivieren("Animatorbild", 0);
    EXPECT_EQ(wert(elementNumber(Element::VisualiserRecordExists)), 2);
    EXPECT_TRUE(logged("WerkzeugBefehl(Animator on)"));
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
