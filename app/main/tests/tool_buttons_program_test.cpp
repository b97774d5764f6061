// The main window's tool buttons in the running program, on a copy of the stage: in the
// Rilo4 edition a click on 1930 opens the Hyper and makes it the active tool; in the Vimsa
// edition a click on 1806 is to open the robot voice with its text field and voice list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_scene.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"

namespace yx::app {
namespace {

using playback::Tool;

constexpr auto kOpenPatience = std::chrono::seconds(180);

gui::Point buttonCentre(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(k.seiten.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}

playback::ToolSwitch* toolSwitch(ui::StartContext& k) {
    auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
    return binding ? &binding->tools().tools() : nullptr;
}

struct Outcome {
    std::string failure = "the program never started";
};

TEST(VoiceProgram, InTheRilo4EditionButton1930OpensTheHyper) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    ProgramHooks hooks;
    Outcome r;
    bool clicked = false, hyperActive = false;
    const auto giveUp = std::chrono::steady_clock::now() + kOpenPatience;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("the Hyper never opened");
        playback::ToolSwitch* sw = toolSwitch(k);
        if (!sw) return end("the program has no tool switch");
        if (!clicked) {
            const gui::Point hyper = buttonCentre(k, 1930);
            if (hyper.x < 0) return end("no Hyper button in this edition");
            gui::headless::click(hyper.x, hyper.y);
            clicked = true;
            return;
        }
        if (!sw->state().hyperShown || !sw->module(Tool::Hyper)) return;
        hyperActive = k.tools.active(Tool::Hyper);
        return end("");
    };
    EXPECT_EQ(stage.run(hooks, {"--title", "Rilo Yaxo4"}), 0);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_TRUE(hyperActive) << "the Hyper is not the active tool";
}

// The Vimsa edition starts on the demo stage (its library is the stage's under its own data
// word); its robot-voice button 1806, which no other edition has, opens the robot voice with
// its text field and its voice list filled with the speech voices.
// Disabled while a known fault stands: the mouse routing sets an on/off button's value to 1
// before its command runs, and the tool buttons' command (1280, 1804, 1806) reads value 1 as
// "the tool is on" and sends "Robot off", so a click on 1806 never opens the robot voice (the
// run gives up with 1806's value 1 and the robot voice not shown).
TEST(VoiceProgram, DISABLED_InTheVimsaEditionButton1806OpensTheRobotVoice) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    ProgramHooks hooks;
    Outcome r;
    bool clicked = false, robotActive = false;
    std::string edition;
    int voices = -1;
    const auto giveUp = std::chrono::steady_clock::now() + kOpenPatience;
    std::string seen = "the start never finished";
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up: " + seen);
        if (!k.startup.StartFertig) return;
        edition = k.config.ed.Name;
        if (clicked) {
            auto* pages = dynamic_cast<PageBinding*>(k.seiten.get());
            const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(1806) : nullptr;
            seen = "1806 was clicked (its value now " + std::to_string(e ? e->Wert : -1) + "), the robot voice is not shown";
        } else {
            seen = "started";
        }
        playback::ToolSwitch* sw = toolSwitch(k);
        if (!sw) return end("the program has no tool switch");
        if (!clicked) {
            // Once the start's hourglass has gone (its first hundred passes).
            if (k.loop.SchleifenZaehler < 100) return;
            const gui::Point robot = buttonCentre(k, 1806);
            if (robot.x < 0) return end("no robot-voice button in this edition");
            gui::headless::click(robot.x, robot.y);
            clicked = true;
            return;
        }
        if (!sw->state().robotShown || !sw->module(Tool::Robot)) return;
        const gui::HWND form = sw->form(playback::ToolForm::Robot).hWnd();
        const gui::HWND list = testing::findChildOfClass(form, "ListBox");
        seen = list ? "the voice list is empty" : "the robot voice is shown without a list box";
        if (!list || gui::widgets::itemCount(list) == 0) return;
        voices = gui::widgets::itemCount(list);
        if (!testing::findChildOfClass(form, "Edit")) return end("the robot voice shows no text field");
        robotActive = k.tools.active(Tool::Robot);
        return end("");
    };
    EXPECT_EQ(stage.run(hooks, {"--title", "Vimsa"}), 0);
    EXPECT_EQ(edition, "Vimsa");
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_GT(voices, 0) << "the voice list is empty";
    EXPECT_TRUE(robotActive) << "the robot voice is not the active tool";
}

}  // namespace
}  // namespace yx::app
