/*
 * Writes a surface as a 16-bit 5-5-5 BMP and rounds a surface's colours to what such a file keeps.
 * Both functions read 24-bit rows byte by byte and other surfaces through getColor.
 */
#include "content/ui/raster/bmp16.h"

#include "content/ui/raster/little_endian.h"

namespace yx::content::ui::raster {

namespace {

// Keeps the top five bits and refills the low three from the top of those, so 200 gives 206 and
// 255 stays 255.
int expand5(int c) {
    const int q = c >> 3;
    return (q << 3) | (q >> 2);
}

}  // namespace

void roundTo555(gdi::Surface& s) {
    if (s.bitCount == 24) {
        // Every byte of a 24-bit row is one channel.
        for (int32_t y = 0; y < s.height; ++y) {
            uint8_t* row = s.row(y);
            for (int32_t i = 0; i < 3 * s.width; ++i) row[i] = static_cast<uint8_t>(expand5(row[i]));
        }
        return;
    }
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            const gdi::ColorRef c = s.getColor(x, y);
            s.setColor(x, y, gdi::rgb(expand5(gdi::redOf(c)), expand5(gdi::greenOf(c)), expand5(gdi::blueOf(c))));
        }
}

std::vector<uint8_t> writeBmp16(const gdi::Surface& s) {
    if (s.width <= 0 || s.height <= 0) return {};
    const size_t stride = gdi::dibStride(s.width, 16);
    // Each row is padded to a multiple of four bytes; a width of 3 needs 6 bytes and gets 8.
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * static_cast<size_t>(s.height));
    std::vector<uint8_t> b;
    b.reserve(54 + pixelBytes);
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + pixelBytes);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(s.width));
    put32(b, static_cast<uint32_t>(s.height));
    put16(b, 1);
    put16(b, 16);
    // Compression 0 at 16 bits means 5-5-5 with the top bit clear, matching the packing below.
    put32(b, 0);
    put32(b, pixelBytes);
    for (int k = 0; k < 4; ++k) put32(b, 0);
    // A positive height marks the file bottom-up, so the last surface row is written first.
    for (int32_t y = s.height - 1; y >= 0; --y) {
        const size_t start = b.size();
        const uint8_t* row = s.bitCount == 24 ? s.row(y) : nullptr;
        for (int32_t x = 0; x < s.width; ++x) {
            // Rows of a 24-bit surface hold blue, green, red.
            const gdi::ColorRef c = row ? gdi::rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]) : s.getColor(x, y);
            put16(b, static_cast<uint32_t>(((gdi::redOf(c) >> 3) << 10) | ((gdi::greenOf(c) >> 3) << 5) | (gdi::blueOf(c) >> 3)));
        }
        // Zero-fills the row's padding up to the stride.
        b.resize(start + stride, 0);
    }
    return b;
}

}  // namespace yx::content::ui::raster
