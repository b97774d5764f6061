// The user's choice of the video codec for an AVI export: a small modal dialog of the
// widgets' look, answered in tests by the headless script.
#pragma once

#include <optional>

#include "platform/gui/gui.h"
#include "visualiser/avi/avi_writer.h"

namespace yx::vis {

inline constexpr const char* kCodecQuestion = "Video format of the AVI file";
inline constexpr const char* kCodecUncompressed = "Full frames: the exact picture, a large file";
inline constexpr const char* kCodecMotionJpeg = "Motion JPEG: compressed, a small file";

// Shows the dialog centred on the owner window, the last choice of this process selected,
// so Return or OK takes it; nullopt when it is cancelled (Escape, Cancel, the close box, no
// window layer). A choice is remembered in the user's settings for the next question.
std::optional<avi::VideoCodec> askVideoCodec(gui::HWND owner);

}  // namespace yx::vis
