// The staged program's visualiser port is the front control, and both controls of the
// visualiser and the pan knobs are registered in the stage and creatable by their ProgIDs.
#include <gtest/gtest.h>

#include "app/core/animator_dispatch.h"
#include "app/core/panbitmaps_dispatch.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/ports_real.h"
#include "app/ui/start/start_context.h"
#include "platform/com/classes.h"

namespace yx::app {
namespace {

TEST(VisualiserFrontProgram, ThePlayersVisualiserIsTheFrontAndBothControlsAreRegistered) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    bool checked = false;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (checked || !k.audio.AudioBereit) return;
        checked = true;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ASSERT_NE(binding, nullptr);
        auto* front = dynamic_cast<playback::VisualiserFrontControl*>(&reach(binding).visualiser());
        ASSERT_NE(front, nullptr);
        EXPECT_TRUE(front->present());
        EXPECT_FALSE(front->active()) << "nothing started the animation";
        for (const char* progId : {core::animator::kHostProgId, core::animator::kProgId, core::panbitmaps::kProgId}) {
            com::Ref<com::Object> obj;
            EXPECT_TRUE(com::createObject(progId, obj).isOk()) << progId;
        }
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace yx::app
