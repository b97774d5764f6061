// The scratch tool in the running program on a copy of the stage: "scratch on" creates the
// staged scratch server, which opens the scratch scene of the module library's scratch build
// in the scratch form; a key sent to the server moves the cross-fader, whose report comes
// back through the server and sets the song level; Escape closes the tool.
#include <gtest/gtest.h>

#include <string>

#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/song_player.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;
using playback::ToolSwitch;

int32_t scratchFader(ToolSwitch& sw) {
    com::Value v;
    return ToolSwitch::call(sw.module(Tool::Scratch), "GetFaderValueL", {}, &v).isOk() ? v.variant().longOr(-1) : -1;
}

TEST(ScratchProgram, ScratchOnOpensTheSceneAndTheCrossFaderKeySetsTheSongLevel) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;

    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    std::string failure = "the program never started";
    int32_t width = 0, height = 0, faderBefore = -1, faderAfter = -1, level = -1;
    size_t sceneWindows = 0;
    bool visibleAfterEscape = true;
    bool done = false;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (!k.startup.StartFertig || done) return;
        done = true;
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
        if (binding == nullptr || binding->songPlayer() == nullptr) return end("the program has no song player");
        ToolSwitch& sw = binding->tools().tools();
        k.playbackServices->WerkzeugBefehl("scratch on");
        if (!sw.module(Tool::Scratch)) return end("the scratch server was not created");
        playback::HostForm& form = sw.form(ToolForm::Scratch);
        width = form.widthPixels();
        height = form.heightPixels();
        sceneWindows = form.loaded() ? gui::children(form.hWnd()).size() : 0;
        // The tick's pass of the scratch tool runs on the server.
        k.playbackServices->MainLoop(Tool::Scratch);
        faderBefore = scratchFader(sw);
        // The cross-fader key of the scratch scene (to the right end).
        if (ToolSwitch::call(sw.module(Tool::Scratch), "keyevent", {int32_t{99}}).isFailed())
            return end("the server takes no keys");
        faderAfter = scratchFader(sw);
        level = binding->songPlayer()->state().SongPegel;
        ToolSwitch::call(sw.module(Tool::Scratch), "keyevent", {int32_t{27}});
        visibleAfterEscape = form.Visible();
        end("");
    };
    const int rc = stage.run(hooks);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(failure.empty()) << failure;
    // The form takes the scratch scene's size from the skin, and the scene window lies in it.
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GE(sceneWindows, 1u) << "the scratch scene has no window in the form";
    EXPECT_NE(faderBefore, 100);
    EXPECT_EQ(faderAfter, 100);
    EXPECT_EQ(level, 0) << "the cross-fader's report did not reach the song level";
    EXPECT_FALSE(visibleAfterEscape) << "Escape did not close the scratch tool";
}

}  // namespace
}  // namespace yx::app
