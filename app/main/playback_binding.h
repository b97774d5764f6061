// The playback seam bound to the song player: the engine's exports and the output stage
// control as its engine and stage, the song context as its song, and the main window and
// arranger reached through the seams that exist (what has no owner yet does nothing and
// logs its first use). The player needs the song tables and the started engine, so it is
// made right after the engine's AInit; until then every call is the seam's no-op.
#pragma once

#include <functional>
#include <memory>

#include "app/core/connection.h"
#include "app/main/song_tables.h"
#include "app/main/tool_binding.h"
#include "app/playback/pad_effects.h"
#include "app/playback/ports.h"
#include "app/ui/start/start_context.h"

namespace yx::playback {
class EditorHost;
class TickUpdate;
class SongPlayer;
class Drums;
class PadEffectsPort;
class Previews;
class DrumRecording;
class ProgressWindow;
class MixerControls;
}

namespace yx::song {
class DialogLibrary;
class DialogControl;
}
namespace yx::song::ui {
class SongExport;
class SampleTakes;
}

namespace yx::app {

class ArrangerBinding;
class ControlsBinding;
class MediaForms;
struct ControlsParts;
// Makes the cursor's drawing, the sliders, the meters and the knobs once the player exists.
using ControlsFactory = std::function<std::unique_ptr<ControlsBinding>(ControlsParts)>;

// The engine, output stage and effect studio the player drives; tests wrap the real ones.
// Without an effect studio the player gets a logged no-op in its place.
struct PlaybackPorts {
    std::unique_ptr<playback::EnginePort> engine;
    std::unique_ptr<playback::EndstufePort> endstufe;
    std::unique_ptr<playback::EffectStudioPort> effectStudio;
    // The visualiser front; without it the player gets an inactive no-op.
    std::unique_ptr<playback::VisualiserPort> visualiser;
    // The pad effect chain; without it pads play their dry conversions.
    std::unique_ptr<playback::PadEffectsPort> padEffects;
};
using PortFactory = std::function<PlaybackPorts()>;

// The ProgID of the output stage the main window hosts.
inline constexpr const char* kEndstufeProgId = "YX_ENDSTUFELib.Yx_Endstufe";
// The ProgID of the effect studio the effect page and the Hyper player host.
inline constexpr const char* kDspkernProgId = "YX_DSPKERNLib.Yx_dspkern";

// The real engine, output stage and effect studio (made on the user-interface thread, after
// the windows layer); empty ports when the program is built without them.
PlaybackPorts realPorts();

// The playback seam as the composition root holds it.
class PlaybackBinding : public playback::PlaybackServices {
  public:
    // For the engine seam's AInit hook: makes the player once (over the song context of the
    // tables) and hands the engine its loop table.
    virtual void afterAInit() = 0;
    // The player; nullptr before the first AInit or without the song model.
    virtual playback::SongPlayer* songPlayer() const = 0;
    // The one effect studio the player stops and the hosts share; nullptr before the first
    // AInit or when the ports brought none.
    virtual playback::EffectStudioPort* effectStudio() const = 0;
    // The one visualiser front the player feeds and the visualiser host shows; nullptr
    // before the first AInit or when the ports brought none.
    virtual playback::VisualiserPort* visualiser() const = 0;
    // The one output stage the player drives (hosted on the form Yx_Boost); nullptr before
    // the first AInit.
    virtual playback::EndstufePort* outputStage() const { return nullptr; }
    // The drums (pad rendering, drum machine, groove matrix); nullptr before the first AInit.
    virtual playback::Drums* drums() const = 0;
    // The tool and view switch (WerkzeugBefehl, the host forms and the tool modules).
    virtual ToolHost& tools() = 0;
    // The sample previews; nullptr before the first AInit.
    virtual playback::Previews* previews() const = 0;
    // The drum recording; nullptr before the first AInit.
    virtual playback::DrumRecording* drumRecording() const = 0;
    // The wave editor's host on the effect page and the timer's per-tick update; nullptr
    // before the first AInit.
    virtual playback::EditorHost* editorHost() const = 0;
    virtual playback::TickUpdate* tickUpdate() const = 0;
    // What SampleListeNeu runs (a recording's end calls it): the sample list's rebuild.
    void bindSampleListNew(std::function<void()> run) { sampleListNew_ = std::move(run); }
    // The timer's step while a sample is dragged: the group button's object under it, 0 none.
    // (The drag is made after the player: its connection unplugs it when it goes.)
    [[nodiscard]] core::Connection bindDragStep(std::function<int32_t()> step) { return dragStep_.connect(std::move(step)); }
    // The page engine's side of the timer's group blink: the re-activation of the current
    // group when no group button is chosen, the time of the last activation (the blink's
    // reference) and a group button (71..83, 417..422) drawn lit.
    struct PageLooks {
        std::function<void()> activateGroup;
        std::function<int64_t()> groupActivatedAt;
        std::function<void(int32_t onr)> drawGroupLit;
        // The quick help of the element under a resting mouse, and its end when it moves.
        std::function<void(playback::WindowPoint)> showQuickHelp;
        std::function<void()> hideQuickHelp;
    };
    void bindPageLooks(PageLooks looks) { pageLooks_ = std::move(looks); }
    // What makes the sliders, meters, knobs and cursor drawing (called once, with the player).
    void bindControls(ControlsFactory make) { controlsFactory_ = std::move(make); }

    // The sliders', meters' and knobs' state (the mixer's scroll offset); nullptr before the
    // first AInit.
    virtual playback::MixerControls* mixerControls() const { return nullptr; }
    // The arranger view the player's song port moves; nullptr before the first AInit or in a
    // build without it.
    virtual ArrangerBinding* arranger() const { return nullptr; }
    // The song export and the imports and takes; nullptr before the first AInit or in a
    // build without the song's user interface.
    virtual song::ui::SongExport* songExport() const { return nullptr; }
    virtual song::ui::SampleTakes* sampleTakes() const { return nullptr; }
    // The dialog library the export and import dialogs open (it outlives the binding's use).
    void bindDialogLibrary(song::DialogLibrary* dialogs) { dialogs_ = dialogs; }
    // The visualiser host, the MP3 forms and the download form; nullptr before the first AInit.
    virtual MediaForms* media() const { return nullptr; }
    // The dialog control on Yx_OS the visualiser page's dialogs open (it outlives the binding's use).
    void bindDialogControl(song::DialogControl* dialogs) { dialogControl_ = dialogs; }
    // The special edition's style (the style buttons): the start context's and the song's
    // edition take its base tempo and bar (core::SetSpeed), the player counts in the new bar
    // and the effect studio's empty bar follows (TaktBytes / 4). Other editions keep theirs.
    virtual void setStyle(int16_t style) = 0;
    // The progress window the MP3 and download forms show (before the first AInit; it
    // outlives the binding's use).
    void bindProgressWindow(playback::ProgressWindow* window) { progressWindow_ = window; }

  protected:
    std::function<void()> sampleListNew_;
    core::Slot<int32_t()> dragStep_;
    PageLooks pageLooks_;
    ControlsFactory controlsFactory_;
    song::DialogLibrary* dialogs_ = nullptr;
    playback::ProgressWindow* progressWindow_ = nullptr;
    song::DialogControl* dialogControl_ = nullptr;
};

// The seam for k.playbackServices (k and tables must outlive it). ports is called once, at
// the first AInit.
std::unique_ptr<PlaybackBinding> playbackBinding(ui::StartContext& k, SongTables& tables,
                                                 PortFactory ports = realPorts);

}  // namespace yx::app
