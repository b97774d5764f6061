// The wave editor control by dispatch id, on whatever object hosts it (the editor form's
// control once "editor on" created it): its commands and files, its scroll and zoom. Without
// one every call does nothing, SaveMix reports that nothing was written and the scroll is
// all zero.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/playback/wave_editor_ports.h"

namespace yx::wave_editor {

class EditorControl final : public playback::EditorPort, public playback::EditorViewPort {
  public:
    // The hosted control, looked up at each call (it is created late and may go).
    // `control` answers the hosted editor (null while it is not made); an empty one is refused.
    explicit EditorControl(std::function<com::Object*()> control);
    void command(int32_t dispid) override;
    void LoadMix(const std::string& file) override;
    bool SaveMix(const std::string& file) override;
    Scroll GetScrollPosX() override;
    void SetScrollPosX(int32_t start, int32_t end) override;
    void SetZoom(int32_t zoom) override;

  private:
    std::function<com::Object*()> control_;
};

}  // namespace yx::wave_editor
