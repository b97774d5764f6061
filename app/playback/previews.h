// Listening outside song playback: the sample list's selection (a groove through the drum
// machine), any sample file by name, the time-stretch page's sample, the click sounds and
// spoken words. Library samples and files play on engine track 0 through the output feed;
// clicks and spoken words on direct voices 7 and 6 from the engine's temp names 21 and 22,
// never a pad's. User-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/playback/ports.h"
#include "app/song/song_model.h"

namespace yx::playback {

class DrumMachinePort;
class SongPlayer;
struct PlaybackState;

inline constexpr int32_t kPreviewLimit = 176223600;  // 999 seconds of output bytes

struct PreviewNeighbours {
    song::SongContext& song;
    EnginePort& engine;
    EndstufePort& endstufe;
    SurfacePort& ui;
    DeskPort& desk;
    EffectRackPort& effectRack;
};

// What the sample list and the sample edit view choose.
struct PreviewSelection {
    int32_t sample = 0;
    int32_t startTrim = 0, endTrim = 0;  // ticks
};

// Neighbours whose subsystems are elsewhere; Previews refuses an empty member by name.
struct PreviewHooks {
    std::function<PreviewSelection()> selection;
    std::function<void()> stopScrollRepeat, endSampleDrag, cancelEditView;
    std::function<void()> loadStretchSample;  // LadeEffekt of the time-stretch sample
};

class Previews {
  public:
    Previews(DrumMachinePort& drums, SongPlayer& player, PlaybackState& state, PreviewNeighbours n, PreviewHooks hooks);
    ~Previews();

    void SampleVorhoeren();
    void PlayWaveSample(const std::string& pfad);
    void StretchPlay(std::string_view mode);
    void MausWavePlay(int32_t MausNum);
    int32_t SprecherWavePlay(const std::string& WaveFile, int32_t StartPos);
    void SprecherWaveStop();
    bool SprecherWaveCheck();

    // The time-stretch page's tempos, its loop request and the preview's flags.
    bool stretchLoopRequest = false;
    bool stretchLoaded = false, stretchPlaying = false;

  private:
    void stopEngine();
    void prepareTrackZero();
    void log(std::string_view line) { n_.ui.log(line); }

    DrumMachinePort& drums_;
    SongPlayer& player_;
    PlaybackState& state_;
    PreviewNeighbours n_;
    PreviewHooks hooks_;
    std::string spokenFile_;
    std::string listenCopy_;  // the disk listen's copy in the library's wave form, if one
};

// The file part of a spoken-word name up to its first ".": no drive, folder or "..".
std::string spokenWordStem(std::string_view waveFile);

}  // namespace yx::playback
