// The drum recording of the main window. Pad hits during a recording on the pad track are
// quantised to the nearest sixteenth of the song position and collected in DrumAufnahme; the
// recording's end merges them bar by bar into the groove matrix. Also the growing recording
// bar and the pad under a dragged sample. User-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/playback/drum_ports.h"
#include "app/song/song_model.h"

namespace yx::drum_pads {

class Drums;

inline constexpr int kRecordedBars = 1001;
using playback::kPadTrack;

struct RecordingNeighbours {
    song::SongContext& song;
    playback::EnginePort& engine;
    playback::SongPort& songPage;
    playback::SurfacePort& ui;
    playback::DeskPort& desk;
    playback::DrumWidgetPort& widgets;
};

class DrumRecording final : public playback::DrumRecordingPort {
  public:
    // player: the song player whose transport the hits are placed by, reached at each use.
    DrumRecording(Drums& drums, std::function<playback::SongPlayer&()> player, RecordingNeighbours n);

    void DrumRec(int32_t info) override;
    void RecZeichne(int32_t position, int32_t track) override;
    void DropPadSuchen(int32_t x, int32_t y) override;
    int32_t dropPad() const override { return dropPad_; }
    void showDropPad(int32_t pad, std::string_view draggedName) override;

    const playback::StepRow& DrumAufnahme(int bar) const override { return rows_[size_t(bar)]; }

  private:
    void merge();
    void log(std::string_view line) { n_.ui.log(line); }

    Drums& drums_;
    std::function<playback::SongPlayer&()> player_;
    RecordingNeighbours n_;
    std::vector<playback::StepRow> rows_;
    int32_t drawnX_ = 0;
    int32_t dropPad_ = 99;
    int32_t litDropPad_ = 0;
};

}  // namespace yx::drum_pads
