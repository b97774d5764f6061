// The playback side of the running program, bound into its composition: the song player
// with the engine's exports, the output stage and the effect studio as its engine, stage
// and studio, the song context as its song, and the features around it (drums, drum
// recording and pad keys, previews, the housekeeping step, the sliders and meters, the
// effect rack and booster, the wave editor host, the tools, the visualiser host, the MP3
// and download forms, the song export and the imports and takes). The player needs the
// song tables and the started engine, so it and its parts are made at the engine's first
// AInit; the tool switch exists from the start.
//
// Each part is an adapter of its own (song_page_binding, window_surface_binding,
// window_desk_binding, drum_widgets_binding, player_routines_binding, export_binding,
// takes_binding, controls_binding, media_binding, rack_binding, tool_binding), made with
// what it uses; parts made after the playback side (the sample drag, the input routing)
// plug in through connections.
#pragma once

#include <functional>
#include <memory>

#include "app/core/connection.h"
#include "app/main/song_tables.h"
#include "app/main/tool_binding.h"
#include "app/playback/ports.h"
#include "app/playback/ports_real.h"
#include "app/playback/slider_plugs.h"
#include "app/ui/start/start_context.h"

namespace yx::playback {
class TickUpdate;
class SongPlayer;
class DrumsPort;
class Previews;
class DrumRecordingPort;
class DrumPads;
struct DrumPadNeeds;
class WaveEditor;
struct WaveEditorNeeds;
class ProgressWindow;
class MixerControls;
}  // namespace yx::playback

namespace yx::song {
class DialogLibrary;
}
namespace yx::song::ui {
class SongExport;
class VideoExportPort;
class SampleTakes;
class SampleDrag;
}  // namespace yx::song::ui
namespace yx::ui::commands {
class ObjectCommands;
class ReleaseCommands;
}  // namespace yx::ui::commands

namespace yx::app {

class ArrangerBinding;
class HostedDialogControl;
class InputBinding;
class MediaForms;
class PageBinding;
class RackBinding;
class SampleListBinding;

// The engine, output stage, effect studio and visualiser front the player drives; tests wrap
// the real engine and stage. Every one is required. The effect studio and
// the visualiser front are the controls themselves: their forms take them over and call them
// by dispatch id, so they are held as what they are.
struct PlaybackPorts {
    std::unique_ptr<playback::EnginePort> engine;
    std::unique_ptr<playback::EndstufePort> endstufe;
    std::unique_ptr<playback::EffectStudioControl> effectStudio;
    std::unique_ptr<playback::VisualiserFrontControl> visualiser;
};
using PortFactory = std::function<PlaybackPorts()>;

// The ProgID of the output stage the main window hosts.
inline constexpr const char* kEndstufeProgId = "YX_ENDSTUFELib.Yx_Endstufe";
// The ProgID of the effect studio the effect page and the Hyper player host.
inline constexpr const char* kDspkernProgId = "YX_DSPKERNLib.Yx_dspkern";

// The real engine, output stage, effect studio and visualiser front (made on the
// user-interface thread, after the windows layer).
PlaybackPorts realPorts();

// What the program made before the playback side, which the playback side uses.
struct PlaybackParts {
    ui::StartContext& k;
    SongTables& tables;
    PageBinding& pages;
    SampleListBinding& sampleList;
    song::DialogLibrary& dialogs;
    HostedDialogControl& dialogControl;
    playback::ProgressWindow& progress;
};

// The parts made at the engine's first AInit, built whole in one step: the player over the
// song context and the ports, and everything that plays, draws or saves with it. Only what
// runs once the engine has started reaches them, so each is always there.
class PlayingParts {
  public:
    virtual ~PlayingParts() = default;
    virtual playback::SongPlayer& songPlayer() = 0;
    // The one effect studio the player stops and the hosts share.
    virtual playback::EffectStudioControl& effectStudio() = 0;
    // The one visualiser front the player feeds and the visualiser host shows.
    virtual playback::VisualiserFrontControl& visualiser() = 0;
    // The one output stage the player drives (hosted on the form Yx_Boost).
    virtual playback::EndstufePort& outputStage() = 0;
    // The drums (pad rendering, drum machine, groove matrix).
    virtual playback::DrumsPort& drums() = 0;
    virtual playback::Previews& previews() = 0;
    virtual playback::DrumRecordingPort& drumRecording() = 0;
    // The timer's per-tick update.
    virtual playback::TickUpdate& tickUpdate() = 0;
    // The sliders, the mixer, the pan knobs and the meters.
    virtual playback::MixerControls& mixerControls() = 0;
    // The take that records with the song (the one its feature plugged in).
    virtual playback::VisualiserRecordingPort& songTake() = 0;
    // The effect rack, the booster, the wave editor host on the effect page and the effect
    // page's sample.
    virtual RackBinding& rack() = 0;
    // The arranger view the player's song port moves.
    virtual ArrangerBinding& arranger() = 0;
    // The song export and the imports and takes.
    virtual song::ui::SongExport& songExport() = 0;
    virtual song::ui::SampleTakes& sampleTakes() = 0;
    // The visualiser host, the MP3 forms and the download form.
    virtual MediaForms& media() = 0;
};

// The playback seam as the composition root holds it: the shared services, the parts made at
// the engine's first AInit and the tool switch.
class PlaybackBinding : public playback::PlaybackServices {
  public:
    // For the engine seam's AInit hook: makes the playing parts once (over the song context of
    // the tables) and hands the engine its loop table.
    virtual void afterAInit() = 0;
    // Whether the engine has started and the playing parts are made. Only the entries a user
    // reaches during the start-up, before the engine starts (a key or press on the splash,
    // the window's close), ask.
    virtual bool engineStarted() const = 0;
    // The parts made at the first AInit, for what runs once the engine has started; a use
    // before is a gap in the composition and ends the process naming it.
    virtual PlayingParts& playing() const = 0;
    // The tool and view switch (WerkzeugBefehl, the host forms and the tool modules); made
    // with the binding.
    virtual ToolHost& tools() = 0;
    // The sample the previews play when asked (the sample list's choice, the Hyper's sound);
    // 0 none.
    virtual void selectPreviewSample(int32_t sample) = 0;
    // The special edition's style (the style buttons): the start context's and the song's
    // edition take its base tempo and bar (core::SetSpeed), the player counts in the new bar
    // and the effect studio's empty bar follows (TaktBytes / 4). Other editions keep theirs.
    virtual void setStyle(int16_t style) = 0;

    // ---- parts made after the playback side plug in here ----
    // The arranger view, which the player's song port moves and the playing parts draw into.
    [[nodiscard]] core::Connection bindArranger(std::function<ArrangerBinding&()> arranger) {
        return arranger_.connect(std::move(arranger));
    }
    // The timer's step while a sample is dragged: the group button's object under it, 0 none.
    [[nodiscard]] core::Connection bindDragStep(std::function<int32_t()> step) {
        return dragStep_.connect(std::move(step));
    }
    // The sample drag: the export's stop clears its flags, a preview ends it (SampiAus).
    [[nodiscard]] core::Connection bindSampleDrag(std::function<song::ui::SampleDrag&()> drag) {
        return sampleDrag_.connect(std::move(drag));
    }
    // The main window's input routing: its object commands (the busy pointer of TriggerMaus)
    // and release commands (the robot voice's take opened on the effect page).
    [[nodiscard]] core::Connection bindInput(std::function<InputBinding&()> input) {
        return input_.connect(std::move(input));
    }
    // The take that records with the song, which the feature recording it plugs in: the
    // player starts and stops it with the song, and the mix commands end it with the mix.
    [[nodiscard]] core::Connection bindSongTake(std::function<playback::SongTakeRecorder&()> take) {
        return songTake_.connect(std::move(take));
    }
    // The pass of the key poll on a page that reads the keys itself (true when that page shows
    // and polled): the pad keys then play nothing.
    [[nodiscard]] core::Connection bindPageKeyPass(std::function<bool()> pass) {
        return pageKeyPass_.connect(std::move(pass));
    }
    // The making of the drum side (drums, drum recording, pad keys), which the drum pads plug
    // in: the playing parts make it when the engine starts, and the player, the pages and the
    // main loop's key poll reach it through its ports.
    [[nodiscard]] core::Connection bindDrumPads(
        std::function<std::unique_ptr<playback::DrumPads>(const playback::DrumPadNeeds&)> make) {
        return drumPads_.connect(std::move(make));
    }
    // The making of the wave editor host, which the wave editor plugs in: the effect rack's
    // binding makes it when the engine starts, and the effect page's editor buttons reach it.
    [[nodiscard]] core::Connection bindWaveEditor(
        std::function<std::unique_ptr<playback::WaveEditor>(const playback::WaveEditorNeeds&)> make) {
        return waveEditor_.connect(std::move(make));
    }
    // The AVI export's video step, which the feature holding the visualiser front plugs in.
    [[nodiscard]] core::Connection bindVideoExport(std::function<song::ui::VideoExportPort&()> video) {
        return videoExport_.connect(std::move(video));
    }
    // A slider a feature handles itself, from the start (its moves reach the handler once the
    // engine has started and the sliders are made).
    [[nodiscard]] core::Connection plugSlider(int32_t onr, playback::SliderPlugs::Moved moved) {
        return sliders_.plug(onr, std::move(moved));
    }
    const playback::SliderPlugs& pluggedSliders() const { return sliders_; }
    // Those commands, of the input routing plugged in.
    ui::commands::ObjectCommands& objectCommands() const;
    ui::commands::ReleaseCommands& releaseCommands() const;

  protected:
    core::Slot<ArrangerBinding&()> arranger_{"player: arranger"};
    core::Slot<int32_t()> dragStep_{"player: drag step"};
    core::Slot<song::ui::SampleDrag&()> sampleDrag_{"player: sample drag"};
    core::Slot<InputBinding&()> input_{"player: input"};
    core::Slot<playback::SongTakeRecorder&()> songTake_{"player: the take recorded with the song"};
    core::Slot<song::ui::VideoExportPort&()> videoExport_{"player: the AVI export's video step"};
    core::Slot<bool()> pageKeyPass_{"player: the key poll of a page that reads the keys"};
    core::Slot<std::unique_ptr<playback::DrumPads>(const playback::DrumPadNeeds&)> drumPads_{"player: the drum pads"};
    core::Slot<std::unique_ptr<playback::WaveEditor>(const playback::WaveEditorNeeds&)> waveEditor_{
        "player: the wave editor"};
    playback::SliderPlugs sliders_;
};

// The seam for k.playbackServices (the parts must outlive it). ports is called once, at the
// first AInit.
std::unique_ptr<PlaybackBinding> playbackBinding(const PlaybackParts& parts, PortFactory ports = realPorts);

}  // namespace yx::app
