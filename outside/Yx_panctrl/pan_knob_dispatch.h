// The dispatch ids of the pan-knob control Yx_panctrl, shared by the control and its hosts.
// Header only, no dependency.
#pragma once

#include <cstdint>

namespace yx::ctl::panctrl {

inline constexpr const char* kProgId = "YXPANCTRL.Ctrl.1";

enum Dispatch : int32_t {
    SetValue = 1,   // Single 0..1: the knob's value, redrawn without raising ValueChanged
    SetFormat = 3,  // row order (1 bottom-up, 0 top-down), bytes per pixel, True
    SetStrip = 5,   // frame width, frame height, frame count, pixel address (pointer-sized)
};

// Events.
inline constexpr int32_t kValueChanged = 1;  // ValueChanged(newValue Single)

}  // namespace yx::ctl::panctrl
