// The play cursor's drawing, the sliders, the meters and the pan knobs bound into the
// running program: the main window's screen and persistent picture, the page tables'
// sliders, elements and display fields, the arranger view the cursor follows and scrolls,
// the sample list's scroll, the knob array Yxpc on the main window, the meter bars of the
// tile library, and the routines the sliders reach (the drums, the scratch tool, the effect
// rack, the output stage and the sliders features plug in).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"
#include "app/ui/start/start_context.h"

namespace yx::ui::widgets {
class Grafik_FX;
}
namespace yx::playback {
class DrumsPort;
}  // namespace yx::playback

namespace yx::app {

class ArrangerBinding;
class PageBinding;
class PlaybackBinding;
class PlayingParts;
class SampleListBinding;
class ToolHost;

// The play cursor's neighbours on the main window (its screen, the page sliders and the
// arranger view it follows), made before the song player, which draws the cursor through them.
class CursorParts {
  public:
    virtual ~CursorParts() = default;
    virtual const playback::CursorNeighbours& neighbours() const = 0;
};

std::unique_ptr<CursorParts> cursorParts(ui::StartContext& k, PageBinding& pages, ArrangerBinding& arranger,
                                         PlayingParts& playing);

class ControlsBinding {
  public:
    virtual ~ControlsBinding() = default;
    virtual playback::MixerControls& controls() = 0;
    // The housekeeping step's arranger scroll: the slider's bar and track offset targets
    // applied (tracks redrawn, the main page's strips following); false when the view
    // already stands where the sliders put it.
    virtual bool arrangerScrollStep() = 0;
};

struct ControlsParts {
    song::SongContext& song;
    playback::SongPlayer& player;
    // The cursor's screen and page sliders, which the controls draw on too.
    const playback::CursorNeighbours& cursor;
    playback::EnginePort& engine;
    playback::EndstufePort& endstufe;
    playback::SurfacePort& ui;
    playback::SongPort& songPage;
    playback::ToolHostPort& toolHosts;
    ArrangerBinding& arranger;
    PageBinding& pages;
    SampleListBinding& sampleList;
    playback::DrumsPort& drums;
    ToolHost& tools;
    // The effect rack, the previews and the recording bar, made with the controls in one step
    // (reached when the sliders are used, once all are made).
    PlayingParts& playing;
    // The input routing's busy pointer and the sliders features plug in, reached through the
    // program's playback binding.
    PlaybackBinding& playback;
};

std::unique_ptr<ControlsBinding> controlsBinding(ui::StartContext& k, ControlsParts parts);

// Moves slider handle to value as SetRegler reads it (the widget keeps a horizontal
// slider's value mirrored, 32767 - v).
void setSliderValue(ui::widgets::Grafik_FX& w, int32_t handle, int32_t value);

}  // namespace yx::app
