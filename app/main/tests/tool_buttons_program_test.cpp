// The main window's tool buttons in the running program, on a copy of the stage: in the
// Rilo4 edition a click on 1930 opens the Hyper and makes it the active tool.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"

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

}  // namespace
}  // namespace yx::app
