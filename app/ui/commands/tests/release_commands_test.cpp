// The release, context and popup commands: held elements, drops of library samples on page
// buttons and areas, the groove rule, the robot's take, the context menu and the menu items.
#include "app/ui/commands/release_commands.h"

#include "app/core/testing/call_rows.h"

#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/ui/commands/testing/recording_rack_ports.h"
#include "app/ui/commands/testing/recording_release_commands.h"
#include "app/ui/commands/tests/command_fixture.h"

namespace yx::ui::commands::testing {
namespace {

using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using core::testing::callRow;

// The message boxes the cases expect, their text and title slots named.
const std::string kGrooveOnPadRefusedBox = core::testing::boxRow(
    core::TextSlot::GrooveOnPadRefused, core::box::Ok, core::TextSlot::DrumWarningTitle);

// Stands in for the release port: each override returns the field a case sets, and the recording
// base still logs the calls that the cases look for.
class FakeRelease : public RecordingReleasePort {
  public:
    // dragSample is what ZiehSample reports as the dragged sample; menu is what MenueArt reports,
    // so presetstart reads an item against menu 1 unless a case picks 2.
    int32_t dragSample = 0, menu = 1;
    bool fromList = false, dialogOk = false;
    Rect rect;
    // Reads dragSample, which setDraggedSample below keeps current, so a release that clears the
    // drag shows 0 here afterwards.
    int32_t ZiehSample() override { return dragSample; }
    void setDraggedSample(int32_t s) override {
        dragSample = s;
        RecordingReleasePort::setDraggedSample(s);
    }
    bool SampiAktiv() override { return fromList; }
    Rect sampiRect() override { return rect; }
    std::string MixName() override { return "demo mix"; }
    std::string SpielerTemp() override { return "c:\\tmp\\spieler.wav"; }
    int32_t MenueArt() override { return menu; }
    // Logs the dialog through the base, then fills a fixed picture path only when dialogOk is set;
    // otherwise file keeps what the caller passed and the result is false.
    bool StartLoadDialog(const std::string& title, const std::string& filter, std::string& file) override {
        RecordingReleasePort::StartLoadDialog(title, filter, file);
        if (dialogOk) file = "c:\\pics\\back.jpg";
        return dialogOk;
    }
};

// Rack double whose archiveOn answers the archive flag, so the first item of menu 2 can be seen to
// switch the archive on or off.
class ArchiveRack : public RecordingRackPort {
  public:
    bool archive = false;
    bool archiveOn() override { return archive; }
};

// Fixture joining the command table, the rack, the drag port and the input words into one
// ReleaseCommands, with every double writing to the same call log.
struct Release : CommandFixture {
    ArchiveRack rack;
    FakeRelease drag;
    InputWords words;
    // Declared after the ports it refers to, so those members are built before the commands take
    // them.
    ReleaseCommands release{ReleaseContext{*commands, rack, drag, words}};
    // A feature's page button, plugged as the visualiser page plugs its own.
    core::Connection featurePage = commands->table().plugPageButton(Element::VisualiserButton, "Animatorbild");
    // Sample numbers that the cases treat as a groove, a sound sample and a user sample; each
    // indexes the library's name arrays filled below.
    static constexpr int32_t kGroove = 7300, kSound = 2100, kUser = 10300;

    // Wires the doubles to the log, sets up the sample areas, and names each of the three samples
    // "Name<number>" with second part "Two ", so kUser reads "Name10300" plus "Two ".
    Release() {
        rack.setCallLog(&log);
        drag.setCallLog(&log);
        song.SampleBereicheSetzen();
        for (int32_t s : {kGroove, kSound, kUser}) {
            song.library.Name[static_cast<size_t>(s)] = "Name" + std::to_string(s);
            song.library.Name2[static_cast<size_t>(s)] = "Two ";
        }
    }
    // A drop needs both a dragged sample and the drag picture; view.sampi stands for the picture
    // being shown.
    void dragging(int32_t sample) {
        drag.dragSample = sample;
        view.sampi = true;
    }
    // Releases with button 1; y is only given where a case tests a vertical bound of an area.
    bool up(Element released, int32_t y = 0) {
        return release.OUpKlick(elementNumber(released), Press{1, 0, 0, y});
    }
    // Counts the drag's end steps, which tells whether a release ended the drag.
    int endSteps() const { return static_cast<int>(std::count(calls().begin(), calls().end(), "ZiehEnde")); }
};

// A press on the bar button makes it the held element, so the release on another element goes to
// the held one: its passive look is queued and the tooltip is quieted until now + 1000, here 5000
// becomes 6000.
TEST_F(Release, TheHeldElementOwnsTheReleaseAndQuietsTheTooltip) {
    commands->OKlick(elementNumber(Element::BarForwardButton));
    ASSERT_EQ(commands->state.GehaltenesObjekt, elementNumber(Element::BarForwardButton));
    window.now = 5000;
    log.clearAll();
    EXPECT_FALSE(up(Element::BarBackButton));
    EXPECT_TRUE(called(callRow("Plotpassiv", Element::BarForwardButton)));
    EXPECT_EQ(words.LetzteTasteZeit, 6000);
    EXPECT_EQ(commands->state.GehaltenesObjekt, 0);
    EXPECT_EQ(endSteps(), 0);

    // A held pad gets its name drawn normally again, and the release is not handled.
    const int32_t fifthPad = elementNumber(Element::PadFirst) + 4;
    // The fifth pad has index 4, which is why the pad names are redrawn with number 4.
    commands->OKlick(fifthPad);
    log.clearAll();
    EXPECT_FALSE(release.OUpKlick(fifthPad, Press{1, 0, 0, 0}));
    EXPECT_FALSE(called(callRow("Plotpassiv", fifthPad)));
    EXPECT_TRUE(called("NamenRot(0)"));
    EXPECT_TRUE(called("Textanzeige(PadNamen,,4)"));

    // A release on the delete button with nothing held throws the drag away outside; a release on
    // the info button sets its value to 3 and queues its second active look.
    EXPECT_FALSE(up(Element::DeleteButton));
    EXPECT_TRUE(called("AussenAbwurf"));
    EXPECT_FALSE(up(Element::InfoButton));
    EXPECT_EQ(wert(elementNumber(Element::InfoButton)), 3);
    EXPECT_TRUE(called(callRow("Plotaktiv2", Element::InfoButton)));
}

// A groove released on the matrix button lands at the cursor: cursor 12 gives position 12 * 128 =
// 1536 on the drum track.
TEST_F(Release, GroovesGoOnlyToTheMatrixButton) {
    view.cursor = 12;
    dragging(kGroove);
    EXPECT_TRUE(up(Element::MatrixButton));
    ASSERT_EQ(song.Spuren[static_cast<size_t>(edition.DrumSpur)].Anzahl, 1);
    EXPECT_EQ(song.Spuren[static_cast<size_t>(edition.DrumSpur)].Slots[0].Pos, 12 * 128);
    EXPECT_TRUE(song.DrumSpurGeaendert);
    EXPECT_EQ(wert(elementNumber(Element::MatrixButton)), 1);
    EXPECT_TRUE(called("SzeneAktivieren(Matrixbild,0)"));
    EXPECT_EQ(endSteps(), 1);
    EXPECT_TRUE(called("Textanzeige(Mix,DEMO MIX,0)"));

    // A sound sample places nothing but still switches.
    song.DrumSpurGeaendert = false;
    dragging(kSound);
    log.clearAll();
    EXPECT_TRUE(up(Element::MatrixButton));
    EXPECT_EQ(song.Spuren[static_cast<size_t>(edition.DrumSpur)].Anzahl, 1);
    EXPECT_FALSE(song.DrumSpurGeaendert);
    EXPECT_TRUE(called("SzeneAktivieren(Matrixbild,0)"));

    // Each of the four page buttons refuses a groove: the box shows, the drag ends once, the
    // button stays at 0 and no page opens or plays.
    for (Element button : {Element::PadsButton, Element::VisualiserButton, Element::EffectButton,
                           Element::TimeStretchButton}) {
        const int32_t onr = elementNumber(button);
        SCOPED_TRACE(onr);
        dragging(kGroove);
        wert(onr) = 0;
        log.clearAll();
        EXPECT_TRUE(up(button));
        EXPECT_TRUE(called(kGrooveOnPadRefusedBox));
        EXPECT_EQ(endSteps(), 1);
        EXPECT_EQ(wert(onr), 0);
        for (const char* page : {"Padbild", "Animatorbild", "Effektbild", "TimeStretchbild"})
            EXPECT_FALSE(called(std::string("SzeneAktivieren(") + page + ",0)"));
        EXPECT_FALSE(called("EffektPlay(neu)"));
        EXPECT_FALSE(called("StretchPlay(neu)"));
    }
    // Without the drag picture a button release is no drop.
    view.sampi = false;
    log.clearAll();
    EXPECT_FALSE(up(Element::PadsButton));
    EXPECT_EQ(endSteps(), 0);
}

// With only the pads page showing, a time-stretch drop fixes the tempo first, opens the stretch
// page, then the main page at 2, and only then plays; the sample keeps its untrimmed name.
TEST_F(Release, DropsOpenTheirPagesWithTheSample) {
    looks.mask = pageBitNumber(PageBit::Pads);
    dragging(kUser);
    EXPECT_TRUE(up(Element::TimeStretchButton));
    EXPECT_TRUE(called("StretchSample(10300,Name10300 Two )"));
    EXPECT_LT(at("Wav2Bpm(10300)"), at("SzeneAktivieren(TimeStretchbild,0)"));
    EXPECT_LT(at("SzeneAktivieren(TimeStretchbild,0)"), at("SzeneAktivieren(Hauptbild,2)"));
    EXPECT_LT(at("SzeneAktivieren(Hauptbild,2)"), at("StretchPlay(neu)"));
    EXPECT_EQ(wert(elementNumber(Element::TimeStretchButton)), 1);

    // A page button lights alone among the main pages' buttons, the table's own and a
    // feature's, and opens its page.
    struct PageDrop {
        Element button;
        const char* page;
    };
    // Every page button starts lit, so the check proves the drop turns off each one except its
    // target, the table's own button and the feature's alike.
    for (const PageDrop& d : {PageDrop{Element::PadsButton, "Padbild"}, PageDrop{Element::VisualiserButton, "Animatorbild"}}) {
        SCOPED_TRACE(d.page);
        for (int32_t n : commands->pageButtons()) wert(n) = 1;
        dragging(kSound);
        log.clearAll();
        EXPECT_TRUE(up(d.button));
        for (int32_t n : commands->pageButtons()) {
            EXPECT_EQ(wert(n), n == elementNumber(d.button) ? 1 : 0) << n;
        }
        EXPECT_TRUE(called(std::string("SzeneAktivieren(") + d.page + ",0)"));
    }
    // Unplugged, the feature's button is no page button: a drop on it opens nothing.
    featurePage.reset();
    dragging(kSound);
    log.clearAll();
    EXPECT_FALSE(up(Element::VisualiserButton));
    EXPECT_FALSE(called("SzeneAktivieren(Animatorbild,0)"));
    // Arms a new drag for the effect drops that follow.
    dragging(kSound);

    // While the main page shows, an effect drop opens the effect page before playing and empties
    // the effect wave; the stored name is trimmed to "Name2100 Two".
    looks.mask = pageBitNumber(PageBit::Main);
    log.clearAll();
    EXPECT_TRUE(up(Element::EffectButton));
    EXPECT_EQ(words.EffektSampleName, "Name2100 Two");
    EXPECT_LT(at("SzeneAktivieren(Effektbild,0)"), at("EffektPlay(neu)"));
    EXPECT_TRUE(called("EffektWaveLeeren"));
    looks.mask = pageBitNumber(PageBit::Effect);  // the effect page shows: the sample is loaded in place
    log.clearAll();
    EXPECT_TRUE(up(Element::EffectButton));
    EXPECT_TRUE(called("Textanzeige(EffektSample,Name2100 Two,0)"));
    EXPECT_FALSE(called("SzeneAktivieren(Effektbild,0)"));

    // A scratch drop loads the effect between the convert mode set to 4 and back to 0, then starts
    // scratching from the player's temporary file.
    sound.scratch = true;
    log.clearAll();
    EXPECT_TRUE(up(Element::ScratchButton));
    EXPECT_LT(at("REffekt(KonvertMode,4)"), at("LadeEffekt(2100)"));
    EXPECT_LT(at("LadeEffekt(2100)"), at("REffekt(KonvertMode,0)"));
    EXPECT_TRUE(called("InitScratch(c:\\tmp\\spieler.wav,c:\\Yaxo\\Yaxo\\test.flo,c:\\Yaxo\\Yaxo\\temp.flo,0,500)"));
    EXPECT_TRUE(called("SetSample(Name2100 Two )"));
}

// With the robot flag set, the previewed sample stands in for the drag even without a drag
// picture; the drag's own sample is cleared to 0 and the flag is dropped.
TEST_F(Release, TheRobotsTakeIsUsedOnceAndItsFlagClearedOnEveryPath) {
    words.VorhoerSample = kUser;
    drag.dragSample = kSound;
    release.RoboterAnfrage = true;
    EXPECT_TRUE(up(Element::EffectButton));  // no drag picture: the take alone
    EXPECT_EQ(drag.dragSample, 0);
    EXPECT_EQ(words.EffektSampleName, "Name10300 Two");
    EXPECT_FALSE(release.RoboterAnfrage);

    // Refused as a groove: the flag is cleared all the same, so a later drop is not the take.
    words.VorhoerSample = kGroove;
    release.RoboterAnfrage = true;
    EXPECT_TRUE(up(Element::EffectButton));
    EXPECT_TRUE(called(kGrooveOnPadRefusedBox));
    EXPECT_FALSE(release.RoboterAnfrage);
    log.clearAll();
    EXPECT_FALSE(up(Element::EffectButton));  // nothing dragged, no take
    EXPECT_FALSE(called("EffektPlay(neu)"));
}

// Area bounds come from placed elements: the tile template gives row height 20, the first sound
// group ends at x 150, the seventh starts at 700 and the drum row is at y 300.
TEST_F(Release, ReleasesOutsideFollowTheAreaGeometry) {
    place(Element::TileTemplate, pages::ElementType::Button, 0, 0, 10, 20);  // row height 20
    place(Element::SoundGroupFirst, pages::ElementType::Button, 100, 400, 50, 20);
    place(Element::SoundGroupSeventh, pages::ElementType::Button, 700, 400, 50, 20);
    place(Element::DrumRow, pages::ElementType::Button, 0, 300, 50, 20);
    dragging(kUser);

    // The time-stretch area, then (on the effect page) the effect area.
    looks.mask = pageBitNumber(PageBit::TimeStretch);
    drag.rect = {200, 400, 40, 20};  // 400 - 30 > 300, 150 < 200 < 700
    EXPECT_FALSE(up(Element::NoElement));
    EXPECT_TRUE(called("StretchPlay(neu)"));
    EXPECT_FALSE(called("SzeneAktivieren(Hauptbild,2)"));
    drag.rect = {120, 400, 40, 20};  // left of the groups' right edge: no stretch drop
    log.clearAll();
    up(Element::NoElement);
    EXPECT_FALSE(called("StretchPlay(neu)"));

    looks.mask = pageBitNumber(PageBit::Effect);
    log.clearAll();
    // The effect area needs y below 400 - 20 = 380: 380 is refused and 379 drops, and neither ends
    // the drag through the end step.
    EXPECT_FALSE(up(Element::NoElement, 380));  // not above the groups' row
    EXPECT_FALSE(called("EffektPlay(neu)"));
    EXPECT_TRUE(up(Element::NoElement, 379));
    EXPECT_TRUE(called("EffektPlay(neu)"));
    EXPECT_EQ(endSteps(), 0);

    // On the matrix page a groove drop needs the picture's top below 300 - 10; at cursor 3 it
    // lands at 3 * 128 = 384 and the tracks are redrawn before the matrix plays.
    looks.mask = pageBitNumber(PageBit::Matrix);
    dragging(kGroove);
    view.cursor = 3;
    drag.rect = {0, 289, 40, 20};  // 289 < 300 - 10
    log.clearAll();
    EXPECT_TRUE(up(Element::NoElement));
    EXPECT_EQ(song.Spuren[static_cast<size_t>(edition.DrumSpur)].Slots[0].Pos, 384);
    EXPECT_LT(at("ZSpuren"), at("PlayMatrix"));
    drag.rect = {0, 290, 40, 20};
    log.clearAll();
    EXPECT_FALSE(up(Element::NoElement));
    EXPECT_TRUE(called("MatrixNameNormal"));

    view.sampi = false;  // no drag picture: only the matrix name
    drag.rect = {0, 0, 40, 20};
    log.clearAll();
    EXPECT_FALSE(up(Element::NoElement));
    EXPECT_FALSE(called("PlayMatrix"));
    EXPECT_TRUE(called("MatrixNameNormal"));
}

// The sample context menu opens only for button 2, with the list page showing and the point inside
// the list's 10..110 by 20..220, both edges included; the menu is placed at the point shifted by
// the layout origin (5, 7).
TEST_F(Release, ContextMenuOnlyOnTheListWithTheRightButton) {
    const int32_t listPage = pageBitNumber(PageBit::SoundGroups), mixerPage = pageBitNumber(PageBit::Mixer),
                  mainPage = pageBitNumber(PageBit::Main);
    place(Element::SampleList, pages::ElementType::Special, 10, 20, 100, 200, listPage);
    layout.LayoutX = 5;
    layout.LayoutY = 7;
    // Only a starting value; each case sets its own mask.
    looks.mask = pageBitNumber(PageBit::SoundGroups);
    struct Case {
        int32_t mask, button, x, y;
        bool opens;
    } cases[] = {{listPage, 2, 50, 50, true},   {listPage, 1, 50, 50, false},
                 {mixerPage, 2, 50, 50, false}, {listPage, 2, 111, 50, false},
                 {listPage, 2, 110, 220, true}, {mainPage | listPage, 2, 10, 20, true}};
    for (const Case& c : cases) {
        looks.mask = c.mask;
        log.clearAll();
        EXPECT_EQ(release.KontextKlick(c.button, 0, c.x, c.y), c.opens) << c.x << "," << c.y;
        EXPECT_EQ(called("SampleKontextMenue(" + std::to_string(c.x + 5) + "," + std::to_string(c.y + 7) + ")"),
                  c.opens);
    }
}

// Every listed item first releases the pad keys; items of menu 2 also switch the web button off,
// while those of menu 1 leave it at 1.
TEST_F(Release, MenuItemsOfBothMenusReleaseThePadKeysFirst) {
    struct Case {
        int32_t menu, item;
        std::string call;
    } cases[] = {
        {2, 0, "WerkzeugBefehl(archiv on)"}, {2, 1, "WebSeiteOeffnen(www.example.org)"}, {1, 0, "MixOeffnen"},
        {1, 1, "MixSpeichernUnter"},         {1, 2, "WaveImport(1)"},                     {1, 3, "WaveExportStarten"},
        {1, 4, "word(video export)"},        {1, 6, "mixloesch(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        drag.menu = c.menu;
        wert(elementNumber(Element::WebButton)) = 1;
        log.clearAll();
        release.presetstart(static_cast<int16_t>(c.item));
        ASSERT_FALSE(calls().empty());
        EXPECT_EQ(calls()[0], "ClearTasten");
        EXPECT_TRUE(called(c.call));
        EXPECT_EQ(wert(elementNumber(Element::WebButton)), c.menu == 2 ? 0 : 1);
    }
    // With the archive already on, the first item of menu 2 turns it off and only then sets the
    // archive mode to 0.
    drag.menu = 2;
    rack.archive = true;
    log.clearAll();
    release.presetstart(0);
    EXPECT_LT(at("WerkzeugBefehl(archiv off)"), at("ArchivModus(0)"));

    // Item 5 of menu 1 stores the chosen picture, or an empty value when the dialog is cancelled,
    // and sets the background before the tracks are redrawn.
    drag.menu = 1;
    for (bool chosen : {true, false}) {
        drag.dialogOk = chosen;
        log.clearAll();
        release.presetstart(5);
        EXPECT_TRUE(called(chosen ? "SetEinstellung(Hintergrundbild,c:\\pics\\back.jpg)" : "SetEinstellung(Hintergrundbild,)"));
        EXPECT_LT(at("SetzeHintergrund"), at("ZSpuren"));
    }
    // An item with no meaning still releases the pad keys, and does nothing else.
    log.clearAll();
    release.presetstart(9);
    EXPECT_EQ(calls(), std::vector<std::string>{"ClearTasten"});
}

}  // namespace
}  // namespace yx::ui::commands::testing
