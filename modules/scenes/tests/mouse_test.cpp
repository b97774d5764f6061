// The hit test, the press of each element kind, the release, the rollover and the window
// move, on the fixture scene and on small tables of their own.
#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

// Adds a way to replace the skin's element table with a hand-made one and a hit test that returns
// a name.
class SceneMouse : public SceneFixture {
  protected:
    // Replaces the element table by elements of the given order at the given rectangles.
    void elements(std::initializer_list<std::tuple<const char*, const char*, gui::Rect>> list) {
        auto& s = ctx_.store;
        // Slot 0 is an empty element, so real elements start at index 1 and FindeElement's 0 can
        // mean no hit.
        s.Buttons.assign(1, skin::SkinElement{});
        s.ButtonCollection.clear();
        for (const auto& [name, order, r] : list) {
            skin::SkinElement e;
            e.name = name;
            e.order = order;
            // The rectangle is left, top, right, bottom: {10, 10, 50, 30} gives a 40 x 20 element
            // at (10, 10).
            e.left = r.left, e.top = r.top, e.width = r.width(), e.height = r.height();
            s.Buttons.push_back(e);
            (void)s.ButtonCollection.add(static_cast<Long>(s.Buttons.size() - 1), name);
        }
    }
    std::string hit(float x, float y) {
        Long i = scenes_.FindeElement(x, y);
        // The name of the element hit, or "-" when none is.
        return i ? ctx_.store.Buttons[static_cast<std::size_t>(i)].name : "-";
    }
};

// The cases pin the painting order: "last" over "second" over "first". Among several "last"
// elements the first listed wins; among "second" or "first" the last listed wins. An order outside
// these three is never hit, and all four edges miss, so only points strictly inside count (10.5,
// 29.5 does).
TEST_F(SceneMouse, TheLayerPaintedLastWins) {
    const gui::Rect r{10, 10, 50, 30};
    struct Case {
        std::initializer_list<std::tuple<const char*, const char*, gui::Rect>> table;
        float x, y;
        const char* expected;
    } cases[] = {
        {{{"f", "first", r}, {"s", "second", r}, {"l", "last", r}}, 20, 20, "l"},
        {{{"l", "last", r}, {"s", "second", r}, {"f", "first", r}}, 20, 20, "l"},
        {{{"l1", "last", r}, {"l2", "last", r}}, 20, 20, "l1"},
        {{{"s1", "second", r}, {"s2", "second", r}, {"f", "first", r}}, 20, 20, "s2"},
        {{{"f1", "first", r}, {"f2", "first", r}}, 20, 20, "f2"},
        {{{"x", "middle", r}}, 20, 20, "-"},
        {{{"l", "last", r}}, 10, 20, "-"},
        {{{"l", "last", r}}, 50, 20, "-"},
        {{{"l", "last", r}}, 20, 10, "-"},
        {{{"l", "last", r}}, 20, 30, "-"},
        {{{"l", "last", r}}, 10.5f, 29.5f, "l"},
    };
    // The table is rebuilt for each case, so no case sees another's elements.
    for (const Case& c : cases) {
        elements(c.table);
        EXPECT_EQ(hit(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(SceneMouse, AToggleReportsOnlyItsActivation) {
    startScene();
    // Only the first click is reported; the click back to passive is not.
    click(20, 20);
    EXPECT_EQ(state("toggle"), "active");
    EXPECT_EQ(shown(20, 20), kOn);
    click(20, 20);
    EXPECT_EQ(state("toggle"), "passive");
    EXPECT_EQ(shown(20, 20), kOff);
    EXPECT_EQ(events(), (std::vector<std::string>{"ButtonAktiv|toggle|active"}));
}

TEST_F(SceneMouse, ARadioGroupKeepsOneActiveAndStillRunsTheList) {
    startScene();
    // element() hands back the stored element, so these edits reach the scene.
    element("radio3").functionname = "mixname";
    element("radio3").functionvalue = "third";
    click(180, 20);
    EXPECT_EQ(state("radio1"), "passive");
    EXPECT_EQ(state("radio3"), "active");
    EXPECT_EQ(shown(70, 20), kOff);
    EXPECT_EQ(shown(180, 20), kOn);
    // The report for radio3 carries "passive" and comes before its command list runs.
    EXPECT_EQ(events(), (std::vector<std::string>{"ButtonAktiv|radio3|passive", "YaxoBefehl|mixname|third"}));
    form_->events.clear();
    // A press on a radio that is already active keeps it active and runs only its list.
    click(180, 20);
    EXPECT_EQ(state("radio3"), "active");
    EXPECT_EQ(events(), (std::vector<std::string>{"YaxoBefehl|mixname|third"}));
}

TEST_F(SceneMouse, APushButtonSpringsBackThroughTheTick) {
    startScene();
    click(220, 20);
    EXPECT_EQ(state("push"), "active");  // its own "pushbutton" made it active
    EXPECT_EQ(shown(220, 20), kOn);
    // tick advances the test clock, so the spring-back at 100 ticked milliseconds goes by that
    // clock: active at 99, passive at 100.
    tick(99);
    EXPECT_EQ(state("push"), "active");
    tick(1);
    EXPECT_EQ(state("push"), "passive");
    EXPECT_EQ(shown(220, 20), kOff);
    EXPECT_EQ(clock_.now(), 100100);  // nothing slept
}

TEST_F(SceneMouse, APressUnderTheHourglassRecordsOnlyTimeAndPress) {
    startScene();
    // With the window's mousePointer at 11 and the clock at 100007, the press only sets
    // MausGedrueckt and the input time. It changes no state, sets no last event and reports
    // nothing.
    window().mousePointer = 11;
    clock_.advance(7);
    scenes_.ElementMouseDown(window(), 1, 0, 20, 20);
    EXPECT_TRUE(scenes_.MausGedrueckt);
    EXPECT_EQ(scenes_.LetzteEingabeZeit, 100007);
    EXPECT_EQ(state("toggle"), "passive");
    EXPECT_NE(scenes_.LetztesMausEreignis, "MouseDown");
    EXPECT_TRUE(events().empty());
}

TEST_F(SceneMouse, DragsStartOnTheirHandleOnlyAndAnyReleaseEndsThem) {
    startScene();
    skin::SkinElement& e = element("strip");
    e.subtyp = "slider";
    e.orientation = "vertical";
    e.left = 300, e.top = 10, e.width = 20, e.height = 100;
    e.pointerposition = 30, e.pointerheight = 10;
    skin::SkinElement& s = element("label");
    s.subtyp = "scroller";
    s.orientation = "horizontal";
    s.left = 100, s.top = 120, s.width = 100, s.height = 20;
    s.startwert = 40, s.pointerwidth = 10;
    struct Case {
        float x, y;
        bool slider, scroller;
    } cases[] = {{310, 76, true, false}, {310, 75, false, false}, {310, 85, false, false},
                 {144, 130, false, true}, {145, 130, false, false}, {136, 130, false, true}, {135, 130, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        scenes_.ElementMouseDown(window(), 1, 0, c.x, c.y);
        EXPECT_EQ(scenes_.SliderListe.exists("strip"), c.slider);
        EXPECT_EQ(scenes_.ScrollerListe.exists("label"), c.scroller);
        // A release at (-5, -5), outside the window, still ends every drag.
        scenes_.ElementMouseUp(window(), 1, 0, -5, -5);  // outside the window
        EXPECT_EQ(scenes_.SliderListe.count() + scenes_.ScrollerListe.count(), 0);
    }
    EXPECT_EQ(element("label").grabposition, -5);  // the last press, 135 - (100 + 40)
}

TEST_F(SceneMouse, AMatrixPressJoinsItsListAndCallsTheMatrix) {
    startScene();
    element("label").subtyp = "matrix";
    // A press joins the matrix list and calls its click with the element's index; the next tick
    // calls its drag; the release empties the list.
    scenes_.ElementMouseDown(window(), 1, 0, 130, 60);
    EXPECT_TRUE(scenes_.MatrixListe.exists("label"));
    EXPECT_NE(std::find(log_.begin(), log_.end(), "MatrixKlick " + std::to_string(indexOf("label"))), log_.end());
    tick();
    EXPECT_NE(std::find(log_.begin(), log_.end(), "MatrixZiehen " + std::to_string(indexOf("label"))), log_.end());
    scenes_.ElementMouseUp(window(), 1, 0, 130, 60);
    EXPECT_EQ(scenes_.MatrixListe.count(), 0);
}

TEST_F(SceneMouse, RolloverSwitchesOnceAndJoinsTheFadeList) {
    startScene();
    moveTo(20, 60);
    // The fade start is stamped from the test clock, which starts at 100000.
    const Long stamped = element("roll").fadestart;
    EXPECT_EQ(state("roll"), "passiverollover");
    EXPECT_EQ(shown(20, 60), kRoll);
    EXPECT_TRUE(scenes_.FadeListe.exists("roll"));
    EXPECT_EQ(stamped, 100000);
    clock_.advance(5);
    // After the clock moves on by 5, further moves inside the element leave the stamp and the
    // single fade entry as they were.
    moveTo(22, 61);
    moveTo(25, 62);
    EXPECT_EQ(element("roll").fadestart, stamped);  // handled once while the pointer stays
    EXPECT_EQ(scenes_.FadeListe.count(), 1);
    // An element shown active takes its active rollover picture.
    moveTo(70, 60);
    EXPECT_EQ(state("onroll"), "activerollover");
    EXPECT_EQ(shown(70, 60), kActRoll);
    EXPECT_FALSE(scenes_.FadeListe.exists("onroll"));
}

TEST_F(SceneMouse, AMovedWindowFollowsThePointerUntilTheRelease) {
    startScene();
    // The scene follows its host, so the scene window's screen rectangle starts at x 50.
    gui::moveWindow(host_, 50, 30, 800, 600);
    const gui::Rect before = gui::windowRect(sceneHwnd());
    ASSERT_EQ(before.left, 50);
    gui::Point p = onScreen(320, 160);
    gui::headless::mouseMove(p.x, p.y);
    // A press at scene point (320, 160) starts the move; each pointer move then shifts the window
    // by the same amount, +10 in x here, with top unchanged.
    gui::headless::mouseButton(1, true, p.x, p.y);
    pump();
    EXPECT_TRUE(scenes_.windowMoving(sceneHwnd()));
    gui::headless::mouseMove(p.x + 10, p.y);
    pump();
    EXPECT_EQ(gui::windowRect(sceneHwnd()).left, before.left + 10);
    EXPECT_EQ(gui::windowRect(sceneHwnd()).top, before.top);
    // A second "movewindow" keeps the first grab point.
    std::string mw = "movewindow";
    // If this second "movewindow" took a new grab point the window would jump. It lands at +20,
    // the pointer's offset from the first grab.
    BefehlAusfuehren(ctx_, mw, "", 330, 170);
    gui::headless::mouseMove(p.x + 20, p.y);
    pump();
    EXPECT_EQ(gui::windowRect(sceneHwnd()).left, before.left + 20);
    gui::headless::mouseButton(1, false, p.x + 20, p.y);
    pump();
    EXPECT_FALSE(scenes_.windowMoving(sceneHwnd()));
    // After the release, pointer moves leave the window at +20.
    gui::headless::mouseMove(p.x + 60, p.y + 5);
    pump();
    EXPECT_EQ(gui::windowRect(sceneHwnd()).left, before.left + 20);
}

}  // namespace
}  // namespace yx::scenes::testing
