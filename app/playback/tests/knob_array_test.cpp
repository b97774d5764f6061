// The main window's knob array as the program makes it.
#include <gtest/gtest.h>

#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "app/core/testing/refused_hooks.h"
#include "app/playback/knobs_real.h"

namespace yx::playback {
namespace {

// A knob the user turns must turn something: an array made without its mixer is refused.
TEST(KnobArray, AnArrayWithoutItsValueChangedHookIsRefusedByName) {
    core::testing::expectEachRefusedByName(std::vector<core::testing::RefusalCase<>>{
        {"PanKnobArray.valueChanged",
         [](core::testing::NoFixture&) {
             PanKnobArray knobs(0, core::panctrl::kProgId, core::panbitmaps::kProgId, nullptr);
         }},
    });
}

}  // namespace
}  // namespace yx::playback
