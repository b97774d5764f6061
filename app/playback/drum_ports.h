// The drum side as the rest of the program reaches it: the drum machine the player, its
// previews and its tick start and stop, the pads and groove matrix the pages and commands
// show and edit, the recording of pad hits, and what the drum side is made with once the
// engine has started. The drum pads make and own what stands behind these ports; the player
// makes them through one factory the drum pads plug. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/playback/drum_matrix.h"
#include "app/playback/parameter_store.h"
#include "app/playback/playback_services.h"
#include "app/playback/ports.h"
#include "app/song/song_model.h"

namespace yx::playback {

class SongPlayer;

// The track whose recording records pad hits.
inline constexpr int16_t kPadTrack = 16;

// The engine temp names the host uses. The metronome and the pad files are shared with the
// engine by design; 0, 1, 19, 20 and 25 are the engine's alone.
struct EngineTempNames {
    static constexpr int32_t kMetronome = 2, kClickPreview = 21, kSpokenPreview = 22;
    static constexpr int32_t padIndex(int pad) { return pad + 2; }
    static constexpr std::array<int32_t, 5> kEngineOwn{0, 1, 19, 20, 25};

    std::string metronome;
    std::array<std::string, 17> pads;  // 1..16
    std::string clickPreview, spokenPreview;  // empty when disabled by a clash
};

// The drum machine as the player, the previews and the tick reach it.
class DrumMachinePort : public DrumPort {
  public:
    using DrumPort::DrumPlay;
    // Starts the drum machine: "normal" plays the matrix, "doppel" previews one row.
    virtual void DrumPlay(std::string_view mode) = 0;
    virtual bool running() const = 0;
    // A pad or row preview plays.
    virtual bool previewing() const = 0;
    virtual void LadeMetro() = 0;
    virtual bool metronomeReady() const = 0;
    // Renders every pad whose sound changed or was not rendered yet, while nothing plays.
    virtual void AllDrumSet() = 0;
    // The step LED the play cursor lit on the matrix page (-1: none).
    virtual int32_t litStep() const = 0;
    virtual void setLitStep(int32_t step) = 0;
    virtual DrumMatrix& matrix() = 0;
    virtual const EngineTempNames& tempNames() const = 0;
    // The program folder the metronome and the preview sounds are read from.
    virtual const std::string& programFolder() const = 0;
};

// The pads and the groove matrix as the pages, their commands and the mix commands reach them.
class DrumPagePort {
  public:
    virtual ~DrumPagePort() = default;
    virtual void ZeigeDrums() = 0;
    virtual void SetDrumRegler() = 0;
    // Renders every pad whose sound changed or was not rendered yet.
    virtual void renderStale() = 0;
    virtual void ReadDrumSpur() = 0;
    virtual void SetTaktLeds(int32_t bar) = 0;
    virtual void GetTaktLeds(int32_t bar, int mode) = 0;
    virtual void PlayMatrix() = 0;
    virtual bool DrumDoppelTest(int32_t SampleNummer) = 0;
    virtual bool DrumTextKlick(int32_t Button, int32_t Shift, int32_t X, int32_t Y) = 0;
    virtual void CalcDrum(int pad) = 0;
    virtual void DrumNeuberechnung() = 0;
    virtual void DrumNeuberechnung2() = 0;
    // AktuellesPad: the pad the pad page edits (1..16).
    virtual int currentPad() const = 0;
    virtual void setCurrentPad(int pad) = 0;
    // The pad effect chain could not be used: pads render without effects.
    virtual bool padEffectsOff() const = 0;
};

// The drums as the program holds them: both sides, and their start once the engine runs.
class DrumsPort : public DrumMachinePort, public DrumPagePort {
  public:
    // After AInit: the engine's temp names.
    virtual void readTempNames() = 0;
    // Where the chain's constants ("pattern.dat") and the metronome ("metro.zul") are; an
    // empty system folder keeps the one the drums were made with.
    virtual void setFolders(const std::string& systemFolder, const std::string& programFolder) = 0;
};

// The recording of pad hits during a recording on the pad track, and the pad under a
// dragged sample.
class DrumRecordingPort {
  public:
    virtual ~DrumRecordingPort() = default;
    // 0 clears the recording, 17 merges it into the groove matrix, 1..16 records a hit of
    // that pad; nothing unless a recording runs.
    virtual void DrumRec(int32_t info) = 0;
    // The recording bar of track `track` drawn up to x offset `position`.
    virtual void RecZeichne(int32_t position, int32_t track) = 0;
    // The pad under a dragged sample (1..16; anything else: none) lights and its name field
    // shows the dragged sample's name; leaving it restores the pad's own name and look.
    virtual void showDropPad(int32_t pad, std::string_view draggedName) = 0;
    // The pad whose button holds (x, y) (above the sample list), else 99.
    virtual void DropPadSuchen(int32_t x, int32_t y) = 0;
    virtual int32_t dropPad() const = 0;
    // The hits of one recorded bar, a step mask per pad.
    virtual const StepRow& DrumAufnahme(int bar) const = 0;
};

// The pad keys' poll as the main loop reaches it.
class PadKeyPoll {
  public:
    virtual ~PadKeyPoll() = default;
    // TastenAbfrage: at most one key change per call.
    virtual void TastenAbfrage() = 0;
};

// When the pad keys play nothing. Each condition is required: the pad keys refuse an empty
// one by name.
struct PadKeyConditions {
    std::function<int32_t()> passes;        // main-loop passes since start-up (up to 100)
    std::function<bool()> scratchActive;    // the scratch tool is on
    std::function<bool()> robotActive;      // the robot voice tool is on
    // A page that reads the keys itself had this pass (its own poll ran): true when it took it.
    std::function<bool()> pageKeyPass;
};

// What the drum side is made with once the engine has started.
struct DrumPadNeeds {
    song::SongContext& song;
    ParameterStores& stores;
    PlaybackState& state;
    EnginePort& engine;
    SurfacePort& ui;
    SongPort& songPage;
    DeskPort& desk;
    DrumWidgetPort& widgets;
    // Language texts by key (empty when unknown).
    std::function<std::string(std::string_view key)> languageText;
    // The song player, made after the drums it plays and reached at each use.
    std::function<SongPlayer&()> player;
    PadKeyConditions padKeys;
};

// The drum side made for one run of the engine.
class DrumPads {
  public:
    virtual ~DrumPads() = default;
    virtual DrumsPort& drums() = 0;
    virtual DrumRecordingPort& recording() = 0;
    virtual PadKeyPoll& padKeys() = 0;
};

using MakeDrumPads = std::function<std::unique_ptr<DrumPads>(const DrumPadNeeds&)>;

}  // namespace yx::playback
