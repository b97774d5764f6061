// A 16-bit (5-5-5) BMP writer, for pictures whose 24-bit pixels would pass the engine
// loader's limit of 9000000 pixel bytes. The layer's writeBmp24 writes all others.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::content::ui::raster {

// Rounds each channel of a surface to the 5-bit value a 16-bit picture holds, expanded the
// way the layer reads it back, so pictures of both depths can be composed to match.
void roundTo555(gdi::Surface& s);
// The surface as a bottom-up 16-bit BMP file; empty when the surface is empty.
std::vector<uint8_t> writeBmp16(const gdi::Surface& s);

}  // namespace yx::content::ui::raster
