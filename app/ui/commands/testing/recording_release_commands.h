// Recording twins of the ports in release_commands.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/commands/release_commands.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::commands {

// The drag answers no sample and no drag picture, the menu type answers 1, and each action is
// recorded.
class RecordingReleasePort : public ReleasePort, public core::testing::RecordingSeam {
  public:
    RecordingReleasePort() : RecordingSeam("release") {}
    // 0 is the port's "none" for the dragged sample; setDraggedSample records under the entry name
    // ZiehSample but stores nothing, so this still answers 0 afterwards.
    int32_t ZiehSample() override { return 0; }
    void setDraggedSample(int32_t sample) override { invocation("ZiehSample", std::to_string(sample)); }
    bool SampiAktiv() override { return false; }
    // A zero rectangle: left, top, width and height are all 0.
    Rect sampiRect() override { return {}; }
    // Recorded as ZiehEnde; setDroppedOutside is recorded as AussenAbwurf.
    void endDrag() override { invocation("ZiehEnde"); }
    void setDroppedOutside() override { invocation("AussenAbwurf"); }
    std::string MixName() override { return {}; }
    // The only path getter with a nonempty answer; it ends in a backslash, so a name appended to
    // it forms a full path, while SpielerTemp answers empty.
    std::string ProgrammPfad() override { return "c:\\Yaxo\\Yaxo\\"; }
    std::string SpielerTemp() override { return {}; }
    // Recorded as WerkzeugSample with the sample number.
    void setToolSample(int32_t sample) override { invocation("WerkzeugSample", std::to_string(sample)); }
    void LadeEffekt(int32_t sample) override { invocation("LadeEffekt", std::to_string(sample)); }
    // All five arguments joined with commas, the two numbers last.
    void InitScratch(const std::string& work, const std::string& a, const std::string& b, int32_t from, int32_t to) override {
        invocation("InitScratch", work + "," + a + "," + b + "," + std::to_string(from) + "," + std::to_string(to));
    }
    void SetSample(const std::string& name) override { invocation("SetSample", name); }
    void SetVimsaSample(const std::string& name) override { invocation("SetVimsaSample", name); }
    // Recorded as StretchSample with "sample,name"; setEffectSample and markNewEffectSample record
    // as EffektSample and NeuesSample.
    void setStretchSample(int32_t sample, const std::string& name) override {
        invocation("StretchSample", std::to_string(sample) + "," + name);
    }
    void Wav2Bpm(int32_t sample) override { invocation("Wav2Bpm", std::to_string(sample)); }
    void setEffectSample(int32_t sample) override { invocation("EffektSample", std::to_string(sample)); }
    void markNewEffectSample() override { invocation("NeuesSample"); }
    void SampleKontextMenue(int32_t x, int32_t y) override {
        invocation("SampleKontextMenue", std::to_string(x) + "," + std::to_string(y));
    }
    // Answers 1, the disk menu, so presetstart takes the disk menu's items.
    int32_t MenueArt() override { return 1; }
    void MixOeffnen() override { invocation("MixOeffnen"); }
    void MixSpeichernUnter() override { invocation("MixSpeichernUnter"); }
    void WaveImport(int32_t mode) override { invocation("WaveImport", std::to_string(mode)); }
    void WaveExportStarten() override { invocation("WaveExportStarten"); }
    // Records title and filter, then answers false and leaves file untouched, as for a dialog
    // closed without a choice.
    bool StartLoadDialog(const std::string& title, const std::string& filter, std::string& file) override {
        invocation("StartLoadDialog", title + "," + filter);
        return false;
    }
};

}  // namespace yx::ui::commands
