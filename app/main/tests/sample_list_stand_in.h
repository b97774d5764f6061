// A sample list for compositions that test the library's own work: the list over the song
// draws into recording ports, and the tile context the start hands it is kept.
#pragma once

#include "app/main/sample_list_binding.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/testing/recording_list_ports.h"

namespace yx::app::testing {

class SampleListStandIn : public LibrarySampleList {
  public:
    explicit SampleListStandIn(song::SongContext& song) : list_(song, {ports, ports, ports, ports, ports, ports}) {}
    song::ui::SampleList& list() override { return list_; }
    void setTileContext(int32_t hdc) override { tileContext = hdc; }
    void tileLooksChanged() override { ++looksChanged; }

    song::ui::testing::RecordingPorts ports;
    int32_t tileContext = 0;
    int looksChanged = 0;

  private:
    song::ui::SampleList list_;
};

}  // namespace yx::app::testing
