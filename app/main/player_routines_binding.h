// The neighbouring routines the song player calls: the effect rack's stop and "fx off", the
// take recorded with the song, the scratch and vocoder hosts of the tool switch, and the
// quick slider and sample edit view of the main window's widget object.
#pragma once

#include <memory>

#include "app/core/connection.h"
#include "app/main/tool_binding.h"
#include "app/playback/ports.h"

namespace yx::app {

class PageBinding;
class RackBinding;

class PlayerRoutines : public playback::EffectRackPort,
                       public playback::VisualiserRecordingPort,
                       public playback::ToolHostPort,
                       public playback::WidgetPort {
  public:
    // The rack is made right after the player that takes these ports, in the same step; it
    // exists whenever the player calls. The take's slot is checked at the start.
    PlayerRoutines(ToolHost& tools, PageBinding& pages, const std::unique_ptr<RackBinding>& rack,
                   const core::Slot<playback::SongTakeRecorder&()>& take)
        : tools_(tools), pages_(pages), rack_(rack), take_(take) {}

    void Effektstop() override;
    void fxOff() override;
    void AnimatorAufnahmeStart() override;
    void AnimatorAufnahmeStop() override;
    bool scratchActive() override;
    void StopVocoderPlay() override;
    void PlayAnzeige(bool aktiv) override;
    void ScratchMainLoop() override;
    // No quick slider is open until the mouse routing opens one (its handle is then
    // QuickRegler - 1).
    void ReglerClose() override;
    void SEClose() override;

  private:
    ToolHost& tools_;
    PageBinding& pages_;
    const std::unique_ptr<RackBinding>& rack_;
    const core::Slot<playback::SongTakeRecorder&()>& take_;
};

}  // namespace yx::app
