// Recording twins of the ports in host_handlers.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/windows/host_handlers.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::windows {

class RecordingHostPorts : public HostPorts, public core::testing::RecordingSeam {
  public:
    RecordingHostPorts() : RecordingSeam("hosts") {}
    int32_t SeitenMaske() override { return 0; }
    void EffektEinstellen(int32_t n) override { invocation("EffektEinstellen", std::to_string(n)); }
    void BoostEinstellen(std::string_view what) override { invocation("BoostEinstellen", what); }
    void pauseMs(int32_t ms) override { invocation("Pause", std::to_string(ms)); }
    int32_t sliderHandle(int32_t onr) override { return onr; }
    void ReglerSetWert(int32_t handle, int32_t value) override {
        invocation("ReglerSetWert", std::to_string(handle) + "," + std::to_string(value));
    }
    void setWert(int32_t onr, int32_t value) override {
        invocation("Wert", std::to_string(onr) + "=" + std::to_string(value));
    }
    bool hyperRunning() override { return false; }
    bool hyperStudioMode() override { return false; }
    bool studioPreview() override { return false; }
    void NeuerBlock(int32_t position) override { invocation("NeuerBlock", std::to_string(position)); }
    void PlayWaveSample(const std::string& file) override { invocation("PlayWaveSample", file); }
    void mixFileSelected(const std::string& file) override { invocation("MixDateiGewaehlt", file); }
};

}  // namespace yx::ui::windows
