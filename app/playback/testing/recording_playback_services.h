// Recording twins of the ports in playback_services.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/playback/playback_services.h"
#include "app/core/testing/recording_seam.h"

namespace yx::playback {

class RecordingPlaybackServices : public PlaybackServices, public core::testing::RecordingSeam {
  public:
    RecordingPlaybackServices() : RecordingSeam("playback") {}
    void ReadDrumSpur() override { invocation("ReadDrumSpur"); }
    void TastenAbfrage() override { invocation("TastenAbfrage"); }
    void PlayBufferUpdate() override { invocation("PlayBufferUpdate"); }
    void TimerUpdate() override { invocation("TimerUpdate"); }
    bool exporting() const override { return exportRuns; }
    bool exportRuns = false;
    void SampleVorhoeren(int32_t sample) override { invocation("SampleVorhoeren", std::to_string(sample)); }
    void DrumRec(int32_t info) override { invocation("DrumRec", std::to_string(info)); }
    void RecZeichne(int32_t position, int32_t track) override {
        invocation("RecZeichne", std::to_string(position) + "," + std::to_string(track));
    }
    void PlayUpdate(int startphase) override { invocation("PlayUpdate", std::to_string(startphase)); }
    void AllStop(std::string_view modus) override { invocation("AllStop", modus); }
    void PlayInit(std::string_view modus) override { invocation("PlayInit", modus); }
    void SofortAus(std::string_view modus) override { invocation("SofortAus", modus); }
    void RotPlayRestart() override { invocation("RotPlayRestart"); }
    void TaktAufNull() override { invocation("TaktAufNull"); }
    void WerkzeugBefehl(std::string_view befehl) override { invocation("WerkzeugBefehl", befehl); }
    void MainLoop(Tool w) override { invocation(std::string(toolName(w)) + "MainLoop"); }
    void QuitTool(Tool w) override { invocation("WerkzeugBeenden", toolName(w)); }
    void ReleaseTool(Tool w) override { invocation("WerkzeugFreigeben", toolName(w)); }
    void toolKey(Tool, int32_t keyCode) override { invocation("keyevent", std::to_string(keyCode)); }
    void DeAktiviereHyper() override { invocation("DeAktiviereHyper"); }
    void PlaybackStop() override { invocation("PlaybackStop"); }
    int32_t ringPartsFed() override { return 0; }
    bool SetRegler(int32_t handle) override {
        if (handle < 0) return false;
        invocation("SetRegler", std::to_string(handle));
        return true;
    }
    void MixerReglerSetzen() override { invocation("MixerReglerSetzen"); }
    void PanReglerAufbauen(std::string_view was) override { invocation("PanReglerAufbauen", was); }
    void SpurNummernZeigen() override { invocation("SpurNummernZeigen"); }
    void VolBars() override { invocation("VolBars"); }
    void EffektEinstellen(int32_t onr) override { invocation("EffektEinstellen", std::to_string(onr)); }
    void BoostEinstellen(std::string_view onr) override { invocation("BoostEinstellen", onr); }
    void BoostEQSetzen() override { invocation("BoostEQSetzen"); }
    void EditorBefehl(int32_t onr) override { invocation("EditorBefehl", std::to_string(onr)); }
    void EffektPlay(std::string_view mode) override { invocation("EffektPlay", mode); }
    void Effektstop(std::string_view mode) override { invocation("Effektstop", mode); }
    void LadeEffekt(int32_t sample) override { invocation("LadeEffekt", std::to_string(sample)); }
    void EffektStudioInit() override { invocation("EffektStudioInit"); }
    void DrumEffekteAnzeigen() override { invocation("DrumEffekteAnzeigen"); }
    void setEffectSample(int32_t sample) override { invocation("EffektSample", std::to_string(sample)); }
    void markNewEffectSample() override { invocation("NeuesSample"); }
    void clearEffectWave() override { invocation("EffektWaveLeeren"); }
    int32_t effectSample() override { return 0; }
};

}  // namespace yx::playback
