// Picture files for the layer's own use (backgrounds, skins, icons): BMP of every depth
// and JPEG, each read into a 24-bit top-down surface. Every size field is checked before
// anything is allocated; a broken file gives nullptr, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::gdi {

inline constexpr int32_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

// Parsed and validated BITMAPINFOHEADER (or the older 12-byte core header).
struct BmpHeader {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative = top-down
    int bitCount = 0;
    uint32_t compression = 0;  // 0 = none, 3 = bit fields (16/32 bits)
    uint32_t colorsUsed = 0;   // entries in the colour table as stored
    uint32_t masks[3] = {0, 0, 0};
    size_t paletteEntrySize = 4;
};
// Checks a header that starts at data (the info header, after the 14-byte file header).
bool parseBmpInfoHeader(const uint8_t* data, size_t n, BmpHeader& out);

SurfacePtr readBmp(const uint8_t* data, size_t n);
SurfacePtr readJpeg(const uint8_t* data, size_t n);
// By content: BMP, JPEG, or either inside an SZDD file.
SurfacePtr readPicture(const uint8_t* data, size_t n);
// Loads a picture file by Windows path.
SurfacePtr loadPictureFile(std::string_view windowsPath);

// A 24-bit BMP file of a surface (bottom-up rows), for tests and screenshots.
std::vector<uint8_t> writeBmp24(const Surface& s);
// The one JPEG encoder: a baseline JPEG (quality clamped to 1..100) of `height` rows of
// `width` pixels, asked for top to bottom; each row pointer must stay valid until the next
// row is asked for. False, with `out` unchanged, when libjpeg refuses.
enum class JpegPixels { Rgb24, Bgrx32 };  // bytes R, G, B; or B, G, R and one unused
using JpegRowSource = std::function<const uint8_t*(int32_t y)>;
bool encodeJpeg(int32_t width, int32_t height, JpegPixels pixels, int quality, const JpegRowSource& row,
                std::vector<uint8_t>& out);
// A baseline JPEG file of a surface (quality 1..100), for tests and generated content;
// empty when the surface is empty.
std::vector<uint8_t> writeJpeg(const Surface& s, int quality = 95);

// A cursor from a ".cur" file: the first image, as 32-bit pixels with alpha in the top byte.
struct CursorImage {
    int32_t width = 0, height = 0;
    int32_t hotX = 0, hotY = 0;
    std::vector<uint32_t> argb;  // top-down, 0xAARRGGBB
};
bool readCursorFile(const uint8_t* data, size_t n, CursorImage& out);
// An icon from a ".ico" file (the same layout with type 1): the first image, hot spot 0, 0.
bool readIconFile(const uint8_t* data, size_t n, CursorImage& out);

}  // namespace yx::gdi
