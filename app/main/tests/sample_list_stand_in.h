// A sample list for compositions that test the library's own work without the list: there
// is no list to build, and the tile context the start hands it is kept.
#pragma once

#include "app/main/sample_list_binding.h"

namespace yx::app::testing {

class SampleListStandIn : public LibrarySampleList {
  public:
    song::ui::SampleList* list() override { return nullptr; }
    void setTileContext(int32_t hdc) override { tileContext = hdc; }
    void tileLooksChanged() override { ++looksChanged; }

    int32_t tileContext = 0;
    int looksChanged = 0;
};

}  // namespace yx::app::testing
