// A page scene on a headless window with generated sheets: the element table of a few pages
// (the main page, the sound list, the overlays, the pads, the matrix and the visualiser),
// their look pictures and a recording of the scene's services.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/scene/testing/recording_scene_services.h"
#include "app/ui/widgets_api/testing/recording_widgets.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::ui::scene::testing {

using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using draw::testing::flatPicture;
using draw::testing::SheetPictures;
using draw::testing::stackedSheet;

// The fixture's own elements, numbers of its table only that the program names nothing by: one
// lit on the main page, and a quick slider beside the arranger's slider.
constexpr int32_t kLitElement = 5, kQuickSlider = 105;

// The background colour of the flat pictures, the main page's and the pads page's.
constexpr gdi::ColorRef kBack = gdi::rgb(90, 90, 90);
// The three look colours of the stacked sheets. Each is different, so a pixel read with frameAt
// tells which look (passive, active or second active) an element was drawn with.
constexpr gdi::ColorRef kPassive = gdi::rgb(0, 0, 200), kActive = gdi::rgb(0, 200, 0), kActive2 = gdi::rgb(200, 0, 0);
// The sound list's passive look has its own colour, so a pixel from the list sheet can be told
// apart from one drawn from the main page's looks.
constexpr gdi::ColorRef kListPassive = gdi::rgb(200, 200, 0);

// Lets a test steer three facts the scene reads by setting plain fields. startFertig starts true
// here, while the recording base answers false.
class RecordingScene : public RecordingSceneServices {
  public:
    bool Spielt() override { return playing; }
    bool StartFertig() override { return startFertig; }
    int32_t currentGroup() override { return group; }
    bool playing = false, startFertig = true;
    int32_t group = 0;
};

// One row of the fixture's element table: its number, the mask of pages it shows on, its type, its
// target rectangle, and the x of its looks in the look sheet. define derives the looks' y from the
// target y.
struct ElementRow {
    int32_t onr, seiten, typ, x, y, b, h, lookX;
};

class PageSceneFixture : public ::testing::Test {
  protected:
    // The order matters: the headless window system and screen size come first, then the layout,
    // the edition and the page file, then the element rows, then the slider pictures and sheets,
    // and make builds the drawing and the scene last, on the finished table.
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(kScreenW, kScreenH);
        layout.GrafikPfad = "C:\\g\\";
        layout.LayoutBuchstabe = "J";
        layout.LayoutBreite = 64;
        layout.LayoutHoehe = 48;
        ed = core::BuildEdition(core::EditionKind::Rilo3);
        // Each page of the page file is three lines: its word, its picture name and its look
        // picture name. An empty look name gives the page no look sheet, as for the list, mixer,
        // stretch and booster pages.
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
        // The mask of pages that show the top bar of page buttons, so each button row below
        // appears on all five of them.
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
        // The pads sit in one row at y 20, 4 pixels apart; for example the fourth pad (firstPad +
        // 3) lies at x 12. All of them take their looks from x 0.
        for (int32_t pad = firstPad; pad <= elementNumber(E::PadLast); ++pad)
            define({pad, padsPage, 6, (pad - firstPad) * 4, 20, 4, 4, 0});
        // Sound group buttons are laid out the same way at y 44 on the list page, and drum group
        // buttons at y 44 on the pads page.
        for (int32_t g = firstGroup; g <= elementNumber(E::SoundGroupLast); ++g)
            define({g, listPage, 7, (g - firstGroup) * 4, 44, 4, 4, 0});
        for (int32_t g = firstDrumGroup; g <= elementNumber(E::DrumGroupLast); ++g)
            define({g, padsPage, 7, (g - firstDrumGroup) * 4, 44, 4, 4, 0});
        pages.pages.JustageObjekte();
        element(Element::ArrangerSlider)->Bild =
            pages.pages.LadepublicBild("knob", layout);  // 16 x 16 in the fake
        // The quick slider shares the arranger slider's picture.
        element(kQuickSlider)->Bild = element(Element::ArrangerSlider)->Bild;

        // Sheet names are the graphics path, the picture name and the layout letter, e.g. "C:\g\"
        // + "main" + "J". These names must match what the page file names, or the scene finds no
        // picture.
        const std::string g = layout.GrafikPfad;
        sheets.add(g + "mainJ", flatPicture(64, 48, kBack));
        sheets.add(g + "mainlooksJ", stackedSheet(64, 48, kPassive, kActive, kActive2));
        sheets.add(g + "listJ", stackedSheet(64, 48, kListPassive, kActive, kActive2));
        sheets.add(g + "mixerJ", stackedSheet(64, 48, kPassive, kActive, kActive2));
        sheets.add(g + "padsJ", flatPicture(64, 48, kBack));
        sheets.add(g + "padlooksJ", stackedSheet(64, 48, kPassive, kActive, kActive2));
        // The scene is built after all tables and sheets are ready. make can also be called again
        // from a test to rebuild everything on the current settings.
        make();
    }
    void TearDown() override {
        // The scene goes before the drawing because it holds a reference to it; the window system
        // shuts down last.
        scene.reset();
        drawing.reset();
        gui::shutdown();
    }
    void make() {
        // The old scene and drawing are dropped before the old window is destroyed, and the scene
        // before the drawing it refers to.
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
        // The sheets serve both as the drawing's picture source and as the scene's picture loader,
        // so every picture load from either lands in one log.
        scene = std::make_unique<PageScene>(
            SceneSetup{pages.pages, *drawing, widgets, sheets, services, layout, ed, kScreenW, kScreenH});
        // The log is attached only after the scene is built, so service calls made during
        // construction are not recorded.
        services.setCallLog(&log);
    }
    // Writes the row's page mask, type, target rectangle and the three look cutouts into the
    // element. The looks keep the target's y and stack in 48-row bands: kLitElement at y 16 takes
    // passive from y 16, active from 64 and second active from 112.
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
    // Returns a reference, so a test can set an element's Wert directly.
    int32_t& wert(int32_t onr) { return element(onr)->Wert; }
    // Paints the window and handles one message before reading the presented frame. It answers
    // 0xFFFFFFFF when there is no frame or the point lies outside it.
    gdi::ColorRef frameAt(int32_t x, int32_t y) {
        gui::updateWindow(win);
        gui::pumpOnce();
        const gdi::SurfacePtr f = gui::headless::presentedFrame(win);
        return f && f->contains(x, y) ? f->getColor(x, y) : 0xFFFFFFFF;
    }
    // True only when the element is in the blend queue exactly once and its request heads into the
    // passive look; a duplicate entry fails.
    bool queuedPassive(int32_t onr) const {
        const auto& q = drawing->queue().BlendWarteschlange();
        return std::count(q.begin(), q.end(), onr) == 1 &&
               drawing->queue().request(onr)->direction == draw::kIntoPassive;
    }
    // The log's entries, in order, contain these as a subsequence.
    ::testing::AssertionResult inOrder(const std::vector<std::string>& want) const {
        // Matching is greedy: each log line that equals the next wanted entry advances at. For
        // example, {"a", "b"} passes on the log a, x, b and fails on b, a. On failure the message
        // names the first entry not matched and lists the whole log.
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

    // The screen matches the layout's 64 x 48 and the size of every sheet.
    static constexpr int32_t kScreenW = 64, kScreenH = 48;
    core::CallLog log;
    core::Layout layout;
    core::Edition ed;
    pages::testing::PagesSetup pages;
    // log is declared before sheets and widgets, so it exists when they take its address.
    SheetPictures sheets{&log};
    std::unique_ptr<draw::BlendPort> blend = draw::layerBlend();
    widgets::testing::RecordingWidgets widgets{&log};
    draw::testing::TestDrawServices drawServices;
    // Both stretch tempos equal the 140 the recording services answer as the song tempo.
    core::StretchTempos stretch{140, 140};
    RecordingScene services;
    std::unique_ptr<draw::ElementDrawing> drawing;
    std::unique_ptr<PageScene> scene;
    gui::HWND win = 0;
};

}  // namespace yx::ui::scene::testing
