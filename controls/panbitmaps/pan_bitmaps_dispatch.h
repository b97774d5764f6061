// The dispatch ids of the pan-knob picture strip control yx_panBitmaps, shared by the
// control and its hosts. Header only, no dependency.
#pragma once

#include <cstdint>

namespace yx::ctl::panbitmaps {

inline constexpr const char* kProgId = "YXPANBITMAPS.Ctrl.1";

enum Dispatch : int32_t {
    IsTopDown = 1,
    GetBytePerPixel = 2,
    GetSizeX = 3,
    GetSizeY = 4,
    GetBuffer = 5,
    LoadBitmap = 6,
};

}  // namespace yx::ctl::panbitmaps
