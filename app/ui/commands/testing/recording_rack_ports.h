// Recording twins of the ports in rack_ports.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/commands/rack_ports.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::commands {

// The setting, tempo and mode getters answer empty, 0 or false, and their setters only record, so
// a getter never reflects an earlier set.
class RecordingRackPort : public RackPort, public core::testing::RecordingSeam {
  public:
    RecordingRackPort() : RecordingSeam("rack") {}
    void EffektEinstellen(int32_t onr) override { invocation("EffektEinstellen", std::to_string(onr)); }
    // The element number arrives as a string and is recorded unchanged.
    void BoostEinstellen(const std::string& onr) override { invocation("BoostEinstellen", onr); }
    void EffektPlay(std::string_view modus) override { invocation("EffektPlay", modus); }
    void StretchPlay(std::string_view modus) override { invocation("StretchPlay", modus); }
    void clearEffectWave() override { invocation("EffektWaveLeeren"); }
    void DrumNeuberechnung2() override { invocation("DrumNeuberechnung2"); }
    // Key and value are joined with a comma: key "Tempo" and value "120" give "Tempo,120";
    // SetEinstellung records the same way.
    void SetMixParameter(const std::string& key, const std::string& value) override {
        invocation("SetMixParameter", key + "," + value);
    }
    void SetEinstellung(const std::string& key, const std::string& value) override {
        invocation("SetEinstellung", key + "," + value);
    }
    // Empty for every key, including one just passed to SetEinstellung.
    std::string GetEinstellung(const std::string& key) override { return {}; }
    void ClearTasten() override { invocation("ClearTasten"); }
    void showStretchDialog() override { invocation("TimeStretchFenster"); }
    int32_t SourceBPM() override { return 0; }
    int32_t ZielBPM() override { return 0; }
    // Stays false after setStretchBatch(true), which only records "Stapel" with "1".
    bool stretchBatch() override { return false; }
    void setStretchBatch(bool on) override { invocation("Stapel", on ? "1" : "0"); }
    void queueSelectedForConversion() override { invocation("KonvertListe"); }
    void startBatchConversion() override { invocation("StapelStart"); }
    bool vocoderOn() override { return false; }
    bool robotOn() override { return false; }
    bool archiveOn() override { return false; }
    bool archiveByButton() override { return false; }
    // Recorded as ArchivModus with the mode number.
    void setArchiveMode(int32_t mode) override { invocation("ArchivModus", std::to_string(mode)); }
    // Always 0, even after setStyleNumber.
    int32_t StilNummer() override { return 0; }
    void setStyleNumber(int32_t style) override { invocation("StilNummer", std::to_string(style)); }
    void SetSpeed() override { invocation("SetSpeed"); }
    void MixLaden(const std::string& file) override { invocation("MixLaden", file); }
};

}  // namespace yx::ui::commands
