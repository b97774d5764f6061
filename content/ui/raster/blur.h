// A soft blur for shadows and glows: three box passes per axis, which come close to a
// Gaussian. Integer arithmetic only, so the result is the same on every run and machine.
#pragma once

#include <cstdint>

namespace yx::content::ui::raster {

// Blurs 32-bit pixels in place, each of the four bytes on its own (cairo's premultiplied
// ARGB blurs correctly this way). stride is in bytes; radius 0 changes nothing.
void blur32(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t radius);

}  // namespace yx::content::ui::raster
