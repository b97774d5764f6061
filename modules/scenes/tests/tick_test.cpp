// The scene tick: its order, the level sliders, the end of a speech output, and the quick
// tip's clock and placement.
#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

class SceneTick : public SceneFixture {
  protected:
    gui::Rect tip() {
        HWND h = window().helpPic();
        gui::Rect r = gui::windowRect(h);
        gui::Point o = gui::clientToScreen(sceneHwnd(), {0, 0});
        return {r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
    }
    bool tipShown() { return gui::isVisible(window().helpPic()) && scenes_.QuicktipSichtbar; }
};

TEST_F(SceneTick, TheStepsRunInTheirFixedOrder) {
    startScene();
    ctx_.TaktleisteLaeuft = true;
    scenes_.LiveCursorAn = true;
    auto& s = scenes_;
    (void)s.MatrixListe.add(3, "m");
    (void)s.DrehListe.add(4, "d");
    (void)s.ScratchControlListe.add(5);
    (void)s.SliderListe.add(6, "s");
    (void)s.ScrollerListe.add(7, "c");
    ctx_.store.VolumeSliderCollection.clear();
    (void)ctx_.store.VolumeSliderCollection.add(indexOf("strip"), "strip");
    tick();
    EXPECT_EQ(log_, (CallLog{"AktualisiereTaktleiste", "MatrixZiehen 3", "LiveScratchTick", "AnimiereTurntableL 4",
                             "RufeScratchControl 5", "SetzeReglerZeiger " + std::to_string(indexOf("strip")),
                             "ZieheRegler 6", "ZieheScroller 7"}));
}

TEST_F(SceneTick, LevelSlidersFollowTheLevelOnlyWhileTheStepDisplayRuns) {
    startScene();
    skin::SkinElement& e = element("strip");
    e.min = 0, e.max = 100, e.startwert = 7;
    ctx_.store.VolumeSliderCollection.clear();
    (void)ctx_.store.VolumeSliderCollection.add(indexOf("strip"), "strip");
    double level = 0.255;
    obj_->SetzeVolumen(level);
    tick();
    EXPECT_EQ(element("strip").startwert, 7);
    ctx_.TaktleisteLaeuft = true;
    tick();
    EXPECT_EQ(element("strip").startwert, 25);
}

TEST_F(SceneTick, TheEndOfASpeechOutputIsReportedOnce) {
    startScene();
    struct Case {
        bool fx, file;
        std::vector<std::string> events;
    } cases[] = {{false, true, {"YaxoBefehl|savespeak|c:\\Yaxo\\Module\\voice.wav"}},
                 {true, false, {"YaxoBefehl|fxsave|c:\\Yaxo\\Module\\voice.wav"}},
                 {false, false, {}}};
    for (const Case& c : cases) {
        form_->events.clear();
        log_.clear();
        scenes_.FxSzeneAngefordert = c.fx;
        scenes_.SprachdateiAngefordert = c.file;
        scenes_.SprachausgabeLaeuft = true;
        scenes_.screenPointer = 11;
        tick();
        tick();
        EXPECT_TRUE(events().empty());
        scenes_.SprachausgabeLaeuft = false;
        tick();
        tick();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "robotVoiceReset"), 1);
        EXPECT_EQ(scenes_.screenPointer, 0);
    }
}

TEST_F(SceneTick, AQuickTipShowsAfterItsWaitAndHidesAtTheNextInput) {
    startScene();
    moveTo(20, 20);  // the toggle: "T_TOGGLE", 500 ms
    tick(400);
    EXPECT_FALSE(tipShown());
    tick(100);
    EXPECT_FALSE(tipShown());  // not more than the wait yet
    tick(1);
    ASSERT_TRUE(tipShown());
    EXPECT_EQ(tip().top, 2);  // no room above the pointer: the top edge
    tick(1000);
    EXPECT_TRUE(tipShown());
    moveTo(22, 20);
    tick();
    EXPECT_FALSE(tipShown());
    // No tip over an element without one, however long the pointer rests.
    moveTo(395, 100);
    element("background").quicktip = "";
    tick(5000);
    EXPECT_FALSE(tipShown());
}

TEST_F(SceneTick, TipTextsComeFromTheTableOrTheKeyItself) {
    startScene();
    moveTo(130, 20);  // radio2: "NoKey", 100 ms
    tick(101);
    ASSERT_TRUE(tipShown());
    // The tip is the key's own text in the tip's font, 8 pixels wider.
    EXPECT_EQ(tip().width(), measured("NoKey", 8, gdi::DT_NOPREFIX).width() + 8);
    window().ShowQuicktip(indexOf("toggle"));
    EXPECT_EQ(tip().width(), measured("Toggle me", 8, gdi::DT_NOPREFIX).width() + 8);
    moveTo(20, 60);  // roll: no tip at all
    tick();
    tick(5000);
    EXPECT_FALSE(tipShown());
    // Under the hourglass no tip shows.
    moveTo(20, 20);
    scenes_.screenPointer = 11;
    tick(600);
    EXPECT_FALSE(tipShown());
}

TEST_F(SceneTick, ThePlacementKeepsTheTipInsideTheSceneOnShow) {
    startScene();
    struct Case {
        float x, y;
        int left, top;  // -1: not checked
    } cases[] = {
        {200, 10, -1, 38},   // tip 20 high at y = 10: below the pointer
        {200, 100, -1, -2},  // above the pointer: 100 - h - 15
        {395, 100, -3, -1},  // 5 from the right edge: sceneW - w - 9
        {1, 100, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        scenes_.LetzteMausX = c.x;
        scenes_.LetzteMausY = c.y;
        ctx_.QuicktipsAn = true;
        window().ShowQuicktip(indexOf("toggle"));
        const gui::Rect r = tip();
        if (c.top >= 0) {
            EXPECT_EQ(r.top, c.top);
        }
        if (c.top == -2) {
            EXPECT_EQ(r.top, static_cast<int>(c.y) - r.height() - 15);
        }
        if (c.left == -3) {
            EXPECT_EQ(r.left, 400 - r.width() - 9);
        }
        if (c.left >= 0) {
            EXPECT_EQ(r.left, c.left);
        }
        EXPECT_LE(r.bottom, 200 - 9 + 1);
    }
}

TEST_F(SceneTick, APointerOutsideTheWindowHidesTheTipAndClearsItsClock) {
    startScene();
    moveTo(20, 20);
    tick(501);
    ASSERT_TRUE(tipShown());
    gui::Point out = onScreen(600, 400);
    gui::headless::mouseMove(out.x, out.y);  // over the host: the scene window hears nothing
    pump();
    tick();
    EXPECT_FALSE(tipShown());
    EXPECT_EQ(scenes_.LetzteEingabeZeit, 0);
    EXPECT_EQ(scenes_.QuicktipElement, 0);
    tick(5000);
    EXPECT_FALSE(tipShown());
}

}  // namespace
}  // namespace yx::scenes::testing
