// The pad keys of the main window: the computer keyboard's digits, E D C R F V and the
// keypad's / * - + play the drum pads, polled once per main-loop pass. A hit during a drum
// recording is recorded; the pad's button and name field show the press on the pad and
// matrix pages. User-interface thread.
#pragma once

#include <array>

#include "app/drum_pads/drum_recording.h"
#include "app/drum_pads/drums.h"

namespace yx::drum_pads {

// The pad-key indexes: "0".."9" (0..9), E D C R F V (10..15), none (16), and the keypad's
// / * - + (17..20).
inline constexpr int kFirstOperatorKey = 17;
inline constexpr int kPadKeyCount = 21;
// The pad of a pad-key index: "0" -> 16, "1".."9" -> 7..15, E D C R F V -> 1..6, and the
// keypad's / * - + -> 1..4, so the keypad alone reaches pads 1 to 4 and 7 to 16.
int padOfKey(int index);

class PadKeys : public playback::PadKeyPoll {
  public:
    using Conditions = playback::PadKeyConditions;
    // Refuses an empty condition by name.
    PadKeys(Drums& drums, DrumRecording& recording, RecordingNeighbours n, Conditions c);

    void TastenAbfrage() override;
    bool held(int index) const { return held_[size_t(index)]; }

  private:
    void showName(int pad);

    Drums& drums_;
    DrumRecording& recording_;
    RecordingNeighbours n_;
    Conditions c_;
    std::array<bool, kPadKeyCount> held_{};
};

}  // namespace yx::drum_pads
