// Recording twins of the ports in page_ports.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/pages/page_ports.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::pages {

class RecordingTooltipFontSeam : public TooltipFontSeam, public core::testing::RecordingSeam {
  public:
    RecordingTooltipFontSeam() : RecordingSeam("tooltip") {}
    void setTooltipFont(const std::string& face, std::optional<int16_t> size) override {
        std::string detail = face;
        if (size) detail.append(1, '/').append(std::to_string(*size));
        invocation("TooltipFont", detail);
    }
};

}  // namespace yx::ui::pages
