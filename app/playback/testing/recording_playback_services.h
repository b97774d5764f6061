// Recording twins of the ports in playback_services.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/playback/playback_services.h"
#include "app/core/testing/recording_seam.h"

namespace yx::playback {

// Overrides log under the "playback" label. Tool calls build their text with toolName: MainLoop
// logs the tool name followed by "MainLoop" with no arguments, while QuitTool and ReleaseTool log
// fixed names with the tool name as the argument.
class RecordingPlaybackServices : public PlaybackServices, public core::testing::RecordingSeam {
  public:
    RecordingPlaybackServices() : RecordingSeam("playback") {}
    void ReadDrumSpur() override { invocation("ReadDrumSpur"); }
    void TastenAbfrage() override { invocation("TastenAbfrage"); }
    void PlayBufferUpdate() override { invocation("PlayBufferUpdate"); }
    void TimerUpdate() override { invocation("TimerUpdate"); }
    // Answers -1 on every call and logs nothing.
    int64_t timerDueInMs() override { return -1; }
    // Reports the public exportRuns field, which a test sets directly; it is false by default and
    // reading it is not logged.
    bool exporting() const override { return exportRuns; }
    bool exportRuns = false;
    // The start phase is logged as decimal text.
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
    // The tool is ignored; only the key code is logged under "keyevent".
    void toolKey(Tool, int32_t keyCode) override { invocation("keyevent", std::to_string(keyCode)); }
    void DeAktiviereHyper() override { invocation("DeAktiviereHyper"); }
    void PlaybackStop() override { invocation("PlaybackStop"); }
};

}  // namespace yx::playback
