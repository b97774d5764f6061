// The visualiser page's element commands in the dispatcher: the keys its groups send, the
// pictures handed on, the host's buttons.
#include "app/visualiser_page/visualiser_commands.h"

#include <algorithm>
#include <map>

#include "app/core/testing/call_rows.h"
#include "app/ui/commands/tests/command_fixture.h"
#include "app/visualiser_page/testing/recording_visualiser_host.h"

namespace yx::visualiser_page {
namespace {

using core::Element;
using core::elementNumber;
using core::testing::callRow;

// The host's calls recorded; the visualiser front and the page's store A as the recording
// twins, with the user's picture settings.
class FakeVisualiser : public RecordingVisualiserHostPort, public VisualiserHostCalls {
  public:
    // What pollRuns reports; true makes the commands behave as when the poll itself sets the
    // buttons.
    bool poll = false;
    std::map<std::string, std::string> settings;
    // Logs the first byte as a number, so a key of "G" logs "SetKey(71)"; at(0) throws on an empty
    // key.
    void SetKey(const std::string& key) override {
        invocation("SetKey", std::to_string(static_cast<unsigned char>(key.at(0))));
    }
    std::string GetEinstellung(const std::string& key) override {
        // An unknown setting reads as the empty string, like a setting never stored.
        auto it = settings.find(key);
        return it == settings.end() ? "" : it->second;
    }
    void AnimatorBefehl(int32_t onr) override { invocation("AnimatorBefehl", std::to_string(onr)); }
    void AnimatorAufnahmeStart() override { invocation("AnimatorAufnahmeStart"); }
    void AnimatorAufnahmeStop() override { invocation("AnimatorAufnahmeStop"); }
    void AnimatorZustandAbfragen() override { invocation("AnimatorZustandAbfragen"); }
    void chooseRecordNames() override { invocation("chooseRecordNames"); }
    bool recording() const override { return false; }
    void clearRecording() override { invocation("clearRecording"); }
    bool pollRuns() const override { return poll; }
};

// One FakeVisualiser serves as all three port arguments and logs into the fixture's log; escGuard
// is held by reference so tests read what the commands set.
struct Commands : ui::commands::testing::CommandFixture {
    FakeVisualiser port;
    bool escGuard = false;
    std::unique_ptr<VisualiserCommands> visualiser;
    Commands() {
        port.setCallLog(&log);
        visualiser = std::make_unique<VisualiserCommands>(features, *commands, port, port, port, escGuard);
    }
};

TEST_F(Commands, KeysAndPictures) {
    // Three radio groups and the stereo key: each group click sets its group and then sends one
    // key, the stereo key sends only its key.
    commands->OKlick(elementNumber(Element::WaveStyleFirst) + 2);
    commands->OKlick(elementNumber(Element::ColourSetLast));
    commands->OKlick(elementNumber(Element::PictureEffectLast));
    commands->OKlick(elementNumber(Element::StereoKey));
    EXPECT_EQ(
        only({"RadioGruppeSetzen", "SetKey"}),
        (std::vector<std::string>{callRow("RadioGruppeSetzen", elementNumber(Element::WaveStyleFirst) + 2,
                                          Element::WaveStyleFirst, Element::WaveStyleLast),
                                  "SetKey(69)",
                                  callRow("RadioGruppeSetzen", Element::ColourSetLast,
                                          Element::ColourSetFirst, Element::ColourSetLast),
                                  "SetKey(45)",
                                  callRow("RadioGruppeSetzen", Element::PictureEffectLast,
                                          Element::PictureEffectFirst, Element::PictureEffectLast),
                                  "SetKey(48)", "SetKey(70)"}));
    // The last picture effect's value is 2, which the group setting leaves on that element.
    EXPECT_EQ(wert(elementNumber(Element::PictureEffectLast)), 2);
    port.poll = true;  // the poll sets the buttons: no echo to the visualiser
    log.clearAll();
    commands->OKlick(elementNumber(Element::WaveStyleFirst) + 1);
    EXPECT_TRUE(called(callRow("RadioGruppeSetzen", elementNumber(Element::WaveStyleFirst) + 1,
                               Element::WaveStyleFirst, Element::WaveStyleLast)));
    EXPECT_FALSE(called("SetKey(87)"));
    port.poll = false;

    // The setting "bild3" belongs to PictureFirst + 2, and the window reports the file as
    // existing, so the picture is loaded.
    port.settings["bild3"] = "c:\\pics\\three.jpg";
    window.existing = {"c:\\pics\\three.jpg"};
    struct Case {
        core::EditionKind art;
        int32_t shift, key;
    } cases[] = {{core::EditionKind::Rilo3, 0, 'G'}, {core::EditionKind::Kolbo, 1, 115}, {core::EditionKind::Vimsa, 0, 114}};
    for (const Case& c : cases) {
        edition.Kind = c.art;
        edition.AnimatorTastenVersatz = c.shift;
        log.clearAll();
        commands->OKlick(elementNumber(Element::PictureFirst) + 2);
        const std::string key = std::to_string(c.key);
        EXPECT_EQ(only({"LoadPictureFile", "SetKey"}),
                  (std::vector<std::string>{"LoadPictureFile(c:\\pics\\three.jpg," + key + ")", "SetKey(" + key + ")"}));
    }
    // With shift 1 the scene picture at ScenePictureFirst + 4, set through "bild7", sends key 119.
    edition.AnimatorTastenVersatz = 1;
    port.settings["bild7"] = "c:\\pics\\seven.jpg";
    window.existing.push_back("c:\\pics\\seven.jpg");
    log.clearAll();
    commands->OKlick(elementNumber(Element::ScenePictureFirst) + 4);
    EXPECT_TRUE(called("SetKey(119)"));

    // A setting that names no existing file sends nothing.
    port.settings["bild2"] = "c:\\pics\\missing.jpg";
    // One setting names a file the window does not list and one is empty; neither click may load
    // or send a key.
    port.settings["bild8"] = "";
    log.clearAll();
    commands->OKlick(elementNumber(Element::PictureNameFirst) + 1);
    commands->OKlick(elementNumber(Element::ScenePictureFirst) + 2);
    EXPECT_TRUE(only({"LoadPictureFile", "SetKey"}).empty());

    log.clearAll();
    commands->OKlick(elementNumber(Element::VisualiserDeleteTake));
    commands->OKlick(elementNumber(Element::SceneFirst) + 1);
    // Deleting the take finishes the fade ("BlendFertig") before the visualiser gets command 715;
    // the scene click sends 1310 and leaves the Esc guard alone.
    EXPECT_LT(at("BlendFertig"), at("AnimatorBefehl(715)"));
    EXPECT_TRUE(called("AnimatorBefehl(1310)"));
    EXPECT_FALSE(escGuard);

    // Full screen arms the Esc guard: the next Esc ends full screen and nothing else.
    commands->OKlick(elementNumber(Element::VisualiserFullScreen));
    EXPECT_TRUE(called("AnimatorBefehl(719)"));
    EXPECT_TRUE(escGuard);
}

TEST_F(Commands, ThePageButtonOpensThePageAloneAndTheBackButtonTheMainPage) {
    const int32_t button = elementNumber(Element::VisualiserButton);
    // The visualiser button must be among the main pages' buttons and drop the "Animatorbild"
    // page.
    const std::vector<int32_t> buttons = commands->pageButtons();
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), button), buttons.end()) << "a main page's button";
    ASSERT_NE(commands->dropPage(button), nullptr);
    EXPECT_EQ(*commands->dropPage(button), "Animatorbild");
    struct Case {
        int32_t mask;
        int32_t buttonValue;
        bool stretchCloses;
    };
    // The mask is the page shown before the click; only with the time-stretch page shown and the
    // button at 1 does the click close that page.
    for (const Case& c : {Case{core::pageBitNumber(core::PageBit::Main), 1, false},
                          Case{core::pageBitNumber(core::PageBit::TimeStretch), 1, true},
                          Case{core::pageBitNumber(core::PageBit::TimeStretch), 0, false}}) {
        SCOPED_TRACE(std::to_string(c.mask) + " " + std::to_string(c.buttonValue));
        // Every page button is set to 1 first so the loop below can check that the click clears
        // all the others.
        for (int32_t n : commands->pageButtons()) wert(n) = 1;
        wert(button) = c.buttonValue;
        looks.mask = c.mask;
        log.clearAll();
        commands->OKlick(button);
        // The tool switch comes before the archive goes off, and both before the Animator page is
        // activated.
        EXPECT_LT(at("WerkzeugBefehl(rilo4 switch)"), at("WerkzeugBefehl(archiv off)"));
        EXPECT_LT(at("WerkzeugBefehl(archiv off)"), at("SzeneAktivieren(Animatorbild,0)"));
        for (int32_t n : commands->pageButtons()) {
            if (n == button) continue;
            EXPECT_EQ(wert(n), 0) << n;
        }
        EXPECT_EQ(called("SzeneAktivieren(TimeStretchbild,2)"), c.stretchCloses);
    }
    const int32_t back = elementNumber(Element::VisualiserBack);
    // The back button is reset to 0 and the main page activated.
    wert(back) = 1;
    log.clearAll();
    commands->OKlick(back);
    EXPECT_EQ(wert(back), 0);
    EXPECT_TRUE(called("SzeneAktivieren(Hauptbild,0)"));
}

TEST_F(Commands, TheStopButtonEndsTheTakeAndTheDiskMenuStartsTheVideo) {
    log.clearAll();
    // The stop button ends the take; the video export command reaches the visualiser as command
    // -2.
    commands->OKlick(elementNumber(Element::StopButton));
    EXPECT_TRUE(called("clearRecording"));
    log.clearAll();
    EXPECT_TRUE(features.routeCommand(core::kVideoExportCommand));
    EXPECT_TRUE(called("AnimatorBefehl(-2)"));
    // Once the commands are destroyed the stop button no longer clears the take and the export
    // command is no longer routed.
    visualiser.reset();
    log.clearAll();
    commands->OKlick(elementNumber(Element::StopButton));
    EXPECT_FALSE(features.routeCommand(core::kVideoExportCommand)) << "gone with the commands";
    EXPECT_FALSE(called("clearRecording"));
}

TEST_F(Commands, EveryNumberOfThePageIsInTheTable) {
    // binary_search needs the table's numbers in ascending order.
    const std::vector<int32_t> n = commands->table().numbers();
    for (int32_t want : {34, 685, 691, 692, 694, 700, 702, 711, 713, 715, 717, 719, 725, 729, 731, 735, 737, 741, 745, 1309,
                         1311, 1315, 1320})
        EXPECT_TRUE(std::binary_search(n.begin(), n.end(), want)) << want;
}

TEST_F(Commands, TheRowsLeaveWithTheCommands) {
    // Destroying the commands removes their rows, the page's drop page and its page button.
    const size_t withRows = commands->table().numbers().size();
    visualiser.reset();
    EXPECT_LT(commands->table().numbers().size(), withRows);
    EXPECT_EQ(commands->table().find(elementNumber(Element::StereoKey)), nullptr);
    EXPECT_EQ(commands->dropPage(elementNumber(Element::VisualiserButton)), nullptr);
    const std::vector<int32_t> buttons = commands->pageButtons();
    EXPECT_EQ(std::find(buttons.begin(), buttons.end(), elementNumber(Element::VisualiserButton)), buttons.end());
    log.clearAll();
    commands->OKlick(elementNumber(Element::VisualiserDeleteTake));
    EXPECT_FALSE(called("AnimatorBefehl(715)"));
}

// The fade slider reaches the visualiser only while the animation runs, the pace slider
// always, each in thousandths of the slider's range; both leave with the feature.
TEST(VisualiserSliders, FadeWhileTheAnimationRunsPaceAlways) {
    core::CallLog log;
    RecordingVisualiserHostPort port;
    port.setCallLog(&log);
    playback::SliderPlugs plugs;
    const auto plug = [&plugs](int32_t onr, playback::SliderPlugs::Moved moved) {
        return plugs.plug(onr, std::move(moved));
    };
    const int32_t fade = elementNumber(Element::VisualiserFade), pace = elementNumber(Element::VisualiserPace);
    {
        // The sliders live only in this block; their plugs are removed when it ends.
        VisualiserSliders sliders(plug, port, port);
        struct Case {
            bool animation;
            int32_t onr, value;
            std::vector<std::string> sent;
        };
        // Values become thousandths of the range: kSliderMax gives 1000, 16384 gives 500 for fade,
        // 8192 gives 250 for pace; fade with the animation off sends nothing.
        for (const Case& c : {Case{true, fade, playback::kSliderMax, {"SetFade(1000)"}},
                              Case{true, fade, 16384, {"SetFade(500)"}}, Case{false, fade, 16384, {}},
                              Case{false, pace, 0, {"SetPace(0)"}}, Case{true, pace, 8192, {"SetPace(250)"}}}) {
            port.animation = c.animation;
            log.clearAll();
            // take answers true while a plug exists for the number, even when nothing is sent.
            EXPECT_TRUE(plugs.take(c.onr, c.value));
            EXPECT_EQ(log.lineList(), c.sent) << c.onr << " at " << c.value;
        }
    }
    // With the sliders gone both plugs are removed and take answers false.
    EXPECT_FALSE(plugs.take(fade, 100));
    EXPECT_FALSE(plugs.take(pace, 100));
}

}  // namespace
}  // namespace yx::visualiser_page

#ifdef YX_UI_TABLE_DIR
#include "app/ui/commands/tests/demo_pages_check.h"

namespace yx::visualiser_page {
namespace {

// The page's numbers with the dispatcher's own: each has an element of the demo pages a click
// reaches.
TEST_F(Commands, EveryNumberHasAClickableElementOnTheDemoPages) {
    // Runs only when YX_UI_TABLE_DIR is defined, checking each table number against the demo pages
    // there.
    ui::commands::testing::expectClickableOnDemoPages(YX_UI_TABLE_DIR, commands->table().numbers());
}

}  // namespace
}  // namespace yx::visualiser_page
#endif
