// Recording twins of the ports in key_routing.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/input/key_routing.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::input {

// Test double for the key routing's port. The queries (logOn, rubberBandVisible, RingTeilZaehler,
// previewPlays, playBar, ErsteKopierteSpur) answer false or 0 and leave no record. Each command
// goes to the call log under a word, with its arguments where it has any.
class RecordingKeyPort : public KeyPort, public core::testing::RecordingSeam {
  public:
    RecordingKeyPort() : RecordingSeam("keys") {}
    bool logOn() override { return false; }
    // Recorded as "Log" with the line as its argument, so a test sees for example "Log(taste
    // start)".
    void logLine(const std::string& line) override { invocation("Log", line); }
    bool rubberBandVisible() override { return false; }
    int32_t RingTeilZaehler() override { return 0; }
    bool previewPlays() override { return false; }
    // Recorded as "AutoScrollAus", not under the method's name; tests look for that word.
    void resetAutoScroll() override { invocation("AutoScrollAus"); }
    void refresh() override { invocation("Refresh"); }
    void WaveImport(int32_t mode) override { invocation("WaveImport", std::to_string(mode)); }
    int32_t playBar() override { return 0; }
    // The tick appears in the row, as in "Ansicht(2560)" when the view starts at bar 20 (20 ×
    // 128).
    void setViewStart(int32_t tick) override { invocation("Ansicht", std::to_string(tick)); }
    void MixSpeichernUnter() override { invocation("MixSpeichernUnter"); }
    void MixOeffnen() override { invocation("MixOeffnen"); }
    void WaveExportStarten() override { invocation("WaveExportStarten"); }
    void AuswahlAusschneiden() override { invocation("AuswahlAusschneiden"); }
    void AuswahlKopieren() override { invocation("AuswahlKopieren"); }
    // Track and tick are joined with a comma. With ErsteKopierteSpur 5 and cursor bar 7 (7 × 128 =
    // 896) the row reads "AuswahlEinfuegen(5,896)".
    void AuswahlEinfuegen(int32_t track, int32_t tick) override {
        invocation("AuswahlEinfuegen", std::to_string(track) + "," + std::to_string(tick));
    }
    // Answers track 0 here; tests that paste override it.
    int32_t ErsteKopierteSpur() override { return 0; }
    void UndoLaden() override { invocation("UndoLaden"); }
    void AllesMarkieren() override { invocation("AllesMarkieren"); }
    void AuswahlAufheben() override { invocation("AuswahlAufheben"); }
};

}  // namespace yx::ui::input
