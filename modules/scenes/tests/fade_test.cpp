// The rollover cross-fade: its timing, the blended pixels through the linked fader, the
// order of the fader calls, the end state, the pointer coming back and missing pictures.
#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

class SceneFade : public SceneFixture {
  protected:
    // The pointer rolls over "roll" and leaves it; then one step at 300 ms sets the linked
    // library's mode (its first map is built in the mode it held before).
    void rollOverAndLeave() {
        startScene();
        moveTo(20, 60);
        moveTo(200, 150);
        element("roll").fadestart = static_cast<Long>(clock_.now()) - 300;
        scenes_.FadeButton(indexOf("roll"));
        element("roll").fadestart = static_cast<Long>(clock_.now());
        fadeLog_.clear();
    }
};

constexpr gdi::ColorRef blendOfOffAndRoll(int u) {
    // Bytes (s1 x u + s0 x (128 - u)) >> 7 of blue (off) and green (roll).
    return gdi::rgb(0, (255 * u) >> 7, (255 * (128 - u)) >> 7);
}

TEST_F(SceneFade, TheRolloverPictureFadesBackOverTheQuarterSecond) {
    rollOverAndLeave();
    tick(200);
    EXPECT_TRUE(fadeLog_.empty());
    EXPECT_EQ(shown(20, 60), kRoll);
    tick(100);
    EXPECT_EQ(fadeLog_, (CallLog{"SetDimensions 40,20", "SetSource0 0,0", "SetSource1 80,0", "SetDestination 80,0",
                                 "Begin", "SetParam Mode 16", "Blend 0.400", "End"}));
    EXPECT_EQ(shown(20, 60), blendOfOffAndRoll(51));
    EXPECT_EQ(shown(25, 65), blendOfOffAndRoll(51));
    tick(200);
    EXPECT_EQ(shown(20, 60), kOff);  // t = 0: source 0
    EXPECT_TRUE(scenes_.FadeListe.exists("roll"));
    tick(1);
    EXPECT_FALSE(scenes_.FadeListe.exists("roll"));
    EXPECT_EQ(state("roll"), "passive");
    EXPECT_EQ(shown(20, 60), kOff);
    // The source pictures were never written.
    const auto& off = ctx_.store.Bitmaps[static_cast<std::size_t>(*ctx_.store.BitmapCollection.item("off"))];
    EXPECT_EQ(gdi::getPixel(static_cast<gdi::HDC>(off.handle), off.left + 5, off.top + 5), kOff);
}

TEST_F(SceneFade, APointerOnTheElementHoldsTheFadeAndActiveElementsAreLeftAlone) {
    rollOverAndLeave();
    clock_.advance(400);
    scenes_.LetzteMausX = 20, scenes_.LetzteMausY = 60;
    tick();
    EXPECT_EQ(element("roll").fadestart, static_cast<Long>(clock_.now()));
    EXPECT_TRUE(fadeLog_.empty());
    scenes_.LetzteMausX = 200;
    element("roll").state = "active";
    tick(600);
    EXPECT_TRUE(fadeLog_.empty());
    EXPECT_TRUE(scenes_.FadeListe.exists("roll"));
    EXPECT_EQ(state("roll"), "active");
}

TEST_F(SceneFade, AnActiveRolloverEndsActiveAndTheBackwardWalkStepsEveryEntry) {
    rollOverAndLeave();
    // A second entry after it, whose fade is over: removed, and the first still stepped.
    element("onroll").state = "activerollover";
    element("onroll").fadestart = static_cast<Long>(clock_.now()) - 1000;
    (void)scenes_.FadeListe.add(indexOf("onroll"), "onroll");
    tick(300);
    EXPECT_FALSE(scenes_.FadeListe.exists("onroll"));
    EXPECT_EQ(state("onroll"), "active");
    EXPECT_EQ(shown(70, 60), kOn);
    EXPECT_EQ(std::count(fadeLog_.begin(), fadeLog_.end(), "Blend 0.400"), 1);
    EXPECT_EQ(shown(20, 60), blendOfOffAndRoll(51));
}

TEST_F(SceneFade, AStepWithoutItsPicturesWritesNothingAndEndsTheFade) {
    rollOverAndLeave();
    struct Case {
        const char* field;
        const char* value;
    } cases[] = {{"passiverollover", "nosuch"}, {"passive", "nosuch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        element("roll").state = "passiverollover";
        element("roll").fadestart = static_cast<Long>(clock_.now());
        (void)scenes_.FadeListe.add(indexOf("roll"), "roll");
        const std::string keep = c.field == std::string("passive") ? element("roll").passive : element("roll").passiverollover;
        (c.field == std::string("passive") ? element("roll").passive : element("roll").passiverollover) = c.value;
        tick(300);
        EXPECT_TRUE(fadeLog_.empty());
        EXPECT_FALSE(scenes_.FadeListe.exists("roll"));
        EXPECT_EQ(state("roll"), "passive");
        (c.field == std::string("passive") ? element("roll").passive : element("roll").passiverollover) = keep;
    }
    // An element larger than its pictures is refused as well.
    element("roll").state = "passiverollover";
    element("roll").width = 400;
    (void)scenes_.FadeListe.add(indexOf("roll"), "roll");
    element("roll").fadestart = static_cast<Long>(clock_.now());
    tick(300);
    EXPECT_TRUE(fadeLog_.empty());
    EXPECT_FALSE(scenes_.FadeListe.exists("roll"));
}

}  // namespace
}  // namespace yx::scenes::testing
