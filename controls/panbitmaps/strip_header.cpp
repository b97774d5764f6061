#include "controls/panbitmaps/strip_header.h"

#include <cstdlib>

namespace yx::ctl {
namespace {

// Little-endian reads; the caller's size test keeps every offset, up to byte 33, inside the 54
// header bytes.
uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t u16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Keeps width and row counts within int16_t for the geometry fields.
constexpr int32_t kMaxSide = 32767;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

}  // namespace

// Every field is tested in its raw form before anything is derived, so the int16_t casts below
// cannot overflow.
std::optional<StripGeometry> checkStripHeader(std::span<const uint8_t> headers, uint64_t fileSize, int16_t frames) {
    if (frames < 1 || headers.size() < kStripHeadersBytes) return std::nullopt;
    if (headers[0] != 'B' || headers[1] != 'M') return std::nullopt;
    const uint32_t pixelOffset = u32(headers, 10);
    const uint32_t infoSize = u32(headers, 14);
    const int32_t width = static_cast<int32_t>(u32(headers, 18));
    const int32_t height = static_cast<int32_t>(u32(headers, 22));
    const uint16_t planes = u16(headers, 26);
    const uint16_t bitCount = u16(headers, 28);
    const uint32_t compression = u32(headers, 30);
    if (infoSize < 40 || planes != 1) return std::nullopt;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return std::nullopt;
    if (compression != kBiRgb && !(compression == kBiBitfields && (bitCount == 16 || bitCount == 32)))
        return std::nullopt;
    // INT32_MIN falls under -kMaxSide and is refused here, before std::abs sees it.
    if (width < 1 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return std::nullopt;
    const int32_t rows = std::abs(height);
    if (rows < frames) return std::nullopt;
    if (pixelOffset >= fileSize) return std::nullopt;

    StripGeometry g;
    g.bottomUp = height >= 0;
    g.bytesPerPixel = static_cast<int16_t>(bitCount / 8);
    g.width = static_cast<int16_t>(width);
    // Truncates: 1551 rows over 31 frames give 50, and one spare row is unused.
    g.frameHeight = static_cast<int16_t>(rows / frames);
    g.frameCount = frames;
    g.pixelOffset = pixelOffset;
    // Rows pad to 4 bytes: 3 x 50 = 150 rounds to 152.
    g.rowBytes = (static_cast<size_t>(g.bytesPerPixel) * static_cast<size_t>(width) + 3) / 4 * 4;
    // frameHeight x frames never exceeds the row count; 152 x 50 x 31 = 235600.
    g.blockBytes = g.rowBytes * static_cast<size_t>(g.frameHeight) * static_cast<size_t>(frames);
    // A 30000 x 30000 strip at 32 bits asks for about 3.6 GB and is refused here.
    if (g.blockBytes > kStripMaxBytes) return std::nullopt;
    return g;
}

}  // namespace yx::ctl
