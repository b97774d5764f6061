// Writers for ".cur" and ".ico" files: 32-bit images with alpha and the AND mask the
// format asks for (set where a pixel is fully transparent).
#pragma once

#include <cstdint>
#include <vector>

namespace yx::content::ui::raster {

struct IconImage {
    int32_t width = 0, height = 0;  // 1..256
    int32_t hotX = 0, hotY = 0;     // cursors only
    std::vector<uint32_t> argb;     // top-down rows, 0xAARRGGBB, alpha not premultiplied
};

// A cursor file of one image. Empty when the image is malformed.
std::vector<uint8_t> writeCursorFile(const IconImage& image);
// An icon file of the images, largest first as given. Empty when one is malformed.
std::vector<uint8_t> writeIconFile(const std::vector<IconImage>& images);

}  // namespace yx::content::ui::raster
