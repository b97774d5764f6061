// The neighbouring routines the song player calls: the effect rack's stop and "fx off", the
// visualiser host's recording, the scratch and vocoder hosts of the tool switch, and the
// quick slider and sample edit view of the main window's widget object.
#pragma once

#include <memory>

#include "app/main/tool_binding.h"
#include "app/playback/ports.h"

namespace yx::app {

class MediaForms;
class PageBinding;
class RackBinding;

class PlayerRoutines : public playback::EffectRackPort,
                       public playback::VisualiserRecordingPort,
                       public playback::ToolHostPort,
                       public playback::WidgetPort {
  public:
    // The rack and the visualiser host are made right after the player that takes these
    // ports, in the same step; they exist whenever the player calls.
    PlayerRoutines(ToolHost& tools, PageBinding& pages, const std::unique_ptr<RackBinding>& rack,
                   const std::unique_ptr<MediaForms>& media)
        : tools_(tools), pages_(pages), rack_(rack), media_(media) {}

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
    const std::unique_ptr<MediaForms>& media_;
};

}  // namespace yx::app
