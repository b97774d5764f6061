// Recording twins of the ports in draw_services.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/draw/draw_services.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::draw {

class RecordingDrawServices : public DrawServices, public core::testing::RecordingSeam {
  public:
    RecordingDrawServices() : RecordingSeam("drawing") {}
    int64_t now() override { return 0; }
    std::string textSlot(int slot) override { return {}; }
    void pointer(bool hourglass) override { invocation(hourglass ? "MausSanduhr" : "MausNormal"); }
    std::string GetEinstellung(const std::string& key) override {
        invocation("GetEinstellung", key);
        return {};
    }
    void SampiAus() override { invocation("SampiAus"); }
    int32_t ATempPic(int32_t width, int32_t height, int32_t slot) override {
        invocation("ATempPic", std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(slot));
        return 0;
    }
    void AStretch() override { invocation("AStretch"); }
};

}  // namespace yx::ui::draw
