// Recording twins of the ports in effect_rack.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/playback/effect_rack.h"
#include "app/core/testing/recording_seam.h"

namespace yx::playback {

// Each override either answers a fixed value without logging or calls invocation with a name and,
// for some, its arguments joined by commas. The logged name is not always the method name:
// pointerBusy(true) logs "MausSanduhr", clearOpenedFile logs "GeoeffneteDatei=", setEqBand logs
// "eqBand".
class RecordingRackNeighbours : public RackNeighbours, public core::testing::RecordingSeam {
  public:
    // The "rack" label is handed to the RecordingSeam base.
    RecordingRackNeighbours() : RecordingSeam("rack") {}
    // Fixed answers: the Rilo3 edition and a base tempo of 140.
    core::EditionKind edition() override { return core::EditionKind::Rilo3; }
    int32_t baseTempo() override { return 140; }
    bool pageShown(int32_t) override { return false; }
    int16_t elementState(int32_t) override { return 0; }
    // setElement(3, -1) logs "setElement" with arguments "3,-1".
    void setElement(int32_t onr, int16_t state) override {
        invocation("setElement", std::to_string(onr) + "," + std::to_string(state));
    }
    void setSlider(int32_t onr, int32_t value) override {
        invocation("setSlider", std::to_string(onr) + "," + std::to_string(value));
    }
    void Textanzeige(std::string_view field, std::string_view text) override {
        invocation("Textanzeige", std::string(field) + "," + std::string(text));
    }
    std::string languageText(std::string_view) override { return {}; }
    // eqBand answers 0.5 for any band, and setEqBand only logs, so a read after a write still
    // gives 0.5.
    double eqBand(int32_t) override { return 0.5; }
    void setEqBand(int32_t band, double gain) override {
        // std::to_string prints a double with six decimals, so setEqBand(2, 0.25) logs
        // "2,0.250000".
        invocation("eqBand", std::to_string(band) + "," + std::to_string(gain));
    }
    void DrumNeuberechnung2() override { invocation("DrumNeuberechnung2"); }
    void sleepMs(int32_t ms) override { invocation("sleep", std::to_string(ms)); }
    void pointerBusy(bool busy) override { invocation(busy ? "MausSanduhr" : "MausNormal"); }
    void AllStop(std::string_view mode) override { invocation("AllStop", mode); }
    void WerkzeugBefehl(std::string_view word) override { invocation("WerkzeugBefehl", word); }
    void effectSampleReady() override { invocation("effectSampleReady"); }
    // The five arguments are logged in parameter order, file first, and the call always returns 0.
    int32_t RWaveLaden(const std::string& file, int32_t mode, int32_t handle, int32_t offset, int32_t length) override {
        invocation("RWaveLaden", file + "," + std::to_string(mode) + "," + std::to_string(handle) + "," +
                                     std::to_string(offset) + "," + std::to_string(length));
        return 0;
    }
    void RWaveStop() override { invocation("RWaveStop"); }
    // The intptr_t value is logged as decimal text.
    void REffekt(std::string_view word, intptr_t value) override {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
    }
    // An empty sample and handle 0 for any index.
    LibrarySample librarySample(int32_t) override { return {}; }
    int32_t archiveHandle(int32_t) override { return 0; }
    void clearOpenedFile() override { invocation("GeoeffneteDatei="); }
    void setEffectPreview(bool on) override { invocation("EffektVorhoeren", on ? "1" : "0"); }
    bool stretchPreviewPlays() override { return false; }
    void clearStretchPreview() override { invocation("clearStretchPreview"); }
    // All three work file paths answer an empty string.
    std::string workFile() override { return {}; }
    std::string workFileNew() override { return {}; }
    std::string workFileBackup() override { return {}; }
};

}  // namespace yx::playback
