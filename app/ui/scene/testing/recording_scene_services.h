// Recording twins of the ports in scene_services.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/scene/scene_services.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::scene {

// Each void operation records its name and its arguments as text. Word commands join their
// arguments with commas and answer 0: REffekt("x", 5) records "x,5".
class RecordingSceneServices : public SceneServices, public core::testing::RecordingSeam {
  public:
    RecordingSceneServices() : RecordingSeam("scene") {}
    void SofortAus(std::string_view mode) override { invocation("SofortAus", mode); }
    void AllStop(std::string_view modus) override { invocation("AllStop", modus); }
    void Effektstop(std::string_view modus) override { invocation("Effektstop", modus); }
    // The phase is recorded as decimal text.
    void PlayUpdate(int phase) override { invocation("PlayUpdate", std::to_string(phase)); }
    void WerkzeugBefehl(std::string_view befehl) override { invocation("WerkzeugBefehl", befehl); }
    void PanReglerAufbauen(std::string_view was) override { invocation("PanReglerAufbauen", was); }
    void SpurNummernZeigen() override { invocation("SpurNummernZeigen"); }
    void ZeigeDrums() override { invocation("ZeigeDrums"); }
    void DrumEffekteAnzeigen() override { invocation("DrumEffekteAnzeigen"); }
    void EffektStudioInit() override { invocation("EffektStudioInit"); }
    void SetDrumRegler() override { invocation("SetDrumRegler"); }
    void CalcDrum() override { invocation("CalcDrum"); }
    void DrumPlay(std::string_view modus) override { invocation("DrumPlay", modus); }
    void DrumStop() override { invocation("DrumStop"); }
    intptr_t REffekt(std::string_view word, intptr_t value) override {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
        return 0;
    }
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override {
        invocation("RDrum", std::string(word) + "," + std::to_string(value) + "," + std::to_string(index));
        return 0;
    }
    int32_t RWaveParam(int32_t id, int32_t value) override {
        invocation("RWaveParam", std::to_string(id) + "," + std::to_string(value));
        return 0;
    }
    // Only the name is recorded, not the fields of the view.
    void SpurenAnsichtInit(const SpurenAnsicht&) override { invocation("SpurenAnsichtInit"); }
    void AlleSpurenNeu() override { invocation("AlleSpurenNeu"); }
    void ZSpuren() override { invocation("ZSpuren"); }
    void HPositionBegrenzen() override { invocation("HPositionBegrenzen"); }
    void TaktNeu() override { invocation("TaktNeu"); }
    void SButt(int32_t gruppe) override { invocation("SButt", std::to_string(gruppe)); }
    void SampleAuswahlLeeren() override { invocation("SampleAuswahlLeeren"); }
    // The flag picks one of two names, so a log shows whether the hourglass or the normal pointer
    // was asked for.
    void pointer(bool hourglass) override { invocation(hourglass ? "MausSanduhr" : "MausNormal"); }
    // The facts answer fixed values and record nothing: clock 0, every flag false, style 1, song
    // tempo 140. A subclass such as the fixture's RecordingScene overrides the ones a test needs.
    int64_t now() override { return 0; }
    bool Spielt() override { return false; }
    bool RecModus() override { return false; }
    bool StartFertig() override { return false; }
    bool LoopSpielen() override { return false; }
    bool ExplorerGruppe() override { return false; }
    bool stretchPreview() override { return false; }
    // Ends nothing and records nothing; stretchPreview keeps answering false.
    void endStretchPreview() override {}
    std::string EffektSampleName() override { return {}; }
    int32_t StilNummer() override { return 1; }
    int32_t currentGroup() override { return 0; }
    int32_t songTempo() override { return 140; }
    // The only fact that is recorded, so a test can see when the mix name was read.
    std::string MixName() override {
        invocation("MixName");
        return {};
    }
    std::string padName(int32_t pad) override { return {}; }
    int32_t drumPan() override { return 0; }
    int32_t playBar() override { return 0; }
    // The bar setters ignore their argument and record nothing, so a test cannot see them in the
    // log.
    void setFirstBar(int32_t takt) override {}
    void setCursorBar(int32_t takt) override {}
    int32_t cursorBar() override { return 0; }
    void setMatrixBarShown(int32_t takt) override {}
    std::string GetEinstellung(const std::string& key) override { return {}; }
    std::string textSlot(int slot) override { return {}; }
};

}  // namespace yx::ui::scene
