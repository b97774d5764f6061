// The drums of the main window: the pad rendering (each pad's sample converted by the
// engine into its play file and, with the pad's effect switch on, run through the pad
// effect chain), the drum machine's start, preload and stop, the groove matrix that the
// engine's drum machine plays (rebuilt from the drum track, edited bar by bar on the matrix
// page) and the pad page's display. User-interface thread only; the engine reads the
// matrix and the loop table from its own threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/core/element_ids.h"
#include "app/playback/drum_matrix.h"
#include "app/playback/pad_effects.h"
#include "app/playback/parameter_store.h"
#include "app/playback/playback_services.h"
#include "app/playback/ports.h"
#include "app/song/song_model.h"

namespace yx::playback {

class SongPlayer;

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

// AGetString with a 220-byte buffer, cut at the first zero character.
std::string engineTempName(EnginePort& engine, int32_t which);
// Reads every name and checks them distinct from each other and from the engine's own; a
// clash is logged and disables the clashing preview, never a pad.
EngineTempNames readEngineTempNames(EnginePort& engine, const std::function<void(std::string_view)>& log);

// The mixer's drum slider (object 845) for a drum volume: the reverse of its mapping.
int32_t drumBusSlider(int32_t drumVolume);

struct DrumNeighbours {
    EnginePort& engine;
    PadEffectsPort& padEffects;
    SurfacePort& ui;
    SongPort& songPage;
    DrumWidgetPort& widgets;
};

// Element numbers of the drum pages.
namespace drum_elements {
inline constexpr int32_t kFirstPadButton = core::elementNumber(core::Element::PadFirst) - 1;  // 384 + pad
inline constexpr int32_t kFirstReverseLed =
    core::elementNumber(core::Element::PadReverseFirst) - 1;  // 572 + pad
inline constexpr int32_t kFirstPitchSlider =
    core::elementNumber(core::Element::PadPitchSliderFirst) - 1;  // 556 + pad: sliders 557..572
inline constexpr int32_t kFirstVolumeSlider =
    core::elementNumber(core::Element::PadVolumeFirst) - 1;  // 492 + pad
inline constexpr int32_t kFirstPanKnob = 48;                 // Yxpc(48 + pad)
}  // namespace drum_elements

// What the drums ask of parts made around them; Drums refuses an empty member by name.
struct DrumHooks {
    // Language texts by key (empty when unknown).
    std::function<std::string(std::string_view key)> languageText;
    // A pad hit on the matrix page is recorded by the drum recording.
    std::function<void(int pad)> onPadHit;
    // The recording's end merges the recorded pad hits (DrumRec(17)).
    std::function<void()> onRecordingEnd;
};

class Drums : public DrumPort {
  public:
    // player: the song player whose start bar, loop range, loop table and stop the drums use;
    // it plays the drums, so it is made after them and reached at each use.
    Drums(song::SongContext& song, ParameterStores& stores, PlaybackState& state, DrumNeighbours n,
          DrumHooks hooks, std::function<SongPlayer&()> player);
    // After AInit: the engine's temp names.
    void readTempNames();
    const EngineTempNames& tempNames() const { return names_; }

    // Where the chain's constants ("pattern.dat") and the metronome ("metro.zul") are.
    std::string SystemOrdner = "C:\\WINDOWS\\SYSTEM\\";
    std::string programFolder = "c:\\Yaxo\\Yaxo\\";
    // ---- pad rendering ----
    void CalcDrum(int item);
    // Renders every pad whose sound changed or was not rendered yet.
    void renderStale();
    void AllDrumSet();
    void DrumNeuberechnung();
    void DrumNeuberechnung2();
    void LadeMetro();
    bool padEffectsOff() const { return fxDisabled_; }
    bool metronomeReady() const { return metroDone_; }

    // ---- drum machine ----
    void DrumPlay(std::string_view mode);
    void DrumPlay() override { DrumPlay("normal"); }
    void DrumPreload() override;
    void DrumStop() override;
    void DrumRec() override;
    void SetDrumRegler();

    // ---- groove matrix and pad page ----
    void ReadDrumSpur();
    void GetTaktLeds(int32_t t, int imode);
    void SetTaktLeds(int32_t t);
    void PlayMatrix();
    bool DrumDoppelTest(int32_t SampleNummer);
    void DLedAktivieren(std::string_view stem, int32_t onum);
    void ZeigeDrums();
    bool DrumTextKlick(int32_t Button, int32_t Shift, int32_t X, int32_t Y);
    void sortingDrum();

    DrumMatrix& matrix() { return matrix_; }
    const StepRow& workingRow() const { return working_; }

    // State of the main window's drum side.
    int AktuellesPad = 1;
    bool running() const { return running_; }
    bool previewing() const { return preview_; }
    bool loopRequest() const { return loopRequest_; }
    // The step LED the play cursor lit on the matrix page (-1: none).
    int32_t LitStep = -1;
    // A merge of mixes runs: the tracks are not redrawn per edit, "full" is logged once.
    bool mergeRunning = false;
    // While set, the sample list is rebuilt once when it is cleared, not after every new groove.
    void holdListRebuild(bool hold);

  private:
    bool effectsOn(int pad) const;
    void passSettings();
    void closePadVoices();
    void handOver();
    int32_t rotTakt() const;
    int32_t loopLinks() const;
    int32_t drumTrack() const { return song_.ed().DrumSpur; }
    int32_t placementOfBar(int32_t t) const;
    void grooveRangeFull(int32_t t, int16_t groove, int imode);
    std::string grooveName() const;
    void log(std::string_view line) { n_.ui.log(line); }

    song::SongContext& song_;
    ParameterStores& stores_;
    PlaybackState& state_;
    DrumNeighbours n_;
    DrumHooks hooks_;
    std::function<SongPlayer&()> player_;
    DrumMatrix matrix_;
    StepRow working_{};
    EngineTempNames names_;
    bool running_ = false, preview_ = false, loopRequest_ = false;
    bool fxInitDone_ = false, fxDisabled_ = false;
    bool metroDone_ = false;
    bool fullLoggedInMerge_ = false;
    bool holdListRebuild_ = false, listRebuildPending_ = false;
};

}  // namespace yx::playback
