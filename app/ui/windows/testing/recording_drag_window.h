// Recording twins of the ports in drag_window.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/windows/drag_window.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::windows {

class RecordingDragPicturePort : public DragPicturePort, public core::testing::RecordingSeam {
  public:
    RecordingDragPicturePort() : RecordingSeam("dragpicture") {}
    void setScratchEntry(int16_t group, int32_t width, const std::string& name, const std::string& name2) override {
        invocation("Slot7198", std::to_string(group) + "," + std::to_string(width) + "," + name + "," + name2);
    }
    void SampleToHdc(int32_t sample, int32_t sel) override {
        invocation("SampleToHdc", std::to_string(sample) + "," + std::to_string(sel));
    }
    int32_t rowHeight() override { return 20; }
    gdi::HDC samplePicture() override { return 0; }
    void setSampi(int32_t width, int32_t height) override {
        invocation("Sampi", std::to_string(width) + "," + std::to_string(height));
    }
};

}  // namespace yx::ui::windows
