// The copy of a frame into the locked full-screen surface, centred vertically (a 640 x 360
// frame fills rows 60..419 of 640 x 480). Rows are addressed by the surface's own pitch.
#pragma once

#include <cstdint>

#include "platform/gui/gui.h"

namespace yx::vis {

inline constexpr int32_t kFullScreenWidth = 640;
inline constexpr int32_t kFullScreenHeight = 480;
inline constexpr int32_t kFullScreenFrameHeight = 360;

// The first surface row of a frame of frameHeight rows.
inline int32_t fullScreenTop(int32_t screenHeight, int32_t frameHeight) { return (screenHeight - frameHeight) / 2; }

// Copies frameWidth x frameHeight pixels (words 0x00RRGGBB, rows of `stride` words) into the
// surface: whole rows at 32 bits, blue, green and red bytes at 24. False, writing nothing,
// when the surface's depth, size or pitch cannot hold the frame.
bool copyFrameToSurface(const uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t stride,
                        const gui::FullScreenLock& surface);

}  // namespace yx::vis
