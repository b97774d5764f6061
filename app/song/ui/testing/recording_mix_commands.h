// Recording twins of the ports in mix_commands.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/song/ui/mix_commands.h"
#include "app/core/testing/recording_seam.h"

namespace yx::song::ui {

// Serves as both the mix command port and its own call log, under the seam name "mixcommands".
// Commands are logged under names that often differ from the method names, for example showField
// as "Textanzeige" and setWert as "Wert". Queries answer fixed values and log nothing, so tests
// can only check commands.
class RecordingMixCommandPort : public MixCommandPort, public core::testing::RecordingSeam {
  public:
    RecordingMixCommandPort() : RecordingSeam("mixcommands") {}
    // Only the slot goes into the log; buttons and titleSlot are dropped. The answer is always 0.
    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override {
        invocation("MeldungsBox", std::to_string(slot));
        return 0;
    }
    // Hands back the key itself and logs nothing, so text built from keys can be compared with the
    // keys directly.
    std::string text(std::string_view key) override { return std::string(key); }
    void AllStop(std::string_view mode) override { invocation("AllStop", mode); }
    // Logged as "field=text", for example field "Mix" with text "a" becomes "Mix=a".
    void showField(std::string_view field, std::string_view text) override {
        invocation("Textanzeige", std::string(field) + "=" + std::string(text));
    }
    // The state picks one of two entry names and adds no argument, so a test checks "MausSanduhr"
    // or "MausNormal" rather than a flag.
    void hourglass(bool on) override { invocation(on ? "MausSanduhr" : "MausNormal"); }
    // No page is ever reported as shown, whatever the bit, so code that only runs on a shown page
    // is skipped.
    bool pageShown(int32_t bit) override { return false; }
    void resetView() override { invocation("AnsichtZurueck"); }
    void setFirstTrack(int32_t t) override { invocation("ErsteSpur", std::to_string(t)); }
    void HPositionBegrenzen() override { invocation("HPositionBegrenzen"); }
    void AlleSpurenNeu() override { invocation("AlleSpurenNeu"); }
    void ZSpuren() override { invocation("ZSpuren"); }
    void SetzeHintergrund() override { invocation("SetzeHintergrund"); }
    void setWert(int32_t onr, int32_t value) override {
        invocation("Wert", std::to_string(onr) + "=" + std::to_string(value));
    }
    void setSlider(int32_t onr, int32_t value) override {
        invocation("Regler", std::to_string(onr) + "=" + std::to_string(value));
    }
    void setActive(int32_t onr, bool on) override {
        // As with hourglass, the flag picks the entry name and the object number is the argument.
        invocation(on ? "Plotaktiv" : "Plotpassiv", std::to_string(onr));
    }
    void press(int32_t onr) override { invocation("ObjektKlick", std::to_string(onr)); }
    void MixerReglerSetzen() override { invocation("MixerReglerSetzen"); }
    void SpurNummernAktualisieren() override { invocation("SpurNummernAktualisieren"); }
    void RWaveParam(int32_t param, int32_t value) override {
        invocation("RWaveParam", std::to_string(param) + "," + std::to_string(value));
    }
    void RDrum(std::string_view name, int32_t a, int32_t b) override {
        invocation("RDrum", std::string(name) + "," + std::to_string(a) + "," + std::to_string(b));
    }
    void ASetPitch(int32_t p) override { invocation("ASetPitch", std::to_string(p)); }
    void SetPlaybackRate(int32_t hz) override { invocation("SetPlaybackRate", std::to_string(hz)); }
    void ReadDrumSpur() override { invocation("ReadDrumSpur"); }
    void SetDrumRegler() override { invocation("SetDrumRegler"); }
    void ZeigeDrums() override { invocation("ZeigeDrums"); }
    void DrumEffekteAnzeigen() override { invocation("DrumEffekteAnzeigen"); }
    void SampleListeAufbauen() override { invocation("SampleListeAufbauen"); }
    void AnimatorAufnahmeStop() override { invocation("AnimatorAufnahmeStop"); }
    void SetEinstellung(std::string_view key, std::string_view value) override {
        invocation("SetEinstellung", std::string(key) + "=" + std::string(value));
    }
    // This query and the two below it answer 0, an empty string and 0 without logging.
    // GetMixParameter does not see values passed to NeuerMixParameter, because nothing is stored.
    int32_t styleNumber() override { return 0; }
    std::string GetMixParameter(std::string_view key) override { return {}; }
    void NeuerMixParameter(std::string_view key, std::string_view value) override {
        invocation("NeuerMixParameter", std::string(key) + "=" + std::string(value));
    }
    // These two entry names contain a space, and tests must match them exactly.
    void loadDialogHost() override { invocation("Yx_OS laden"); }
    void unloadDialogHost() override { invocation("Yx_OS entladen"); }
    intptr_t dialogOwner() override { return 0; }
};

}  // namespace yx::song::ui
