// The wave editor as the program makes it: its host of the editor control on the effect
// page, which the effect rack's binding makes when the engine has started through the
// factory this feature plugs into the player. Made by one line of the list of features,
// gone before the parts it was given.
#pragma once

#include <functional>
#include <memory>

#include "app/core/connection.h"
#include "app/playback/wave_editor_ports.h"

namespace yx::wave_editor {

struct WaveEditorParts {
    // Plugs in the making of the wave editor, where the effect rack's binding makes it.
    std::function<core::Connection(playback::MakeWaveEditor)> plugWaveEditor;
};

// The wave editor made with the rack it belongs to: the control's host and the control it
// drives.
std::unique_ptr<playback::WaveEditor> makeWaveEditor(const playback::WaveEditorNeeds& needs);

class WaveEditorFeature {
  public:
    explicit WaveEditorFeature(const WaveEditorParts& parts);
    WaveEditorFeature(const WaveEditorFeature&) = delete;
    WaveEditorFeature& operator=(const WaveEditorFeature&) = delete;

  private:
    core::Connection waveEditorPlug_;
};

}  // namespace yx::wave_editor
