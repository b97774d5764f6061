// The mouse routing with the release and context commands bound: a held transport element
// owns the release wherever it ends, and a right press on the sample list opens its menu
// before the ruler and the arranger see the press.
#include "app/core/testing/call_rows.h"
#include "app/ui/commands/release_commands.h"
#include "app/ui/commands/testing/recording_command_ports.h"
#include "app/ui/commands/testing/recording_rack_ports.h"
#include "app/ui/commands/testing/recording_release_commands.h"
#include "app/ui/commands/tests/command_fixture.h"
#include "app/ui/input/mouse_routing.h"
#include "app/ui/input/testing/running_start_flags.h"

namespace yx::ui::input {
namespace {

using commands::testing::CommandFixture;
using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using core::testing::callRow;
using pages::ElementType;

struct BoundRouting : CommandFixture {
    commands::RecordingWidgetInput widgets;
    commands::RecordingRackPort rack;
    commands::RecordingReleasePort drag;
    commands::InputWords words;
    // Members are built in declaration order, so rack, drag and words already exist when these
    // release commands take references to them.
    commands::ReleaseCommands release{commands::ReleaseContext{*commands, rack, drag, words}};
    bool splash = false, firstActivation = false, startFertig = true;
    std::unique_ptr<MouseRouting> routing;

    BoundRouting() {
        // Every recording port writes to the fixture's single log, so called() and at() can order
        // calls across ports.
        for (core::testing::RecordingSeam* s : std::initializer_list<core::testing::RecordingSeam*>{&widgets, &rack, &drag}) s->setCallLog(&log);
        // The release hook's int result is 1 when OUpKlick reports true and 0 otherwise.
        routing = std::make_unique<MouseRouting>(RoutingContext{
            *commands, widgets, words, runningStartFlags(splash, firstActivation, startFertig),
            [this](int32_t onr, const commands::Press& p) { return release.OUpKlick(onr, p) ? 1 : 0; },
            [this](int32_t b, int32_t s, int32_t x, int32_t y) { return release.KontextKlick(b, s, x, y); }});
    }
};

TEST_F(BoundRouting, ReleaseOverAnotherButtonBelongsToTheHeldOne) {
    place(Element::BarForwardButton, ElementType::RollOverButton, 100, 10, 20, 20);
    place(Element::BarBackButton, ElementType::RollOverButton, 200, 10, 20, 20);
    // The press time; the release is expected to set LetzteTasteZeit to 3000, 1000 past this
    // clock.
    window.now = 2000;
    routing->press(1, 0, 105, 15);
    ASSERT_EQ(commands->state.GehaltenesObjekt, elementNumber(Element::BarForwardButton));
    log.clearAll();
    // The release lands on the back button, yet only the held forward button is let go: no
    // back-step runs and the held element is cleared.
    routing->release(1, 0, 205, 15);
    EXPECT_TRUE(called(callRow("Plotpassiv", Element::BarForwardButton)));
    EXPECT_FALSE(called("TaktZurueck"));
    EXPECT_EQ(commands->state.GehaltenesObjekt, 0);
    EXPECT_EQ(words.LetzteTasteZeit, 3000);
}

TEST_F(BoundRouting, RightPressOnTheListOpensTheContextMenuFirst) {
    place(Element::SampleList, ElementType::Special, 400, 400, 200, 300, pageBitNumber(PageBit::SoundGroups));
    looks.mask = pageBitNumber(PageBit::SoundGroups);
    // (450,450) lies inside the list's area, which spans x 400 to 599 and y 400 to 700.
    routing->press(2, 0, 450, 450);
    EXPECT_TRUE(called("SampleKontextMenue(450,450)"));
    EXPECT_FALSE(called("TaktKlick"));
    log.clearAll();
    routing->press(1, 0, 450, 450);  // the left button: on to the ruler
    EXPECT_FALSE(called("SampleKontextMenue(450,450)"));
    EXPECT_TRUE(called("TaktKlick"));
}

}  // namespace
}  // namespace yx::ui::input
