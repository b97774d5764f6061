// The user's choice of the video codec for an AVI export: a titled popup menu of the window
// layer in the widgets' look, answered in tests by the headless script.
#pragma once

#include <optional>

#include "platform/gui/gui.h"
#include "visualiser/avi/avi_writer.h"

namespace yx::vis {

inline constexpr const char* kCodecQuestion = "Video format of the AVI file";
inline constexpr const char* kCodecUncompressed = "Full frames: the exact picture, a large file";
inline constexpr const char* kCodecMotionJpeg = "Motion JPEG: compressed, a small file";

// Shows the menu at the owner window's centre (the screen's top-left without one), the last
// choice of this process checked and highlighted, so one click or Return takes it; nullopt
// when it is cancelled (Escape, a click elsewhere, no window layer). A choice is remembered
// for the next question.
std::optional<avi::VideoCodec> askVideoCodec(gui::HWND owner);

}  // namespace yx::vis
