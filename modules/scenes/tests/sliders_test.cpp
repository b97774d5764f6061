// Sliders, turn knobs and level meters: values to pointer positions and frames, the drag
// with its end-zone latch and reports, the knob message and the persistence repaint.
#include "modules/scenes/tests/value_fixture.h"

namespace yx::scenes::testing {
namespace {

// Builds sliders and knobs into the skin store and returns each one's index; the drag helpers
// below work on these indices through the fixture's mouse position.
class Sliders : public ValueFixture {
  protected:
    // min 0, max 100, pointer 10 .. 110, 20 phases, frames of 120 x 20 in "strip".
    Long slider(const std::string& orientation = "horizontal", const std::string& name = "s1") {
        // The sliders share one "strip" picture, so it is added only once; a second slider in a
        // test reuses it.
        if (!ctx_.store.BitmapCollection.exists("strip")) addPicture("strip");
        skin::SkinElement e;
        e.name = name;
        e.subtyp = "slider";
        e.orientation = orientation;
        e.left = 100;
        e.top = 50;
        e.width = 120;
        e.height = 20;
        e.max = 100;
        e.pointermin = 10;
        e.pointermax = 110;
        e.pointerwidth = 10;
        e.pointerheight = 10;
        e.phases = 20;
        e.passive = "strip";
        // A vertical slider keeps its 120-pixel track along y: width 20, height 120.
        if (orientation == "vertical") std::swap(e.width, e.height);
        return addElement(e);
    }
    Long knob(Long pmin, Long pmax) {
        addPicture("dial");
        skin::SkinElement e;
        e.name = "dial1";
        e.subtyp = "turn";
        e.height = 30;
        e.width = 30;
        e.max = 100;
        e.pointermin = pmin;
        e.pointermax = pmax;
        e.phases = 36;
        e.passive = "dial";
        return addElement(e);
    }
    // Holds the slider at `press` and moves the pointer to `to`, then one tick of the drag.
    void dragStep(Long i, float to) {
        // The cross axis is held at 0, so one number drives either a horizontal or a vertical
        // drag.
        const bool h = at(i).orientation == "horizontal";
        mouse(h ? to : 0, h ? 0 : to);
        parts_.ZieheRegler(i);
    }
};

TEST_F(Sliders, ValuesGivePointerPositionsPhasesAndFrames) {
    const Long i = slider();
    struct Case {
        Long value, position, phase;
    };
    for (const Case c : {Case{0, 10, 0}, {25, 35, 5}, {50, 60, 10}, {99, 109, 20}, {100, 110, 20}}) {
        at(i).startwert = c.value;
        // Value 25 gives 10 + 25 × 100 / 100 = 35 and phase 25 × 20 / 100 = 5; 99 gives phase
        // 19.8, which rounds to 20.
        parts_.SetzeReglerZeiger(i);
        EXPECT_EQ(at(i).pointerposition, c.position) << c.value;
        EXPECT_EQ(at(i).defaultphase, c.phase) << c.value;
    }
    // The value max selects frame `phases` (unclamped); the phase step clamps it to the strip.
    EXPECT_EQ(picture("strip").top, 20 * 20);
    EXPECT_EQ(picture("strip").height, 20);
    // With 20 frames of height 20, the last frame starts at 19 × 20 = 380, so the phase step pulls
    // top back from 400.
    parts_.SetzeReglerPhase(i, picture("strip"));
    EXPECT_EQ(picture("strip").top, 19 * 20);

    const Long v = slider("vertical", "v1");
    at(v).startwert = 50;
    parts_.SetzeReglerZeiger(v);
    // A vertical slider's frames lie side by side: phase 10 × width 20 gives left 200 and top 0.
    EXPECT_EQ(picture("strip").left, 10 * at(v).width);
    EXPECT_EQ(picture("strip").top, 0);
}

TEST_F(Sliders, DragSetsValuePhaseAndPersistenceAndReportsEveryTick) {
    const Long i = slider();
    at(i).persistent = "Global";
    at(i).pointerposition = 10;
    at(i).pressposition = 150;
    // From position 10, the move 197 − 150 = 47 gives value 47 and phase 47 × 20 / 100 = 9.4, so
    // 9; the press point then moves to 197, so the next step counts from there.
    dragStep(i, 197);  // 47 to the right: position 57
    EXPECT_EQ(at(i).pointerposition, 57);
    EXPECT_EQ(at(i).startwert, 47);
    EXPECT_EQ(at(i).defaultphase, 9);
    EXPECT_EQ(at(i).pressposition, 197.0f);
    EXPECT_EQ(ctx_.store.GetPersistenz("s1"), "47");
    dragStep(i, 200);
    EXPECT_EQ(at(i).startwert, 50);
    EXPECT_EQ(at(i).defaultphase, 10);
    // Unmoved, it still reports on every tick.
    parts_.ZieheRegler(i);
    parts_.ZieheRegler(i);
    EXPECT_EQ(reports("SliderChanged"), std::vector<std::string>(4, kit::cstr(i)));
}

// With max 10 over pointer 0 .. 4, each pixel is worth 2.5: one pixel gives 2.5, which rounds to
// 2, and three give 7.5, which rounds to 8.
TEST_F(Sliders, HalvesRoundToEvenAndVerticalMovesUp) {
    const Long i = slider();
    at(i).max = 10;
    at(i).pointermin = 0;
    at(i).pointermax = 4;
    at(i).left = 0;
    at(i).width = 200;
    for (auto [steps, value] : {std::pair{1, 2}, {3, 8}}) {
        at(i).pointerposition = 0;
        at(i).pressposition = 100;
        dragStep(i, 100.0f + steps);
        EXPECT_EQ(at(i).startwert, value) << steps;
    }
    const Long v = slider("vertical", "v1");
    at(v).pointerposition = 50;
    at(v).pressposition = 100;
    // On a vertical slider a move up raises the position: 50 + 5 = 55.
    dragStep(v, 95);  // 5 pixels up
    EXPECT_EQ(at(v).pointerposition, 55);
    EXPECT_EQ(at(v).pressposition, 95.0f);
}

TEST_F(Sliders, EndZoneLatchHoldsUntilThePointerComesBack) {
    // The track runs from 100 to 220, so a 5-pixel margin at each end gives the zone.
    const Long i = slider();  // end zone: x <= 105 or x >= 215
    at(i).pointerposition = 60;
    at(i).pressposition = 150;
    // Entering the zone latches, clamps the position to pointermax 110 and reports once.
    dragStep(i, 216);
    EXPECT_TRUE(parts_.AmAnschlag);
    EXPECT_EQ(at(i).pointerposition, 110);
    EXPECT_EQ(reports("SliderChanged").size(), 1u);
    at(i).pointerposition = 80;  // a change the latched step must not touch
    dragStep(i, 230);
    EXPECT_EQ(at(i).pointerposition, 80);
    EXPECT_EQ(reports("SliderChanged").size(), 1u);
    // Back out of the zone at 200, the latch is released and the step reports again.
    dragStep(i, 200);
    EXPECT_FALSE(parts_.AmAnschlag);
    EXPECT_EQ(reports("SliderChanged").size(), 2u);
}

TEST_F(Sliders, WithoutPointerRangeTheValueStaysAtMin) {
    const Long i = slider();
    at(i).min = 5;
    at(i).pointermin = at(i).pointermax = 10;
    at(i).startwert = 70;
    at(i).pressposition = 150;
    // With no pointer range the drag cannot scale, so the value falls to min 5 and the strip stays
    // on frame 0.
    dragStep(i, 160);
    EXPECT_EQ(at(i).startwert, 5);
    EXPECT_EQ(picture("strip").top, 0);
}

TEST_F(Sliders, KnobsSweepThroughZeroAndNormaliseNegativeAngles) {
    struct Case {
        Long pmin, pmax, value, position, phase;
    };
    for (const Case c : {Case{300, 60, 0, 0, 0}, {300, 60, 50, 60, 18}, {300, 60, 100, 120, 36}, {30, 330, 0, 0, 0},
                         {30, 330, 50, 150, 18}, {30, 330, 100, 300, 36}, {-60, 60, 50, 60, 18}}) {
        // Trimming the tables back to their slot 0 lets each case add "dial" and "dial1" under
        // fresh names.
        ctx_.store.Buttons.resize(1);
        ctx_.store.ButtonCollection.clear();
        ctx_.store.Bitmaps.resize(1);
        ctx_.store.BitmapCollection.clear();
        const Long i = knob(c.pmin, c.pmax);
        at(i).startwert = c.value;
        parts_.SetzeReglerZeiger(i);
        EXPECT_EQ(at(i).pointerposition, c.position) << c.pmin << " " << c.value;
        EXPECT_EQ(at(i).defaultphase, c.phase) << c.pmin << " " << c.value;
        EXPECT_EQ(picture("dial").top, c.phase * 30);
        EXPECT_EQ(at(i).orientation, "right");
        // A negative start angle of −60 is stored as 300.
        if (c.pmin < 0) {
            EXPECT_EQ(at(i).pointermin, 300);
        }
    }
}

TEST_F(Sliders, KnobWithEqualLimitsShowsTheMessageAndKeepsItsValues) {
    const Long i = knob(40, 40);
    at(i).pointerposition = 12;
    at(i).defaultphase = 3;
    at(i).startwert = 80;
    // Equal limits leave no sweep: a message naming the knob is shown, and position, phase and
    // frame keep the values set before.
    parts_.SetzeReglerZeiger(i);
    const auto boxes = gui::headless::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "dial1 Anfangs und Endwert des Drehreglers d\xFC" "rfen nicht \xFC" "bereinstimmen");
    EXPECT_EQ(at(i).pointerposition, 12);
    EXPECT_EQ(at(i).defaultphase, 3);
    EXPECT_EQ(picture("dial").top, 3 * 30);
}

TEST_F(Sliders, LevelMeterScalesTheLevelOverTheRange) {
    const Long i = slider();
    at(i).subtyp = "volumeslider";
    for (auto [level, value] : {std::pair{0, 0}, {505, 50}, {1000, 99}, {1010, 100}}) {
        // The cases fit a level span of 1010: 505 gives 50, and 1000 gives 99.0, which is cut to
        // 99.
        parts_.ZeigePegel(i, level);
        EXPECT_EQ(at(i).startwert, value) << level;
    }
}

TEST_F(Sliders, PersistenceRepaintTouchesOnlyTheCategory) {
    const Long a = slider("horizontal", "pa"), b = slider("horizontal", "pb"), g = slider("horizontal", "ga");
    at(a).persistent = at(b).persistent = "Preset";
    at(g).persistent = "Global";
    ctx_.store.SetPersistenz("pa", "25");
    ctx_.store.SetPersistenz("pb", "75");
    ctx_.store.SetPersistenz("ga", "50");
    // Only "Preset" sliders take their stored values, 25 → 35 and 75 → 85; the "Global" one keeps
    // value and position 0.
    parts_.AktualisiereRegler("Preset", ctx_.store.PersistenzPreset, -1);
    EXPECT_EQ(at(a).pointerposition, 35);
    EXPECT_EQ(at(b).pointerposition, 85);
    EXPECT_EQ(at(g).startwert, 0);
    EXPECT_EQ(at(g).pointerposition, 0);
}

}  // namespace
}  // namespace yx::scenes::testing
