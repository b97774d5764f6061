// The staged program's song player moves the arranger view: a play start from a bar left of
// the view brings the view back to that bar.
#include <gtest/gtest.h>

#include "app/main/arranger_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/ui/start/start_context.h"

namespace yx::app {
namespace {

TEST(ArrangerProgram, PlayStartMovesTheViewToTheCursorBar) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    bool checked = false;
    ProgramHooks hooks;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (checked || !k.audio.AudioBereit) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
        ASSERT_NE(binding, nullptr);
        if (binding->songPlayer() == nullptr) return;
        checked = true;
        ArrangerBinding* arranger = binding->arranger();
        ASSERT_NE(arranger, nullptr);
        song::ui::ArrangerView& view = arranger->view();
        // The start mix, as the start page will load it.
        ASSERT_EQ(song::MixDateiLesen(arranger->song(), "c:\\mix\\Start.mix", k.config.DatenOrdner).outcome, -1);
        view.setErsterTakt(10);
        binding->songPlayer()->placeRedBar(3);
        binding->songPlayer()->PlayInit("Normal");
        EXPECT_EQ(view.ErsterTakt, 0);
        EXPECT_EQ(view.ansicht().LinkerTick, 0.0);
        EXPECT_EQ(view.CursorTakt(), binding->songPlayer()->state().RotTakt);
        binding->songPlayer()->AllStop("Normal");
        ui::Schluss(k);
    };
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace yx::app
