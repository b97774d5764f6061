// Recording twins of the ports in widget_object.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/widgets/widget_object.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::widgets {

class RecordingWidgetServices : public WidgetServices, public core::testing::RecordingSeam {
  public:
    RecordingWidgetServices() : RecordingSeam("widgets") {}
    void LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t b, int32_t h) override {
        invocation("LautstaerkeReglerAnlegen", std::to_string(x) + "," + std::to_string(y) + "," +
                                                   std::to_string(b) + "," + std::to_string(h));
    }
    std::optional<gdi::Rect> trackArea() override {
        invocation("trackArea");
        return std::nullopt;
    }
};

}  // namespace yx::ui::widgets
