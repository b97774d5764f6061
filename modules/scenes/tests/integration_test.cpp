// The fixture scene headless at two resolution classes, worked with scripted input only:
// the host hears the expected events and the probe points show the expected pictures.
#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

class SceneByClass : public SceneFixture, public ::testing::WithParamInterface<int> {
  protected:
    SceneByClass() : SceneFixture(GetParam() == 40 ? gdi::Size{1280, 960} : gdi::Size{800, 600}) {}
    int at(int v) const { return scaled(v, GetParam()); }
    void clickSkin(int x, int y) { click(at(x), at(y)); }
    gdi::ColorRef shownSkin(int x, int y) { return shown(at(x), at(y)); }
};

TEST_P(SceneByClass, ScriptedClicksGiveTheHostsEventsAndThePictures) {
    startScene();
    std::string name = "hyper";
    EXPECT_EQ(obj_->GetSizeX(name), at(400));
    EXPECT_EQ(shownSkin(20, 20), kOff);
    EXPECT_EQ(shownSkin(70, 20), kOn);  // radio1 starts active
    EXPECT_EQ(shownSkin(5, 150), kBack);

    clickSkin(20, 20);
    EXPECT_EQ(shownSkin(20, 20), kOn);
    clickSkin(180, 20);
    EXPECT_EQ(shownSkin(70, 20), kOff);
    EXPECT_EQ(shownSkin(180, 20), kOn);
    EXPECT_EQ(events(), (std::vector<std::string>{"ButtonAktiv|toggle|active", "ButtonAktiv|radio3|passive"}));

    // Rollover, then leave: the fade runs in the ticks and ends on the normal picture.
    moveTo(at(20), at(60));
    EXPECT_EQ(shownSkin(20, 60), kRoll);
    moveTo(at(200), at(120));
    for (int i = 0; i < 30; ++i) tick(20);
    EXPECT_EQ(shownSkin(20, 60), kOff);
    EXPECT_FALSE(scenes_.FadeListe.exists("roll"));
    // Its command list runs on a press and is reported.
    form_->events.clear();
    clickSkin(20, 60);
    EXPECT_EQ(events(), (std::vector<std::string>{"YaxoBefehl|mixname|rolled"}));
    EXPECT_EQ(clock_.now(), 100000 + 30 * 20);  // only the test moved the clock
}

INSTANTIATE_TEST_SUITE_P(Classes, SceneByClass, ::testing::Values(40, 25));

}  // namespace
}  // namespace yx::scenes::testing
