// The drum recording of the main window. Pad hits during a recording on the pad track are
// quantised to the nearest sixteenth of the song position and collected in DrumAufnahme; the
// recording's end merges them bar by bar into the groove matrix. Also the growing recording
// bar, the pad under a dragged sample, and what the pad keys (polled once per main-loop
// pass, made by the drum pads) are made with. User-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/playback/drum_matrix.h"
#include "app/playback/ports.h"
#include "app/song/song_model.h"

namespace yx::playback {

class Drums;
class SongPlayer;

inline constexpr int kRecordedBars = 1001;
// The drum recording's pad track.
inline constexpr int16_t kPadTrack = 16;

struct RecordingNeighbours {
    song::SongContext& song;
    EnginePort& engine;
    SongPort& songPage;
    SurfacePort& ui;
    DeskPort& desk;
    DrumWidgetPort& widgets;
};

class DrumRecording {
  public:
    DrumRecording(Drums& drums, SongPlayer& player, RecordingNeighbours n);

    // 0 clears the recording, 17 merges it into the groove matrix, 1..16 records a hit of
    // that pad; nothing unless a recording runs.
    void DrumRec(int32_t info);
    // The recording bar of track `track` drawn up to x offset `position`.
    void RecZeichne(int32_t position, int32_t track);
    // The pad whose button holds (x, y) (above the sample list), else 99.
    void DropPadSuchen(int32_t x, int32_t y);
    int32_t dropPad() const { return dropPad_; }
    // The pad under a dragged sample (1..16; anything else: none) lights and its name field
    // shows the dragged sample's name; leaving it restores the pad's own name and look.
    void showDropPad(int32_t pad, std::string_view draggedName);

    const StepRow& DrumAufnahme(int bar) const { return rows_[size_t(bar)]; }

  private:
    void merge();
    void log(std::string_view line) { n_.ui.log(line); }

    Drums& drums_;
    SongPlayer& player_;
    RecordingNeighbours n_;
    std::vector<StepRow> rows_;
    int32_t drawnX_ = 0;
    int32_t dropPad_ = 99;
    int32_t litDropPad_ = 0;
};

// What the pad keys (polled once per main-loop pass) are made with once the engine has
// started: the drums they play, the recording their hits go to, and when they play nothing.
// Each condition is required: the pad keys refuse an empty one by name.
struct PadKeyConditions {
    std::function<int32_t()> passes;        // main-loop passes since start-up (up to 100)
    std::function<bool()> scratchActive;    // the scratch tool is on
    std::function<bool()> robotActive;      // the robot voice tool is on
    // A page that reads the keys itself had this pass (its own poll ran): true when it took it.
    std::function<bool()> pageKeyPass;
};

struct PadKeyParts {
    Drums& drums;
    DrumRecording& recording;
    RecordingNeighbours neighbours;
    PadKeyConditions conditions;
};

// The pad keys' poll as the main loop reaches it.
class PadKeyPoll {
  public:
    virtual ~PadKeyPoll() = default;
    // TastenAbfrage: at most one key change per call.
    virtual void TastenAbfrage() = 0;
};

}  // namespace yx::playback
