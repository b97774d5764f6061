// A recording twin of the take that records with the song, for a composition without the
// feature that records it: every call lands in the call log.
#pragma once

#include "app/core/testing/recording_seam.h"
#include "app/playback/ports.h"

namespace yx::playback {

class RecordingSongTake : public SongTakeRecorder, public core::testing::RecordingSeam {
  public:
    RecordingSongTake() : RecordingSeam("song take") {}
    void AnimatorAufnahmeStart() override { invocation("AnimatorAufnahmeStart"); }
    void AnimatorAufnahmeStop() override { invocation("AnimatorAufnahmeStop"); }
    void chooseRecordNames() override { invocation("chooseRecordNames"); }
};

}  // namespace yx::playback
