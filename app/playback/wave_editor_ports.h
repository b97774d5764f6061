// The wave editor as the rest of the program reaches it: its buttons on the effect page and
// the selection of its whole clip, its view as the sliders scroll and zoom it; and what it is
// made with, the control it drives by dispatch id among them. The wave editor makes and owns what stands behind these ports; the
// effect rack's binding makes it through one factory the wave editor plugs into the player.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/playback/effect_rack.h"

namespace yx::com {
class Object;
}

namespace yx::playback {

// The wave editor control by dispatch id.
class EditorPort {
  public:
    virtual ~EditorPort() = default;
    // Cut, Copy, Paste, InsertSilence, Trim, Normalize, Undo (no arguments), FadeIn and
    // FadeOut (type 1).
    virtual void command(int32_t dispid) = 0;
    virtual void LoadMix(const std::string& file) = 0;
    // True when the file was written.
    virtual bool SaveMix(const std::string& file) = 0;
};

// The wave editor's buttons (EditorBefehl) and the whole clip selected (the control's
// SelectAll).
class WaveEditorCommands {
  public:
    virtual ~WaveEditorCommands() = default;
    virtual void EditorBefehl(int32_t onr) = 0;
    virtual void SelectAll() = 0;
};

// The wave editor's view as the sliders move it. Without the control (before "Editor on"
// made it) the scroll is all zero and nothing moves.
class EditorViewPort {
  public:
    struct Scroll {
        int32_t start = 0, end = 0, total = 0;
    };
    virtual ~EditorViewPort() = default;
    virtual Scroll GetScrollPosX() = 0;
    virtual void SetScrollPosX(int32_t start, int32_t end) = 0;
    virtual void SetZoom(int32_t zoom) = 0;
};

// The editor control's own moves of its view (a zoom by the wheel or a middle click, a load,
// an edit): the scroll and zoom sliders follow them. fNewScrollPos is the share of the frames
// outside the view that lie before it (0..1), fNewZoom the zoom (0..100).
class EditorViewEvents {
  public:
    virtual ~EditorViewEvents() = default;
    virtual void OnScrollPosChanged(double fNewScrollPos) = 0;
    virtual void OnZoomChanged(double fNewZoom) = 0;
};

// The wave editor made with the effect rack: its buttons, its view and its view's moves.
class WaveEditor : public WaveEditorCommands, public EditorViewPort, public EditorViewEvents {};

// What the wave editor is made with when the effect rack is.
struct WaveEditorNeeds {
    RackNeighbours& rack;
    // The effect sample's state, shared with the rack.
    EffectSampleState& sample;
    // The hosted editor control, looked up at each call (null while it is not made).
    std::function<com::Object*()> control;
};

using MakeWaveEditor = std::function<std::unique_ptr<WaveEditor>(const WaveEditorNeeds&)>;

}  // namespace yx::playback
