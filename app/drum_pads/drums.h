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
#include "app/drum_pads/pad_effects.h"
#include "app/playback/drum_ports.h"

namespace yx::drum_pads {

using playback::DrumMatrix;
using playback::EngineTempNames;
using playback::StepRow;

// AGetString with a 220-byte buffer, cut at the first zero character.
std::string engineTempName(playback::EnginePort& engine, int32_t which);
// Reads every name and checks them distinct from each other and from the engine's own; a
// clash is logged and disables the clashing preview, never a pad.
EngineTempNames readEngineTempNames(playback::EnginePort& engine, const std::function<void(std::string_view)>& log);

struct DrumNeighbours {
    playback::EnginePort& engine;
    PadEffectsPort& padEffects;
    playback::SurfacePort& ui;
    playback::SongPort& songPage;
    playback::DrumWidgetPort& widgets;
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

class Drums final : public playback::DrumsPort {
  public:
    // player: the song player whose start bar, loop range, loop table and stop the drums use;
    // it plays the drums, so it is made after them and reached at each use.
    Drums(song::SongContext& song, playback::ParameterStores& stores, playback::PlaybackState& state,
          DrumNeighbours n, DrumHooks hooks, std::function<playback::SongPlayer&()> player);
    // After AInit: the engine's temp names.
    void readTempNames() override;
    const EngineTempNames& tempNames() const override { return names_; }

    // Where the chain's constants ("pattern.dat") and the metronome ("metro.zul") are.
    std::string SystemOrdner = "C:\\WINDOWS\\SYSTEM\\";
    void setFolders(const std::string& systemFolder, const std::string& programFolder) override {
        if (!systemFolder.empty()) SystemOrdner = systemFolder;  // a start without one keeps the default
        programFolder_ = programFolder;
    }
    const std::string& programFolder() const override { return programFolder_; }
    // ---- pad rendering ----
    void CalcDrum(int item) override;
    // Renders every pad whose sound changed or was not rendered yet.
    void renderStale() override;
    void AllDrumSet() override;
    void DrumNeuberechnung() override;
    void DrumNeuberechnung2() override;
    void LadeMetro() override;
    bool padEffectsOff() const override { return fxDisabled_; }
    bool metronomeReady() const override { return metroDone_; }

    // ---- drum machine ----
    void DrumPlay(std::string_view mode) override;
    void DrumPlay() override { DrumPlay("normal"); }
    void DrumPreload() override;
    void DrumStop() override;
    void DrumRec() override;
    void SetDrumRegler() override;

    // ---- groove matrix and pad page ----
    void ReadDrumSpur() override;
    void GetTaktLeds(int32_t t, int imode) override;
    void SetTaktLeds(int32_t t) override;
    void PlayMatrix() override;
    bool DrumDoppelTest(int32_t SampleNummer) override;
    void DLedAktivieren(std::string_view stem, int32_t onum);
    void ZeigeDrums() override;
    bool DrumTextKlick(int32_t Button, int32_t Shift, int32_t X, int32_t Y) override;
    void sortingDrum();

    DrumMatrix& matrix() override { return matrix_; }
    const StepRow& workingRow() const { return working_; }

    // State of the main window's drum side.
    int AktuellesPad = 1;
    int currentPad() const override { return AktuellesPad; }
    void setCurrentPad(int pad) override { AktuellesPad = pad; }
    bool running() const override { return running_; }
    bool previewing() const override { return preview_; }
    bool loopRequest() const { return loopRequest_; }
    // The step LED the play cursor lit on the matrix page (-1: none).
    int32_t LitStep = -1;
    int32_t litStep() const override { return LitStep; }
    void setLitStep(int32_t step) override { LitStep = step; }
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
    playback::ParameterStores& stores_;
    playback::PlaybackState& state_;
    DrumNeighbours n_;
    DrumHooks hooks_;
    std::function<playback::SongPlayer&()> player_;
    std::string programFolder_ = "c:\\Yaxo\\Yaxo\\";
    DrumMatrix matrix_;
    StepRow working_{};
    EngineTempNames names_;
    bool running_ = false, preview_ = false, loopRequest_ = false;
    bool fxInitDone_ = false, fxDisabled_ = false;
    bool metroDone_ = false;
    bool fullLoggedInMerge_ = false;
    bool holdListRebuild_ = false, listRebuildPending_ = false;
};

}  // namespace yx::drum_pads
