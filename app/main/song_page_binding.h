// The song side as the player sees it (its song port): the song export's stop, the sample
// imports, the placements, the sample list's rebuild and the arranger view the transport
// moves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/playback/ports.h"

namespace yx::song {
class SongContext;
}
namespace yx::song::ui {
class SongExport;
class SampleTakes;
}  // namespace yx::song::ui

namespace yx::app {

class ArrangerBinding;
class SampleListBinding;

class SongPage : public playback::SongPort {
  public:
    // The export and the takes are made after the player that takes this port, in the same
    // step; they exist whenever the player calls.
    SongPage(song::SongContext& ctx, ArrangerBinding& arranger, SampleListBinding& sampleList,
             const std::unique_ptr<song::ui::SongExport>& exporter,
             const std::unique_ptr<song::ui::SampleTakes>& takes);

    // The export's stop runs the playback half inside its own steps.
    void StopUndExport(std::string_view mode) override;
    int32_t SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                              int16_t gruppe) override;
    int32_t DateiLaenge(const std::string& path) override;
    int32_t PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) override;
    void rebuildSampleList() override;
    int32_t leftBar() override;
    int32_t visibleBarCount() override;
    int32_t trackOffset() override;
    void setLeftBar(int32_t bar) override;
    void arrangerNew() override;
    void redBarShown(int32_t before, int32_t after) override;

  private:
    song::SongContext& ctx_;
    ArrangerBinding& arranger_;
    SampleListBinding& sampleList_;
    const std::unique_ptr<song::ui::SongExport>& export_;
    const std::unique_ptr<song::ui::SampleTakes>& takes_;
};

}  // namespace yx::app
