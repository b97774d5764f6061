// An arranger for compositions that test the library's own work without the arranger view:
// the start's limits and position resets are counted, and a reach into the view fails loudly.
#pragma once

#include "app/main/arranger_wiring.h"
#include "platform/kit/required.h"

namespace yx::app::testing {

class ArrangerStandIn : public ArrangerWiring {
  public:
    ArrangerBinding& arranger() override { kit::stopIncomplete("the test's arranger stand-in has no view"); }
    void HPositionBegrenzen() override { ++limits; }
    void resetPositions(bool toSongStart) override { (toSongStart ? songStarts : topTracks) += 1; }
    void SpurenAnsichtInit(const ui::scene::SpurenAnsicht&) override {
        kit::stopIncomplete("the test's arranger stand-in has no view");
    }
    void createWindows() override {}

    int limits = 0, topTracks = 0, songStarts = 0;
};

}  // namespace yx::app::testing
