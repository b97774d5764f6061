// Element drawing on a headless window: looks and fades into the window's image, the font
// memory and fitting of text fields, the tooltip, the info picture and the user background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/draw/element_drawing.h"

#include "app/core/element_ids.h"
#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/widgets_api/testing/recording_widgets.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui::draw {
namespace {

using core::Element;
using core::elementNumber;

// The fixture's own element with a look on the looks sheet: a number of this table only, no
// element the program names.
constexpr int32_t kLookElement = 5;

// The looks sheet's bands: passive blue, active green, second active red. A fade mixes each
// channel, so half of active and half of passive is (0, 100, 100).
constexpr gdi::ColorRef kP = gdi::rgb(0, 0, 200), kA = gdi::rgb(0, 200, 0), kA2 = gdi::rgb(200, 0, 0);

// Each test gets a headless 640 x 480 screen with a visible window for the elements and a tooltip
// window parked far off-screen, a drawing wired to the fixture's fakes, and the looks sheet loaded
// as picture set 0.
class ElementDrawingTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(640, 480);
        layout.LayoutBreite = 640;
        layout.GrafikPfad = "C:\\g\\";
        layout.LayoutBuchstabe = "J";
        gui::CreateParams p;
        p.rect = {0, 0, 640, 480};
        p.style = gui::WS_POPUP | gui::WS_VISIBLE;
        win = gui::createWindow(p);
        gui::CreateParams t;
        // The tooltip window starts at x -3300, off any screen; hiding the tooltip puts it back
        // there.
        t.rect = {-3300, 0, -3100, 20};
        t.style = gui::WS_POPUP;
        tip = gui::createWindow(t);
        looks = testing::stackedSheet(64, 48, kP, kA, kA2);
        sheets.add("looks", looks);
        // The 100 x 60 picture the info box loads; centred on 640 x 480 it lands at 270, 210.
        sheets.add("C:\\g\\yaxo50J", testing::flatPicture(100, 60, gdi::rgb(10, 10, 10)));
        // The drawing holds on to the fixture's members, so TearDown drops it before the GUI shuts
        // down.
        drawing = std::make_unique<ElementDrawing>(DrawSetup{pages.pages, layout, ed, *blend, sheets, widgets, services, stretch});
        drawing->attachWindow(win, tip);
        // The fades need the blend buffer before any Blender call draws a step.
        drawing->makeBlendBuffer();
        // This load stays open for the whole test, so the loader's open count starts at 1.
        drawing->state().BildSaetze[0] = sheets.ALoad("looks");
        // A 20 x 12 element at 10, 10: the probe pixel 15, 15 lies inside it.
        define(kLookElement, 10, 10, 20, 12);
        define(elementNumber(Element::MixNameField), 100, 100, 200, 20);
        define(elementNumber(Element::InfoPictureText), 5, 5, 90, 20);
    }
    void TearDown() override {
        drawing.reset();
        gui::shutdown();
    }
    // Sets the target box and the three cut-outs on the looks sheet: each starts 2 px into its
    // 48-row band (rows 0, 48 and 96), so the marker pixel at each band's top-left is never
    // copied.
    void define(int32_t onr, int x, int y, int b, int h) {
        pages::ElementEintrag* e = pages.pages.elements().at(onr);
        using K = pages::KoordIndex;
        auto set = [&](K k, int v) { e->Koord[static_cast<size_t>(k)] = static_cast<int16_t>(v); };
        set(K::ZielX, x), set(K::ZielY, y), set(K::Breite, b), set(K::Hoehe, h);
        set(K::AusschnittPassivX, 2), set(K::AusschnittPassivY, 2), set(K::AusschnittAktivX, 2);
        set(K::AusschnittAktivY, 50), set(K::AusschnittAktiv2X, 2), set(K::AusschnittAktiv2Y, 98);
        pages.pages.elements().raiseHighest(onr);
    }
    // Reads the window's backing image, which changes when a step is drawn, not when the display
    // shows it.
    gdi::ColorRef at(int32_t x, int32_t y) { return gdi::getPixel(gui::backingDC(win), x, y); }

    core::Layout layout;
    core::Edition ed = core::BuildEdition(core::EditionKind::Rilo3);
    pages::testing::PagesSetup pages;
    testing::SheetPictures sheets;
    gdi::SurfacePtr looks;
    std::unique_ptr<BlendPort> blend = layerBlend();
    widgets::testing::RecordingWidgets widgets;
    testing::TestDrawServices services;
    core::StretchTempos stretch{140, 140};
    std::unique_ptr<ElementDrawing> drawing;
    gui::HWND win = 0, tip = 0;
};

TEST_F(ElementDrawingTest, LooksAndFadesEndInTheirLook) {
    drawing->PlotaktivSchnell(kLookElement);
    EXPECT_EQ(at(15, 15), kA);
    drawing->Plotaktiv2Schnell(kLookElement);
    EXPECT_EQ(at(15, 15), kA2);
    // A passive fade starts from the active look even after the second active look.
    drawing->Plotaktiv2(kLookElement);
    drawing->Plotpassiv(kLookElement);
    // 200 ms into the 400 ms passive fade.
    services.clock += 200;
    drawing->Blender();
    EXPECT_EQ(at(15, 15), gdi::rgb(0, 100, 100)) << "half of active, half of passive";
    // Another 400 ms runs past the fade's end, so the step is final and the queue empties.
    services.clock += 400;
    drawing->Blender();
    EXPECT_EQ(at(15, 15), kP);
    EXPECT_TRUE(drawing->queue().BlendWarteschlange().empty());
    // Nothing for item 0 or a negative percent.
    drawing->PlotaktivSchnell(kLookElement);
    drawing->BlendZeichne(0, 50, 0);
    drawing->BlendZeichne(kLookElement, -1, 0);
    EXPECT_EQ(at(15, 15), kA);
    // Superschnell is final at the next tick; BlendFertig ends all and shows them at depth 0.
    drawing->Plotaktiv2superschnell(kLookElement);
    drawing->Blender();
    EXPECT_EQ(at(15, 15), kA2);
    drawing->Plotpassiv(kLookElement);
    // Depth 1 marks a drawing sequence: BlendFertig still draws the final looks but leaves the
    // window's area invalid for later.
    drawing->state().ZeichenTiefe = 1;
    drawing->BlendFertig();
    EXPECT_EQ(at(15, 15), kP);
    EXPECT_TRUE(gui::invalidArea(win)) << "no update inside a drawing sequence";
    drawing->state().ZeichenTiefe = 0;
    drawing->Plotaktiv(kLookElement);
    drawing->BlendFertig();
    EXPECT_FALSE(gui::invalidArea(win)) << "painted at once";
    // An empty picture record draws nothing.
    drawing->state().BildSaetze[0] = {};
    drawing->PlotpassivSchnell(kLookElement);
    EXPECT_EQ(at(15, 15), kA);
}

// On a display that shows a frame per refresh, a fade step is drawn on the tick whose frame
// the display shows; between two refreshes the window keeps the step it shows.
TEST_F(ElementDrawingTest, AFadeStepIsDrawnWhenTheDisplayCanShowIt) {
    gui::headless::setRefreshPeriod(60'000);  // no second refresh within the test
    drawing->PlotaktivSchnell(kLookElement);
    drawing->Plotpassiv(kLookElement);
    services.clock += 200;
    drawing->Blender();
    EXPECT_EQ(at(15, 15), gdi::rgb(0, 100, 100)) << "nothing was presented yet: the step is drawn";
    // Presents the drawn step; the screenshot then shows what the display shows.
    gui::pumpOnce();
    auto shown = gui::screenshot(win);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->getColor(15, 15), gdi::rgb(0, 100, 100));
    // 100 ms more would be 75 % of the way, but the display has not refreshed since the last
    // frame, so the ticks leave the image at 50 %.
    services.clock += 100;
    for (int tick = 0; tick < 3; ++tick) {
        drawing->Blender();
        gui::pumpOnce();
    }
    EXPECT_EQ(at(15, 15), gdi::rgb(0, 100, 100)) << "a step the display cannot show yet is not drawn";
    EXPECT_EQ(drawing->queue().BlendWarteschlange(), std::vector<int32_t>{kLookElement})
        << "the fade runs on";
    drawing->BlendFertig();
    EXPECT_EQ(at(15, 15), kP) << "ending every fade draws at once";
}

// A fade over ticks of the main loop's idle pause: where the display has no refresh every tick
// shows a step; on a display with one about 30 steps a second show, and the fade still ends in
// its look.
TEST_F(ElementDrawingTest, AFadeShowsAboutThirtyStepsASecondOnADisplayWithARefresh) {
    struct Case {
        int refreshMs;
        size_t fewestLooks, mostLooks;
    };
    // A 4 ms tick over a 400 ms fade: without a refresh up to 100 steps plus the starting active
    // look give at most 101 distinct looks; with one, 10 to 14 looks in 400 ms is about 30 a
    // second.
    constexpr int64_t kTickMs = 4, kFadeMs = 400;
    for (const Case c : {Case{0, 80, 101}, Case{1, 10, 14}}) {
        SCOPED_TRACE(c.refreshMs);
        gui::headless::setRefreshPeriod(c.refreshMs);
        drawing->PlotaktivSchnell(kLookElement);
        gui::pumpOnce();
        drawing->Plotpassiv(kLookElement);
        std::vector<gdi::ColorRef> shown;
        // Eight ticks beyond the fade's length make sure the final look is reached and shown.
        for (int64_t t = 0; t <= kFadeMs + 8 * kTickMs; t += kTickMs) {
            services.clock += kTickMs;
            while (!gui::frameDueNow(win)) gui::pumpOnce();  // the display's next refresh
            drawing->Blender();
            // Pump until the window has no frame waiting, so the screenshot holds the frame just
            // presented.
            do gui::pumpOnce();
            while (gui::framePending(win));
            auto frame = gui::screenshot(win);
            ASSERT_TRUE(frame);
            const gdi::ColorRef look = frame->getColor(15, 15);
            // Only changes count, so a look shown over several ticks is one entry.
            if (shown.empty() || shown.back() != look) shown.push_back(look);
        }
        EXPECT_EQ(shown.back(), kP) << "the fade ends in the passive look";
        EXPECT_TRUE(drawing->queue().BlendWarteschlange().empty());
        EXPECT_GE(shown.size(), c.fewestLooks);
        EXPECT_LE(shown.size(), c.mostLooks);
    }
}

TEST_F(ElementDrawingTest, TextFieldsFitTheirBoxAndSetTheFontOnlyOnChange) {
    const std::string thirty = "A rather long name of a mix 30";
    // 30 characters do not fit 60 px: the text shown ends in dots and measures at most 60 px in
    // the window's font.
    drawing->TextZeichnen(0, elementNumber(Element::MixNameField), 100, 100, 60, 20, "weiss", 1, thirty);
    const std::string& shown = drawing->lastText();
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(gdi::textExtent(gui::backingDC(win), shown).cx, 60);
    // Four characters are kept whole even in a 5 px box.
    drawing->TextZeichnen(0, elementNumber(Element::MixNameField), 100, 100, 5, 20, "weiss", 1, "abcd");
    EXPECT_EQ(drawing->lastText(), "abcd");
    // Both calls ask for font 1, so it is selected once.
    EXPECT_EQ(drawing->fontChanges(), 1);
    // The Mix field uses font 0, a change; the second call keeps it, so the count rises only to 2.
    drawing->Textanzeige("Mix", thirty, 0);
    drawing->Textanzeige("Mix", "again", 0);
    EXPECT_EQ(drawing->fontChanges(), 2) << "font 0 once";
    // An unknown field draws nothing, so the last text stays.
    drawing->Textanzeige("Unbekannt", "x", 0);
    EXPECT_EQ(drawing->lastText(), "again");
}

TEST_F(ElementDrawingTest, TheTooltipShowsNearThePointerAndHidesOnce) {
    // The layout's origin on the screen, which the tooltip window's position adds to the place
    // found inside the layout.
    layout.LayoutX = 20;
    layout.LayoutY = 10;
    drawing->HilfeTextZeigen(300, 10, "Plays the song");
    ASSERT_TRUE(drawing->tooltipShown());
    // 10 (layout top) + 10 (pointer) + 22 below the pointer = 42.
    EXPECT_EQ(gui::windowRect(tip).top, 10 + 10 + kTooltipBelowPointer) << "below the pointer";
    EXPECT_EQ(gui::windowRect(tip).left, 20 + 300) << "right of the pointer";
    // At x 639 the box would pass the right edge, so it is moved left until its right side is 2 px
    // inside the layout: 20 + 640 - 2.
    drawing->HilfeTextZeigen(639, 200, "Plays the song");
    EXPECT_EQ(gui::windowRect(tip).right, 20 + 640 - kTooltipMargin) << "turned back inside the layout";
    core::CallLog log;
    widgets.setCallLog(&log);
    drawing->HilfeTextVerstecken();
    drawing->HilfeTextVerstecken();
    EXPECT_FALSE(drawing->tooltipShown());
    EXPECT_EQ(gui::windowRect(tip).left, -3300);
    // Two hides log one edit-view redraw: the second hide finds nothing shown.
    EXPECT_EQ(log.lineList(), std::vector<std::string>{"widgets.SEDraw(0)"}) << "hidden once, then the edit view redrawn";
    // Inside the vocoder's window in Rilo4 nothing shows.
    ed = core::BuildEdition(core::EditionKind::Rilo4);
    drawing->state().ModulFensterRechteck = {100, 100, 50, 50};
    drawing->HilfeTextZeigen(120, 120, "hidden");
    EXPECT_FALSE(drawing->tooltipShown());
}

TEST_F(ElementDrawingTest, TheInfoPictureIsCentred) {
    // The text the info box shows, read from slot 193.
    services.slots[193] = "Version";
    drawing->InfoBildZeigen();
    EXPECT_TRUE(drawing->state().InfoBildAn);
    EXPECT_TRUE(gui::isVisible(drawing->Sampi()));
    const gdi::Rect r = gui::windowRect(drawing->Sampi());
    EXPECT_EQ(r.left, 270);
    EXPECT_EQ(r.top, 210);
    EXPECT_EQ(sheets.openCount(), 1u) << "the picture was freed again";
    // Slot 193 in white inside element 1193's rectangle of the box.
    bool white = false;
    const gdi::HDC box = gui::backingDC(drawing->Sampi());
    // The search spans element InfoPictureText's box as defined in SetUp: 5, 5 with size 90 x 20.
    for (int32_t y = 5; y < 25 && !white; ++y)
        for (int32_t x = 5; x < 95 && !white; ++x) white = gdi::getPixel(box, x, y) == gdi::rgb(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST_F(ElementDrawingTest, PressesOnTheInfoPictureAreItsOwnAndHidingClearsIt) {
    std::vector<std::string> presses;
    // The connection lives until the end of the test, so the handler stays attached while the
    // presses are pumped.
    const core::Connection pressed = drawing->sampiPressed.connect([&](int32_t b, int32_t s, int32_t x, int32_t y) {
        presses.push_back(std::to_string(b) + "," + std::to_string(s) + "," + std::to_string(x) + "," + std::to_string(y));
    });
    drawing->InfoBildZeigen();
    ASSERT_TRUE(gui::isVisible(drawing->Sampi()));
    const gdi::Rect r = gui::windowRect(drawing->Sampi());
    // Two presses with their releases, at offsets 7, 9 and 3, 4 from the box's top-left; releases
    // give no entry.
    gui::headless::mouseButton(1, true, r.left + 7, r.top + 9);
    gui::headless::mouseButton(1, false, r.left + 7, r.top + 9);
    gui::headless::mouseButton(2, true, r.left + 3, r.top + 4);
    gui::headless::mouseButton(2, false, r.left + 3, r.top + 4);
    // Pump until both presses arrive, up to 50 rounds.
    for (int i = 0; i < 50 && presses.size() < 2; ++i) gui::pumpOnce();
    EXPECT_EQ(presses, (std::vector<std::string>{"1,0,7,9", "2,0,3,4"})) << "presses only, in the box's pixels";

    drawing->hideInfoPicture();
    EXPECT_FALSE(drawing->state().InfoBildAn);
    EXPECT_FALSE(gui::isVisible(drawing->Sampi()));
    // After hiding, every pixel of the box's 100 x 30 backing image must be black.
    const gdi::HDC box = gui::backingDC(drawing->Sampi());
    bool cleared = true;
    for (int32_t y = 0; y < 30 && cleared; ++y)
        for (int32_t x = 0; x < 100 && cleared; ++x) cleared = gdi::getPixel(box, x, y) == gdi::rgb(0, 0, 0);
    EXPECT_TRUE(cleared) << "the picture is cleared from the box";
}

TEST_F(ElementDrawingTest, TheUserBackgroundNeedsRilo4AndAPictureTheLayerAccepts) {
    // A 24-bit BMP of a flat picture as the bytes of a file.
    const auto bmp = [&](int32_t w, int32_t h) {
        const std::vector<uint8_t> b = gdi::writeBmp24(*testing::flatPicture(w, h, kP));
        return std::string(b.begin(), b.end());
    };
    root_.writeNative("ok.bmp", bmp(200, 100));
    // 20000 px wide, a picture the layer turns down.
    root_.writeNative("huge.bmp", bmp(20000, 10));
    // Gives the pages the fixture's layout constants, including the bar width used below.
    pages.pages.layoutConstants(layout);
    // The edition is still Rilo3 here, so no background is set whatever the setting says.
    drawing->SetzeHintergrund();
    EXPECT_FALSE(drawing->state().HintergrundGesetzt);
    ed = core::BuildEdition(core::EditionKind::Rilo4);
    struct Row {
        const char* file;
        bool backgroundSet;
    };
    // A readable picture sets the background; a missing file or one the layer rejects leaves it
    // unset.
    for (const Row& r : {Row{"c:\\ok.bmp", true}, Row{"c:\\missing.bmp", false}, Row{"c:\\huge.bmp", false}}) {
        services.settings["Hintergrundbild"] = r.file;
        drawing->SetzeHintergrund();
        EXPECT_EQ(drawing->state().HintergrundGesetzt, r.backgroundSet) << r.file;
    }
    services.settings["Hintergrundbild"] = "c:\\ok.bmp";
    core::CallLog log;
    // From here each call to the services is logged in order.
    services.setCallLog(&log);
    drawing->SetzeHintergrund();
    ASSERT_GE(log.lineList().size(), 5u);
    // The fourth call asks for a temporary picture of the file's own 200 x 100 size in slot 0.
    EXPECT_EQ(log.lineList()[3], "ATempPic(200,100,0)");
    // The background's width is 22 bars of the arranger.
    EXPECT_EQ(drawing->state().HintergrundBreite, 22 * pages.pages.arranger().TaktBreite);
    // The last call asks for a 0 x 0 temporary picture in slot 0, for which the test services
    // answer 0.
    EXPECT_EQ(log.lineList().back(), "ATempPic(0,0,0)");
}

}  // namespace
}  // namespace yx::ui::draw
