// A recording twin of the visualiser page's host as the rest of the program reaches it, for a
// composition without the page's feature: every call lands in the call log.
#pragma once

#include <string>

#include "app/core/testing/recording_seam.h"
#include "app/playback/ports.h"

namespace yx::playback {

class RecordingVisualiserHostCalls : public VisualiserHostCalls, public core::testing::RecordingSeam {
  public:
    RecordingVisualiserHostCalls() : RecordingSeam("visualiser host calls") {}
    void AnimatorAufnahmeStart() override { invocation("AnimatorAufnahmeStart"); }
    void AnimatorAufnahmeStop() override { invocation("AnimatorAufnahmeStop"); }
    void AnimatorBefehl(int32_t onr) override { invocation("AnimatorBefehl", std::to_string(onr)); }
    void AnimatorZustandAbfragen() override { invocation("AnimatorZustandAbfragen"); }
    void chooseRecordNames() override { invocation("chooseRecordNames"); }
    bool recording() const override { return false; }
    void clearRecording() override { invocation("clearRecording"); }
    bool pollRuns() const override { return false; }
};

}  // namespace yx::playback
