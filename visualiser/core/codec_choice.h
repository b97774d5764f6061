// The user's choice of the video codec for an AVI export: a popup menu of the window layer,
// answered in tests by the headless script.
#pragma once

#include <optional>

#include "platform/gui/gui.h"
#include "visualiser/avi/avi_writer.h"

namespace yx::vis {

inline constexpr const char* kCodecUncompressed = "Full frames (uncompressed)";
inline constexpr const char* kCodecMotionJpeg = "Motion JPEG";

// Shows the menu at the owner window's centre (the screen's top-left without one), the last
// choice of this process checked; nullopt when it is cancelled (Escape, a click elsewhere,
// no window layer). A choice is remembered for the next question.
std::optional<avi::VideoCodec> askVideoCodec(gui::HWND owner);

}  // namespace yx::vis
