// The main window's mouse routing over recording neighbours and an element table built in
// code: hit rules, the order of precedence, looks on press and release, rollover, the busy
// cursor, double clicks and drags from outside.
#include "app/ui/input/mouse_routing.h"
#include "app/ui/input/testing/running_start_flags.h"

#include "app/core/command_words.h"
#include "app/core/testing/call_rows.h"
#include "app/ui/commands/testing/recording_command_ports.h"
#include "app/ui/commands/tests/command_fixture.h"
#include "platform/kit/required.h"

namespace yx::ui::input {
namespace {

using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using core::testing::callRow;

// The fixture's own elements, one of each type a press or a move handles: numbers the tests
// give the types they need, no elements the program names.
constexpr int32_t kOnOffRollOver = 100, kRollOver = 101, kOnOff = 102, kRadio = 103, kButton = 104;

// What the recording port logs for the stop that only closes the quick slider.
const std::string kQuickSliderStop = "SofortAus(" + std::string(core::stop_word::QuickSliderOnly) + ")";

using commands::testing::CommandFixture;
using pages::ElementType;

class FakeWidgets : public commands::RecordingWidgetInput {
  public:
    int16_t slider = -1, sliderUp = -1, se = 0, seUp = 0, matrix = -1, matrixMove = -1;
    int16_t MouseDown(int32_t b, int32_t, int32_t, int32_t) override { return b == 1 ? slider : -1; }
    int16_t MouseMove(int32_t, int32_t, int32_t, int32_t) override { return slider; }
    int16_t MouseUp(int32_t, int32_t, int32_t, int32_t) override { return sliderUp; }
    int16_t SEMouseDown(int32_t, int32_t, int32_t, int32_t) override { return se; }
    int16_t SEMouseMove(int32_t, int32_t, int32_t, int32_t) override { return se; }
    int16_t SEMouseUp(int32_t, int32_t, int32_t, int32_t) override { return seUp; }
    int32_t SEGetLinks() override { return 11; }
    int32_t SEGetRechts() override { return 22; }
    int32_t SEGetVolume() override { return 33; }
    int16_t MatrixMouseDown(int32_t, int32_t, int32_t, int32_t) override { return matrix; }
    int16_t MatrixMouseMove(int32_t, int32_t, int32_t, int32_t) override { return matrixMove; }
};

struct Routing : CommandFixture {
    FakeWidgets widgets;
    bool splash = false, firstActivation = false, startFertig = true, contextClick = false;
    std::vector<int32_t> releases;
    commands::InputWords words;
    std::unique_ptr<MouseRouting> routing;

    Routing() {
        widgets.setCallLog(&log);
        routing = std::make_unique<MouseRouting>(RoutingContext{
            *commands, widgets, words, runningStartFlags(splash, firstActivation, startFertig),
            [this](int32_t onr, const commands::Press&) {
                releases.push_back(onr);
                return 0;
            },
            [this](int32_t, int32_t, int32_t, int32_t) {
                log.enter("KontextKlick");
                return contextClick;
            }});
    }
    void click(double x, double y, int32_t button = 1, int32_t shift = 0) {
        routing->press(button, shift, x, y);
        routing->release(button, shift, x, y);
    }
};

// A routing built without one of its start-up flags or release commands is refused by name:
// the program cannot start with a press that silently goes nowhere.
TEST_F(Routing, RefusesAMissingFlagOrCommandByName) {
    struct Case {
        const char* missing;
        std::function<void(RoutingContext&)> empty;
    };
    const Case cases[] = {
        {"StartFlags.SplashAktiv", [](RoutingContext& c) { c.flags.SplashAktiv = nullptr; }},
        {"StartFlags.ErsteAktivierung", [](RoutingContext& c) { c.flags.ErsteAktivierung = nullptr; }},
        {"StartFlags.StartFertig", [](RoutingContext& c) { c.flags.StartFertig = nullptr; }},
        {"StartFlags.pressDuringShutDown", [](RoutingContext& c) { c.flags.pressDuringShutDown = nullptr; }},
        {"StartFlags.shuttingDown", [](RoutingContext& c) { c.flags.shuttingDown = nullptr; }},
        {"StartFlags.shutDownBegun", [](RoutingContext& c) { c.flags.shutDownBegun = nullptr; }},
        {"RoutingContext.OUpKlick", [](RoutingContext& c) { c.OUpKlick = nullptr; }},
        {"RoutingContext.KontextKlick", [](RoutingContext& c) { c.KontextKlick = nullptr; }},
    };
    for (const Case& c : cases) {
        RoutingContext context{*commands, widgets, words, runningStartFlags(splash, firstActivation, startFertig),
                               [](int32_t, const commands::Press&) { return 0; },
                               [](int32_t, int32_t, int32_t, int32_t) { return false; }};
        c.empty(context);
        try {
            MouseRouting refused(context);
            ADD_FAILURE() << c.missing << " was accepted";
        } catch (const kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.missing) + " is not connected");
        }
    }
}

TEST_F(Routing, HitRuleRightEdgeExclusiveBottomEdgeInclusive) {
    place(Element::LogoButton, ElementType::Button, 100, 50, 10, 10);  // a command that does nothing
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {{100, 50, true}, {109, 50, true}, {110, 50, false}, {99, 50, false},
                 {100, 60, true}, {100, 61, false}, {105, 49, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(routing->MausDownObj(1, 0, c.x, c.y), c.hit);
        wert(elementNumber(Element::LogoButton)) = 0;
    }
    // The four arrow areas hit on all four edges, on any page and of any type.
    place(Element::ListUpButton, ElementType::Help, 300, 300, 10, 10, 0);
    for (auto [x, y] : {std::pair{300, 300}, {310, 300}, {300, 310}, {310, 310}}) {
        log.clearAll();
        EXPECT_TRUE(routing->MausDownObj(1, 0, x, y));
        EXPECT_TRUE(called("ListeHoch"));
    }
}

TEST_F(Routing, PressesGoThroughTheOrderOfPrecedence) {
    looks.mask = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Matrix);
    layout.LayoutHoehe = 960;
    place(Element::LogoButton, ElementType::Button, 100, 100, 50, 50, pageBitNumber(PageBit::Main));

    // A slider handle ends the press (and the erase mode).
    widgets.slider = 3;
    commands->state.Radiermodus = true;
    routing->press(1, 0, 5, 5);
    EXPECT_TRUE(called("SetRegler(3)"));
    EXPECT_FALSE(commands->state.Radiermodus);
    EXPECT_FALSE(called(kQuickSliderStop));

    // The right button never reaches a slider.
    log.clearAll();
    routing->press(2, 0, 5, 5);
    EXPECT_FALSE(called("SetRegler(3)"));
    widgets.slider = -1;

    // A marker of the sample edit view (main page only).
    widgets.se = 1;
    log.clearAll();
    routing->press(1, 0, 5, 5);
    EXPECT_FALSE(called(kQuickSliderStop));
    widgets.se = 0;

    // A matrix cell stores the bar and plays the matrix.
    widgets.matrix = 4;
    log.clearAll();
    routing->press(1, 0, 5, 5);
    EXPECT_LT(at(kQuickSliderStop), at("GetTaktLeds(0)"));
    EXPECT_TRUE(called("PlayMatrix"));
    EXPECT_FALSE(called("SpurenMausDown(5,5)"));
    widgets.matrix = -1;

    // An element ends the press before the list and the arranger.
    log.clearAll();
    routing->press(1, 0, 120, 120);
    EXPECT_FALSE(called("SampleKlick"));
    EXPECT_FALSE(called("SpurenMausDown(120,120)"));

    // Nothing hit: list, context click, ruler, drum names, then the arranger.
    log.clearAll();
    routing->press(1, 0, 500, 500);
    EXPECT_LT(at("SampleKlick"), at("KontextKlick"));
    EXPECT_LT(at("KontextKlick"), at("TaktKlick"));
    EXPECT_LT(at("TaktKlick"), at("DrumTextKlick"));
    EXPECT_LT(at("DrumTextKlick"), at("SpurenMausDown(500,500)"));

    // The list taking the press ends it.
    view.sampleClick = -1;
    log.clearAll();
    routing->press(1, 0, 500, 500);
    EXPECT_FALSE(called("KontextKlick"));
    view.sampleClick = 0;

    // Shift other than Shift alone clears a list selection.
    view.selected = true;
    log.clearAll();
    routing->press(1, 2, 500, 500);
    EXPECT_TRUE(called("SampleAuswahlLeeren"));
    log.clearAll();
    routing->press(1, 1, 500, 500);
    EXPECT_FALSE(called("SampleAuswahlLeeren"));
}

TEST_F(Routing, ArrangerPressesByPage) {
    layout.LayoutHoehe = 960;
    place(Element::BarRuler, ElementType::Special, 160, 84, 1056, 20);
    struct Case {
        int32_t mask, y;
        bool erase;
        std::string expected;  // "" = none
    };
    const int32_t mainPage = pageBitNumber(PageBit::Main), matrixPage = pageBitNumber(PageBit::Matrix),
                  listPage = pageBitNumber(PageBit::SoundGroups);
    const Case cases[] = {{mainPage, 100, false, "SpurenMausDown(50,100)"},
                          {matrixPage, 200, false, ""},
                          {matrixPage, 400, false, "SpurenMausDown(50,400,drum)"},
                          {listPage, 400, false, ""},
                          {listPage, 500, false, "SpurenMausDown(50,500,drum)"},
                          {mainPage, 100, true, "RadiererMausDown(50,100)"},
                          // The top bar above the ruler is no part of the arranger.
                          {mainPage, 60, false, ""},
                          {mainPage, 60, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask * 1000 + c.y);
        looks.mask = c.mask;
        commands->state.Radiermodus = c.erase;
        log.clearAll();
        routing->FMouseDown(1, 0, 50, c.y);
        const bool any = std::any_of(calls().begin(), calls().end(), [](const std::string& s) {
            return s.rfind("SpurenMausDown", 0) == 0 || s.rfind("RadiererMausDown", 0) == 0;
        });
        if (c.expected.empty())
            EXPECT_FALSE(any);
        else
            EXPECT_TRUE(called(c.expected));
    }
}

TEST_F(Routing, PressEntryRules) {
    // (0, 0) does only the first steps.
    routing->press(1, 0, 0, 0);
    EXPECT_TRUE(called("SampiAus"));
    EXPECT_FALSE(called(kQuickSliderStop));

    // The splash swallows one press.
    splash = true;
    log.clearAll();
    routing->press(1, 0, 40, 40);
    EXPECT_FALSE(splash);
    EXPECT_FALSE(called("SampiAus"));
    routing->press(1, 0, 40, 40);
    EXPECT_TRUE(called(kQuickSliderStop));

    // An open dialog of the dialog library is closed by the next press.
    commands->state.ExternerDialogOffen = true;
    log.clearAll();
    routing->press(1, 0, 40, 40);
    EXPECT_TRUE(called("DLG_CloseExternal"));
    EXPECT_FALSE(commands->state.ExternerDialogOffen);

    // A pending tempo conversion stops every press (and release).
    sound.pending = true;
    log.clearAll();
    click(40, 40);
    EXPECT_TRUE(called("KonvertFrage"));
    EXPECT_FALSE(called("SampiAus"));
    EXPECT_FALSE(called("SampleDrop"));
    sound.pending = false;

    // Nothing routes during the first activation.
    firstActivation = true;
    log.clearAll();
    routing->press(1, 0, 40, 40);
    EXPECT_FALSE(called(kQuickSliderStop));
}

TEST_F(Routing, ElementLooksOnPress) {
    place(kOnOffRollOver, ElementType::OnOffRollOverButton, 0, 0, 10, 10);
    place(kRollOver, ElementType::RollOverButton, 20, 0, 10, 10);
    place(Element::QuitButton2, ElementType::RollOverButton, 40, 0, 10, 10);
    place(kOnOff, ElementType::OnOffButton, 60, 0, 10, 10);
    place(kRadio, ElementType::RadioButton, 80, 0, 10, 10);
    place(kButton, ElementType::Button, 100, 0, 10, 10);

    wert(kOnOffRollOver) = 1;
    routing->MausDownObj(1, 0, 5, 5);
    EXPECT_TRUE(called(callRow("Plotpassiv", kOnOffRollOver)));
    EXPECT_EQ(wert(kOnOffRollOver), 0);
    EXPECT_EQ(routing->GedruecktesObjekt, 0);
    routing->MausDownObj(1, 0, 5, 5);
    EXPECT_TRUE(called(callRow("Plotaktiv2", kOnOffRollOver)));
    EXPECT_EQ(wert(kOnOffRollOver), 1);
    EXPECT_EQ(routing->GedruecktesObjekt, kOnOffRollOver);

    log.clearAll();
    routing->MausDownObj(1, 0, 45, 5);  // the second quit button keeps its look
    EXPECT_FALSE(called(callRow("Plotaktiv2", Element::QuitButton2)));
    EXPECT_EQ(wert(elementNumber(Element::QuitButton2)), 1);

    routing->MausDownObj(1, 0, 65, 5);
    EXPECT_EQ(wert(kOnOff), 1);
    EXPECT_TRUE(called(callRow("Plotaktiv", kOnOff)));
    routing->MausDownObj(1, 0, 65, 5);
    EXPECT_EQ(wert(kOnOff), 0);
    EXPECT_TRUE(called(callRow("Plotpassiv", kOnOff)));

    for (auto [onr, x] : {std::pair{kRadio, 85}, {kButton, 105}}) {
        routing->MausDownObj(1, 0, x, 5);
        EXPECT_EQ(wert(onr), 1);
        EXPECT_TRUE(called(callRow("Plotaktiv", onr)));
        EXPECT_EQ(routing->GedruecktesObjekt, onr);
    }
}

TEST_F(Routing, OverlappingSpecialsAllFireAndTheButtonBehindThemToo) {
    view.barWidth = 40;
    place(Element::BarRuler, ElementType::Special, 0, 0, 400, 20);
    place(Element::InfoButton, ElementType::Special, 0, 0, 100, 20);
    place(Element::LogoButton, ElementType::Button, 0, 0, 50, 20);
    EXPECT_TRUE(routing->MausDownObj(1, 0, 10, 10));
    EXPECT_EQ(view.cursor, 0);       // the ruler chose cell 0
    EXPECT_EQ(wert(elementNumber(Element::InfoButton)), 12);  // the info command ran
    EXPECT_EQ(wert(elementNumber(Element::LogoButton)), 1);   // and the button behind them was pressed
    // The ruler alone leaves the press to the arranger.
    log.clearAll();
    EXPECT_FALSE(routing->MausDownObj(1, 0, 200, 10));
    EXPECT_TRUE(called("TaktNeu"));
}

TEST_F(Routing, RolloverMovesBetweenElementsAndNeverOntoAHeldOne) {
    place(kRollOver, ElementType::RollOverButton, 0, 0, 10, 10);
    place(kOnOffRollOver, ElementType::OnOffRollOverButton, 20, 0, 10, 10);
    place(kButton, ElementType::Button, 40, 0, 10, 10);  // no rollover for plain buttons
    routing->move(0, 0, 5, 5);
    EXPECT_EQ(words.RollOverObjekt, kRollOver);
    EXPECT_TRUE(called(callRow("Plotaktiv", kRollOver)));
    routing->move(0, 0, 25, 5);
    EXPECT_EQ(words.RollOverObjekt, kOnOffRollOver);
    EXPECT_LT(at(callRow("WiederherstelleFeld", kRollOver)), at(callRow("Plotaktiv", kOnOffRollOver)));
    routing->move(0, 0, 45, 5);
    EXPECT_EQ(words.RollOverObjekt, 0);
    EXPECT_TRUE(called(callRow("WiederherstelleFeld", kOnOffRollOver)));
    wert(kRollOver) = 1;
    log.clearAll();
    routing->move(0, 0, 5, 5);
    EXPECT_EQ(words.RollOverObjekt, 0);
    EXPECT_FALSE(called(callRow("Plotaktiv", kRollOver)));
    // Nothing before the start has finished.
    wert(kRollOver) = 0;
    startFertig = false;
    routing->move(0, 0, 5, 5);
    EXPECT_EQ(words.RollOverObjekt, 0);
}

TEST_F(Routing, MovesDragSlidersAndPaintTheMatrix) {
    widgets.slider = 2;
    routing->move(1, 0, 300, 300);
    EXPECT_TRUE(called("SetRegler(2)"));
    EXPECT_FALSE(called("SampiBewegen"));
    looks.mask = pageBitNumber(PageBit::Matrix);
    widgets.matrixMove = 5;
    log.clearAll();
    routing->move(1, 0, 300, 300);
    EXPECT_TRUE(called("GetTaktLeds(0)"));
    EXPECT_FALSE(called("SetRegler(2)"));
    // A held element is let go when a move comes with no button.
    routing->GedruecktesObjekt = kButton;
    routing->move(0, 0, 1, 1);
    EXPECT_EQ(routing->GedruecktesObjekt, 0);
}

TEST_F(Routing, TheBusyCursorStaysUntilItsDeadline) {
    playback.Spielt = playback::PlayState::Playing;
    commands->TriggerMaus(7000);
    ASSERT_EQ(commands->state.WarteCursorBis, 8000);
    window.now = 5000;
    routing->move(0, 0, 1, 1);
    EXPECT_LT(at("ASetCur(1)"), at("ASetCur(0)"));
    window.now = 8000;
    log.clearAll();
    routing->move(0, 0, 1, 1);
    EXPECT_TRUE(called("ASetCur(1)"));
    EXPECT_FALSE(called("ASetCur(0)"));
    EXPECT_EQ(commands->state.WarteCursorBis, 0);
    log.clearAll();
    routing->move(0, 0, 1, 1);
    EXPECT_FALSE(called("ASetCur(1)"));
    // Stopped, nothing is kept.
    playback.Spielt = playback::PlayState::Stopped;
    commands->TriggerMaus(7000);
    EXPECT_EQ(commands->state.WarteCursorBis, 0);
}

// A button acts on the left button only: a right or middle click on it presses nothing,
// changes no state and runs no release command of the button; the left one does.
TEST_F(Routing, ARightOrMiddleClickOnAButtonLeavesIt) {
    place(Element::LogoButton, ElementType::Button, 100, 100, 20, 20);
    place(Element::MixerButton, ElementType::OnOffButton, 200, 100, 20, 20);
    for (const int32_t button : {2, 4}) {
        SCOPED_TRACE(button);
        for (const Element e : {Element::LogoButton, Element::MixerButton}) {
            log.clearAll();
            releases.clear();
            const int32_t x = e == Element::LogoButton ? 110 : 210, y = 110;
            click(x, y, button);
            EXPECT_EQ(wert(elementNumber(e)), 0);
            EXPECT_FALSE(called(callRow("Plotaktiv", e)));
            EXPECT_FALSE(called("SpurenMausDown(" + std::to_string(x) + "," + std::to_string(y) + ")"))
                << "the press went on to the arranger";
            EXPECT_EQ(releases, std::vector<int32_t>{elementNumber(Element::NoElement)});
        }
    }
    click(210, 110);
    EXPECT_EQ(wert(elementNumber(Element::MixerButton)), 1) << "the left button switches it";
}

TEST_F(Routing, AButtonPressedAndReleasedElsewhereIsReleased) {
    place(Element::LogoButton, ElementType::Button, 100, 100, 20, 20);
    routing->press(1, 0, 110, 110);
    ASSERT_EQ(wert(elementNumber(Element::LogoButton)), 1);
    routing->release(1, 0, 400, 400);
    EXPECT_EQ(wert(elementNumber(Element::LogoButton)), 0);
    EXPECT_TRUE(called(callRow("Plotpassiv", Element::LogoButton)));
    EXPECT_EQ(releases, std::vector<int32_t>{elementNumber(Element::LogoButton)});
    EXPECT_EQ(routing->GedruecktesObjekt, 0);
    // A release over nothing tells the release commands so.
    releases.clear();
    routing->release(1, 0, 400, 400);
    EXPECT_EQ(releases, std::vector<int32_t>{elementNumber(Element::NoElement)});
}

TEST_F(Routing, TheLastButtonUpEndsTheStepButtonsRepeat) {
    // The repeat must not outlive the press: after a click no move may follow over this
    // window (the visualiser page's view is a child window), and the view would run on.
    struct Case {
        int32_t held;
        bool stops;
    } cases[] = {{0, true}, {2, false}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        log.clearAll();
        routing->press(1, 0, 300, 300);
        routing->release(1, 0, 300, 300, c.held);
        EXPECT_EQ(called("stopAutoRepeat"), c.stops);
    }
}

TEST_F(Routing, ReleasesOfSlidersAndTheSampleEditView) {
    widgets.sliderUp = 4;
    routing->QuickRegler = 5;
    routing->release(1, 0, 300, 300);
    EXPECT_LT(at("ReglerClose(4)"), at("SEDraw(2)"));
    EXPECT_EQ(routing->QuickRegler, 0);
    EXPECT_TRUE(releases.empty());
    widgets.sliderUp = -1;

    widgets.seUp = 1;
    log.clearAll();
    routing->release(1, 0, 300, 300);
    EXPECT_TRUE(called("PlatzierungNeu(11,22,33)"));
    EXPECT_TRUE(called("ZSpuren"));
    EXPECT_FALSE(called("SpurenMausUp"));
    widgets.seUp = 0;
    log.clearAll();
    routing->release(1, 0, 300, 300);
    EXPECT_TRUE(called("SpurenMausUp"));
    EXPECT_TRUE(called("SampleDrop"));
}

TEST_F(Routing, APressAndReleaseWithinOnePixelPreviews) {
    struct Case {
        double dx, dy;
        bool preview;
    } cases[] = {{0, 0, true}, {1, 1, true}, {1.9, 0, true}, {2, 0, false}, {0, 2, false}, {-2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 10 + c.dy);
        log.clearAll();
        routing->press(1, 0, 500, 500);
        words.VorhoerSample = 42;
        words.VorhoerAnfrage = true;
        routing->release(1, 0, 500 + c.dx, 500 + c.dy);
        EXPECT_EQ(called("SampleVorhoeren"), c.preview);
    }
}

TEST_F(Routing, DoubleClicksOnTheRulerScrollTheArranger) {
    view.visible = 8;
    view.maxBars = 100;
    struct Case {
        int32_t first, cell, newFirst, newCursor;
    } cases[] = {{20, 1, 11, 11}, {5, 1, 0, 0}, {20, 3, 22, 24}, {90, 5, 92, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 10 + c.cell);
        view.first = c.first;
        view.clickedCell = c.cell;
        routing->doubleClick();
        EXPECT_EQ(view.first, c.newFirst);
        EXPECT_EQ(view.cursor, c.newCursor);
    }
    // With a preview sample, the double click previews instead.
    words.VorhoerSample = 3;
    log.clearAll();
    routing->doubleClick();
    EXPECT_TRUE(called("SampleVorhoeren"));
    EXPECT_FALSE(called("HPositionBegrenzen"));
}

TEST_F(Routing, DragsFromOutsideStartTheSampleDragOnTheMainPage) {
    EXPECT_TRUE(routing->dragOver({{"a.w", "c:\\x\\loop.wav"}, "ignored"}));
    EXPECT_TRUE(called("StarteSampleDrag(c:\\x\\loop.wav)"));
    log.clearAll();
    EXPECT_TRUE(routing->dragOver({{}, "http://host/a.wav"}));
    EXPECT_TRUE(called("StarteSampleDrag(http://host/a.wav)"));
    EXPECT_FALSE(routing->dragOver({{"abc"}, ""}));
    looks.mask = pageBitNumber(PageBit::Pads);
    EXPECT_FALSE(routing->dragOver({{"c:\\x\\loop.wav"}, ""}));
    looks.mask = pageBitNumber(PageBit::Main);
    view.dragging = true;
    EXPECT_FALSE(routing->dragOver({{"c:\\x\\loop.wav"}, ""}));
    view.dragging = false;
    // A drop that no drag-over announced runs the handler once, then the drop.
    log.clearAll();
    routing->dropWithoutDragOver({{"c:\\x\\loop.wav"}, ""}, 30, 40);
    EXPECT_LT(at("StarteSampleDrag(c:\\x\\loop.wav)"), at("DropEreignis"));
}

TEST(EventPixel, RoundsHalvesToEvenAndClampsTo16Bits) {
    EXPECT_EQ(eventPixel(2.5), 2);
    EXPECT_EQ(eventPixel(3.5), 4);
    EXPECT_EQ(eventPixel(-0.5), 0);
    EXPECT_EQ(eventPixel(1e9), 32767);
    EXPECT_EQ(eventPixel(-1e9), -32768);
    EXPECT_EQ(eventPixel(std::nan("")), 0);
}

}  // namespace
}  // namespace yx::ui::input
