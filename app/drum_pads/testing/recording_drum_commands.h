// A recording twin of the port the pad and matrix commands ask: every operation a test does
// not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/core/testing/recording_seam.h"
#include "app/drum_pads/drum_pad_commands.h"

namespace yx::drum_pads {

class RecordingDrumCommandPort : public DrumCommandPort, public core::testing::RecordingSeam {
  public:
    RecordingDrumCommandPort() : RecordingSeam("drum commands") {}
    void CalcDrum(int32_t pad) override { invocation("CalcDrum", std::to_string(pad)); }
    void DrumPlay(std::string_view modus) override { invocation("DrumPlay", modus); }
    void DrumStop() override { invocation("DrumStop"); }
    void DrumNeuberechnung() override { invocation("DrumNeuberechnung"); }
    void SetTaktLeds(int32_t bar) override { invocation("SetTaktLeds", std::to_string(bar)); }
    void clearMatrixBar(int32_t bar) override { invocation("DrumMatrixLeeren", std::to_string(bar)); }
    bool drumMachineRuns() override { return false; }
    void setLastPad(int32_t pad) override { invocation("LetztesPad", std::to_string(pad)); }
    void SetMixParameter(const std::string& key, const std::string& value) override {
        invocation("SetMixParameter", key + "," + value);
    }
};

}  // namespace yx::drum_pads
