// The bar ruler, the loop range set on it, the horizontal position and the bar-step
// buttons with their auto-repeat.
#include <gtest/gtest.h>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/song/ui/tests/arranger_fakes.h"

namespace yx::song::ui::testing {
namespace {

using core::Element;
using core::testing::callRow;
using ::testing::ElementsAre;

class ArrangerRuler : public ArrangerFixture {
  protected:
    std::string textOf(int32_t zelle) const {
        const RulerText* t = page.cell(zelle);
        return t ? t->text : "<none>";
    }
    std::string colourOf(int32_t zelle) const {
        const RulerText* t = page.cell(zelle);
        return t ? t->colour : "<none>";
    }
};

// Bar numbers count from 1, so first bar 98 puts 99 in cell 1 and 100 in cell 2. Two-digit numbers
// get a trailing space to match three digits, and each text is 30 px wide in its 32 px cell, at
// the ruler's top y 20.
TEST_F(ArrangerRuler, NumbersKeepTheirWidthBelowBar100) {
    view.setFirstBar(98);
    view.HPositionBegrenzen();
    EXPECT_EQ(textOf(1), "99 ");
    EXPECT_EQ(textOf(2), "100");
    const RulerText* first = page.cell(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->y, 20);
    EXPECT_EQ(first->width, 30);
}

// Loop ends 4 and 8 cover cells 4 to 8, and cursor bar 5 shows in cell 6, where the cursor colour
// wins over the loop colour; RoterSlot records 5.
TEST_F(ArrangerRuler, LoopRangeIsGreenAndTheCursorRedInsideIt) {
    transport.setLoop(4, 8);
    transport.rot = 5;  // the sixth bar, in cell 6
    view.HPositionBegrenzen();
    const std::vector<std::string> expected = {"weiss", "weiss", "weiss", "gr\xFCn", "gr\xFCn", "rot",
                                               "gr\xFCn", "gr\xFCn", "weiss"};
    for (int32_t z = 1; z <= 9; ++z) EXPECT_EQ(colourOf(z), expected[static_cast<size_t>(z - 1)]) << z;
    EXPECT_EQ(view.RoterSlot, 5);
}

// Each of the two pages is tried alone, and neither a ruler update nor a single bar number writes
// any text there.
TEST_F(ArrangerRuler, NothingOnTheEffectOrPadPage) {
    for (int32_t pages : {kEffectPage, kPadPage}) {
        page.pages = pages;
        view.HPositionBegrenzen();
        view.TaktNummerZeichnen(1, true);
        EXPECT_TRUE(page.texts.empty()) << pages;
    }
}

// The first bar is held between 0 and 977 and the cursor between 0 and 998, values in range are
// kept, and LinkerTick follows as first bar times 128. After the last case (first bar 977), the
// scroll bar gets its slider call with 0 and its value 32767.
TEST_F(ArrangerRuler, PositionAndCursorAreLimited) {
    struct Case {
        int32_t firstBar, cursor, wantFirstBar, wantCursor;
    };
    for (const Case& c : {Case{2000, 1200, 977, 998}, Case{-5, -3, 0, 0}, Case{10, 1600, 10, 1600}, Case{977, 998, 977, 998}}) {
        SCOPED_TRACE(c.firstBar);
        view.setFirstBar(c.firstBar);
        transport.rot = c.cursor;
        view.HPositionBegrenzen();
        EXPECT_EQ(view.ErsterTakt, c.wantFirstBar);
        EXPECT_EQ(view.trackView().LinkerTick, c.wantFirstBar * 128.0);
        EXPECT_EQ(transport.rot, c.wantCursor);
    }
    page.log.clear();
    view.SetHScroll();
    EXPECT_THAT(page.log, ElementsAre(callRow("slider", Element::ArrangerSlider, 0),
                                      callRow("Wert", Element::ArrangerSlider, 32767)));
}

// SelTa turns the band's x range into ruler cells counted from the first bar. With first bar 10, x
// 180 is cell 3 and the end at 280 is cell 6, giving loop 13 to 16. A start left of the ruler (x
// 90) counts as cell 1, and a 2 px band clears the loop to 0, 0.
TEST_F(ArrangerRuler, BandOnTheRulerSetsTheLoopRange) {
    struct Case {
        int32_t firstBar, sx, width, wantLeft, wantRight;
    };
    for (const Case& c : {Case{10, 180, 100, 13, 16}, Case{0, 90, 100, 1, 3}, Case{0, 180, 2, 0, 0}}) {
        SCOPED_TRACE(c.sx);
        view.setFirstBar(c.firstBar);
        view.SelTa(0, c.sx, 25, c.width, 10);
        EXPECT_EQ(transport.left, c.wantLeft);
        EXPECT_EQ(transport.right, c.wantRight);
    }
    EXPECT_TRUE(transport.log.empty());

    // With the switch off and playback stopped nothing was logged; with the loop switch on during
    // playback, playback is stopped and started again.
    transport.loopSwitch = true;
    transport.isPlaying = true;
    view.SelTa(0, 180, 25, 100, 10);
    EXPECT_THAT(transport.log, ElementsAre("AllStop Normal", "PlayInit Normal"));
    EXPECT_THAT(page.log, ::testing::IsSupersetOf({"active(53)", "active(61)"}));
}

// x 169 lies in cell 3, so the click records cell 3, clears the loop and, since playback runs,
// stops and restarts it. x 131 falls in the gap after cell 1 and y 45 lies below the ruler's
// bottom at 40, so neither click counts.
TEST_F(ArrangerRuler, RulerClickClearsTheLoopAndRestartsPlayback) {
    transport.setLoop(2, 6);
    transport.isPlaying = true;
    view.TaktKlick(kLeftButton, 0, 100 + 2 * 32 + 5, 25);
    EXPECT_EQ(view.GeklickteTaktZelle, 3);
    EXPECT_EQ(transport.left, 0);
    EXPECT_EQ(transport.right, 0);
    EXPECT_THAT(transport.log, ElementsAre("AllStop Normal", "PlayInit Normal"));
    EXPECT_THAT(page.log, ::testing::IsSupersetOf({"hourglass(1)", "active(61)"}));

    view.GeklickteTaktZelle = 0;
    transport.log.clear();
    view.TaktKlick(kLeftButton, 0, 100 + 31, 25);  // the two pixels between cells
    view.TaktKlick(kLeftButton, 0, 150, 45);       // below the ruler
    EXPECT_EQ(view.GeklickteTaktZelle, 0);
    EXPECT_TRUE(transport.log.empty());
}

// TaktVor steps one bar at once and arms the repeat, and repeatPass advances time by the given
// milliseconds. Repeats start at 500 ms and then come every 230 ms: three of one bar, three of
// three bars, then steps of six.
TEST_F(ArrangerRuler, HoldingBarForwardAcceleratesAfterHalfASecond) {
    view.TaktVor();
    EXPECT_EQ(view.ErsterTakt, 1);
    std::vector<std::pair<int32_t, int32_t>> steps;  // (ms since the press, bars moved)
    int32_t last = view.ErsterTakt;
    // 500 + 7 * 230 = 2110 ms covers exactly eight repeats.
    for (int32_t ms = 10; ms <= 500 + 7 * 230; ms += 10) {
        view.repeatPass(10);
        if (view.ErsterTakt != last) steps.emplace_back(ms, view.ErsterTakt - last);
        last = view.ErsterTakt;
    }
    std::vector<std::pair<int32_t, int32_t>> expected;
    const int32_t sizes[] = {1, 1, 1, 3, 3, 3, 6, 6};
    for (int32_t i = 0; i < 8; ++i) expected.emplace_back(500 + i * 230, sizes[i]);
    EXPECT_EQ(steps, expected);

    // After stopRepeat even a 1000 ms pass moves nothing; TaktZurueck then steps back one bar and
    // sets WiederholArt to 1.
    view.stopRepeat();
    view.repeatPass(1000);
    EXPECT_EQ(view.ErsterTakt, last);

    view.TaktZurueck();
    EXPECT_EQ(view.ErsterTakt, last - 1);
    EXPECT_EQ(view.WiederholArt, 1);
}

// AnpasseLpos scrolls only when the cursor is out of view. Cursor 30 from first bar 0 scrolls to
// 11 and cursor 5 from first bar 10 scrolls to 3, while a cursor already in view leaves the first
// bar alone.
TEST_F(ArrangerRuler, CursorStepsKeepTheCursorInView) {
    struct Case {
        int32_t cursor, firstBar, want;
    };
    for (const Case& c : {Case{30, 0, 11}, Case{5, 10, 3}, Case{10, 5, 5}, Case{0, 0, 0}, Case{998, 977, 977}}) {
        SCOPED_TRACE(c.cursor);
        transport.rot = c.cursor;
        view.setFirstBar(c.firstBar);
        view.AnpasseLpos();
        EXPECT_EQ(view.ErsterTakt, c.want);
    }
    // With TaktTastenCursor the step moves the cursor from 29 to 30 instead of the view, the view
    // follows to 11 as in the first case, and RotPlayRestart is called because playback runs.
    view.TaktTastenCursor = true;
    transport.isPlaying = true;
    transport.rot = 29;
    view.setFirstBar(0);
    view.TaktVor();
    EXPECT_EQ(transport.rot, 30);
    EXPECT_EQ(view.ErsterTakt, 11);
    EXPECT_THAT(transport.log, ElementsAre("RotPlayRestart"));
}

// Arming with 3 steps the list up and arming with 4 steps it down. The repeat fires after 500 ms
// and then every 230 ms.
TEST_F(ArrangerRuler, ListRepeatsCallTheListsSteps) {
    view.armListRepeat(3);
    view.repeatPass(500);
    view.armListRepeat(4);
    view.repeatPass(500);
    view.repeatPass(230);
    EXPECT_THAT(list.log, ElementsAre("rowUp", "rowDown", "rowDown"));
}

// Moving the red bar from 2 to 5 redraws just two cells: cell 3 in the plain colour and cell 6 in
// the cursor colour.
TEST_F(ArrangerRuler, PlayerRedBarRedrawsTwoCells) {
    view.redBarShown(2, 5);
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_EQ(colourOf(3), "weiss");
    EXPECT_EQ(colourOf(6), "rot");
    EXPECT_EQ(view.RoterSlot, 5);
}

// On the matrix page the LEDs are set only when the cursor bar changed, so the repeated 4 sends
// nothing, and on the main page they are not set at all.
TEST_F(ArrangerRuler, BarLedsFollowTheCursorOnTheMatrixPage) {
    page.pages = kMatrixPage;
    transport.rot = 4;
    view.TaktNeu();
    view.TaktNeu();
    transport.rot = 5;
    view.TaktNeu();
    page.pages = kMainPage;
    transport.rot = 6;
    view.TaktNeu();
    EXPECT_THAT(groove.log, ElementsAre("SetTaktLeds(4)", "SetTaktLeds(5)"));
}

}  // namespace
}  // namespace yx::song::ui::testing
