// Device-independent pixel surfaces: the storage behind DIB sections, window backing
// images and full-screen frames. Rows are padded to 4 bytes; row 0 of the memory is the
// bottom row for bottom-up surfaces, as in a BMP file. Coordinates given to the accessors
// are always visual (y = 0 is the top row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace yx::gdi {

// Colours as the program writes them: 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef rgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr int redOf(ColorRef c) { return static_cast<int>(c & 255); }
constexpr int greenOf(ColorRef c) { return static_cast<int>((c >> 8) & 255); }
constexpr int blueOf(ColorRef c) { return static_cast<int>((c >> 16) & 255); }

// One colour table entry as stored in a file or DIB: bytes blue, green, red, reserved.
// As a little-endian word that is 0x00RRGGBB.
constexpr uint32_t quadFromColorRef(ColorRef c) { return static_cast<uint32_t>(blueOf(c) | (greenOf(c) << 8) | (redOf(c) << 16)); }
constexpr ColorRef colorRefFromQuad(uint32_t q) { return rgb((q >> 16) & 255, (q >> 8) & 255, q & 255); }

// Bytes per row for a given width and depth, padded to 4 bytes; 0 on overflow.
size_t dibStride(int64_t width, int bitCount);

struct Surface {
    int32_t width = 0;
    int32_t height = 0;  // always positive
    int bitCount = 32;   // 1, 4, 8, 16 (5-5-5 unless mask565), 24, 32
    bool topDown = true;
    bool mask565 = false;  // 16-bit pixels with a 5-6-5 layout
    // A monochrome device-dependent bitmap: blits to and from colour surfaces use the
    // text and background colours of the device contexts instead of a colour table.
    bool monoDdb = false;
    size_t stride = 0;
    uint8_t* bits = nullptr;         // first byte of memory row 0
    std::vector<uint32_t> palette;   // colour table entries (0x00RRGGBB quads)
    // Held by every drawing call while it touches the pixels, so a window's screen image
    // can be drawn on by a render thread while the user-interface thread composes it.
    mutable std::mutex guard;

    // Allocates zeroed pixels; false when the size is invalid or too large.
    bool allocate(int32_t w, int32_t h, int bpp, bool topDownRows);
    size_t byteSize() const { return stride * static_cast<size_t>(height); }
    // Memory row for visual row y (y = 0 top).
    uint8_t* row(int32_t y) const { return bits + stride * static_cast<size_t>(topDown ? y : height - 1 - y); }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Raw pixel values: palette indices, packed 16-bit words, or 0x00RRGGBB for 24/32.
    uint32_t getRaw(int32_t x, int32_t y) const;
    void setRaw(int32_t x, int32_t y, uint32_t v);
    ColorRef rawToColor(uint32_t raw) const;
    // The raw value that shows colour c best (nearest colour table entry when indexed).
    uint32_t colorToRaw(ColorRef c) const;
    ColorRef getColor(int32_t x, int32_t y) const { return rawToColor(getRaw(x, y)); }
    void setColor(int32_t x, int32_t y, ColorRef c) { setRaw(x, y, colorToRaw(c)); }
    uint32_t rawMask() const { return bitCount >= 32 ? 0xFFFFFFFFu : ((1u << (bitCount == 24 ? 24 : bitCount)) - 1u); }

    // A deep copy of the pixels and colour table.
    std::shared_ptr<Surface> clone() const;
    // A copy converted to another depth (colour table given for indexed targets, or a
    // grey ramp / black-white table when none is given).
    std::shared_ptr<Surface> convertTo(int bpp, bool topDownRows, const std::vector<uint32_t>* table = nullptr) const;

private:
    // Zeroed by the allocator: large surfaces come as fresh zero pages, not cleared again.
    // Inline, so a component library that only destroys surfaces needs no symbol of ours.
    struct FreePixels {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], FreePixels> storage_;
};

using SurfacePtr = std::shared_ptr<Surface>;
SurfacePtr makeSurface(int32_t w, int32_t h, int bpp, bool topDown = true);

}  // namespace yx::gdi
