// The play cursor's drawing, the sliders, the meters and the pan knobs bound into the
// running program: the main window's screen and persistent picture, the page tables'
// sliders, elements and display fields, the arranger view the cursor follows, the knob
// array Yxpc on the main window and the meter bars of the tile library. What has no owner
// yet (the sample list's scroll, the editor, the visualiser's pace and fade, the stretch
// preview, the scratch speed, the recording strip) is a logged no-op.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"
#include "app/ui/start/start_context.h"

namespace yx::ui::widgets {
class Grafik_FX;
}

namespace yx::app {

class ArrangerBinding;
class PageBinding;

class ControlsBinding {
  public:
    virtual ~ControlsBinding() = default;
    virtual playback::MixerControls& controls() = 0;
    // The cursor's neighbours, for SongPlayer::attachCursor.
    virtual const playback::CursorNeighbours* cursor() = 0;
    // The page tables, once they exist (nullptr: sliders and elements read as absent).
    virtual void bindPages(PageBinding* pages) = 0;
};

struct ControlsParts {
    song::SongContext& song;
    playback::SongPlayer& player;
    playback::EnginePort& engine;
    playback::EndstufePort& endstufe;
    playback::SurfacePort& ui;
    playback::SongPort& songPage;
    playback::ToolHostPort& toolHosts;
    ArrangerBinding* arranger;  // may be nullptr
};

std::unique_ptr<ControlsBinding> controlsBinding(ui::StartContext& k, ControlsParts parts);

// Moves slider handle to value as SetRegler reads it (the widget keeps a horizontal
// slider's value mirrored, 32767 - v).
void setSliderValue(ui::widgets::Grafik_FX& w, int32_t handle, int32_t value);

}  // namespace yx::app
