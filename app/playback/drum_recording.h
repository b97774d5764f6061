// The drum recording and the pad keys of the main window. Pad hits during a recording on the
// pad track are quantised to the nearest sixteenth of the song position and collected in
// DrumAufnahme; the recording's end merges them bar by bar into the groove matrix. The pad
// keys (the computer keyboard's digits and E D C R F V) are polled once per main-loop pass.
// Also the growing recording bar and the pad under a dragged sample. User-interface thread.
#pragma once

#include <array>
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

// The pad-key indexes: "0".."9" (0..9), E D C R F V (10..15), none (16), and the keypad's
// / * - + (17..20).
inline constexpr int kFirstOperatorKey = 17;
inline constexpr int kPadKeyCount = 21;
// The pad of a pad-key index: "0" -> 16, "1".."9" -> 7..15, E D C R F V -> 1..6, and the
// keypad's / * - + -> 1..4, so the keypad alone reaches pads 1 to 4 and 7 to 16.
int padOfKey(int index);

class PadKeys {
  public:
    // Each is required: the constructor refuses an empty one by name.
    struct Conditions {
        std::function<int32_t()> passes;        // main-loop passes since start-up (up to 100)
        std::function<bool()> scratchActive;    // the scratch tool is on
        std::function<bool()> robotActive;      // the robot voice tool is on
        // A page that reads the keys itself had this pass (its own poll ran): true when it took it.
        std::function<bool()> pageKeyPass;
    };
    PadKeys(Drums& drums, DrumRecording& recording, RecordingNeighbours n, Conditions c);

    // TastenAbfrage: at most one key change per call.
    void TastenAbfrage();
    bool held(int index) const { return held_[size_t(index)]; }

  private:
    void showName(int pad);

    Drums& drums_;
    DrumRecording& recording_;
    RecordingNeighbours n_;
    Conditions c_;
    std::array<bool, kPadKeyCount> held_{};
};

}  // namespace yx::playback
