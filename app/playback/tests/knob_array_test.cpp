// The main window's knob array as the program makes it.
#include <gtest/gtest.h>

#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "app/core/testing/refused_hooks.h"
#include "app/main/graphics_files.h"
#include "app/playback/knobs_real.h"
#include "app/ui/pages/tests/page_fakes.h"

namespace yx::playback {
namespace {

// A knob the user turns must turn something: an array made without its mixer is refused.
TEST(KnobArray, AnArrayWithoutItsValueChangedHookIsRefusedByName) {
    core::testing::expectEachRefusedByName(std::vector<core::testing::RefusalCase<>>{
        {"PanKnobArray.valueChanged",
         [](core::testing::NoFixture&) {
             ui::pages::NoPictureLoader loader;
             const core::Layout layout;
             ui::pages::testing::RecordingMessageBox box;
             ui::pages::GraphicsFolderPictures pictures(loader, layout, box);
             app::GraphicsFiles files(pictures);
             PanKnobArray knobs(0, core::panctrl::kProgId, core::panbitmaps::kProgId, nullptr, files);
         }},
    });
}

}  // namespace
}  // namespace yx::playback
