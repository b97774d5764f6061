// The header check of a pan-knob picture strip: an uncompressed BMP whose rows hold a
// vertical strip of equally tall frames. Every field that sizes or places the pixel block
// is checked before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace yx::ctl {

// Bytes of the file header and the smallest info header.
inline constexpr size_t kStripHeadersBytes = 14 + 40;
// The largest pixel block a strip may ask for.
inline constexpr uint64_t kStripMaxBytes = 64ull << 20;

struct StripGeometry {
    bool bottomUp = true;  // a non-negative height: the file's first row is the bottom one
    int16_t bytesPerPixel = 0;
    int16_t width = 0;
    int16_t frameHeight = 0;  // |height| / frames, truncated: spare rows at the end are ignored
    int16_t frameCount = 0;
    uint32_t pixelOffset = 0;
    size_t rowBytes = 0;  // bytes per pixel x width, rounded up to 4
    size_t blockBytes = 0;  // rowBytes x frameHeight x frameCount
};

// The strip's geometry from the first kStripHeadersBytes of a file of fileSize bytes cut
// into `frames` frames; nullopt when the headers are refused: not "BM", an info header
// under 40 bytes, planes other than 1, a bit count other than 8, 16, 24 or 32, compression
// other than none (or bit fields for 16 and 32 bits), width or |height| outside 1..32767,
// fewer rows than frames, frames below 1, a pixel offset outside the file, or a block over
// kStripMaxBytes. Whether the file holds the whole block is the caller's read to find out.
std::optional<StripGeometry> checkStripHeader(std::span<const uint8_t> headers, uint64_t fileSize, int16_t frames);

}  // namespace yx::ctl
