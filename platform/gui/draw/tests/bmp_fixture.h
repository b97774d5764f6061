// Builds BMP files byte by byte for reader tests (independent of the readers).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace yx::gdi::testing {

// One file to build: raw gives the stored value of each pixel (table index, packed 16-bit word or
// colour quad), which makeBmp packs by bitCount; headerSize only moves where the table and pixels
// start, and header bytes past the first 40 stay zero for a test to fill.
struct BmpLayout {
    int32_t width = 4;
    int32_t height = 4;  // negative: top-down rows
    int bitCount = 24;
    std::vector<uint32_t> palette;  // quads written as the colour table
    // Zero or any other non-negative value is written as given, so a test can state a count that
    // disagrees with the table.
    int32_t colorsUsedField = -1;   // -1: palette.size()
    uint32_t headerSize = 40;
    std::function<uint32_t(int32_t x, int32_t y)> raw;  // visual coordinates, y = 0 top
};

// Little-endian: low byte first; put32 writes the low half, then the high half. Neither grows f,
// so at plus the width must already lie inside it.
inline void put16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    put16(f, at, v & 0xFFFF);
    put16(f, at + 2, v >> 16);
}

inline std::vector<uint8_t> makeBmp(const BmpLayout& s) {
    int32_t h = s.height < 0 ? -s.height : s.height;
    // Rows are padded to whole 4-byte words: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes with 1 byte of padding.
    size_t stride = ((static_cast<size_t>(s.width) * static_cast<size_t>(s.bitCount) + 31) / 32) * 4;
    size_t palBytes = s.palette.size() * 4;
    size_t off = 14 + s.headerSize + palBytes;
    // The zero fill leaves padding, reserved fields and the compression field at offset 30 as zero
    // (none), and gives the 1- and 4-bit cases clean bytes to OR into.
    std::vector<uint8_t> f(off + stride * static_cast<size_t>(h), 0);
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 2, static_cast<uint32_t>(f.size()));
    put32(f, 10, static_cast<uint32_t>(off));
    put32(f, 14, s.headerSize);
    put32(f, 18, static_cast<uint32_t>(s.width));
    put32(f, 22, static_cast<uint32_t>(s.height));
    put16(f, 26, 1);
    put16(f, 28, static_cast<uint32_t>(s.bitCount));
    put32(f, 34, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
    put32(f, 46, static_cast<uint32_t>(s.colorsUsedField >= 0 ? s.colorsUsedField : static_cast<int32_t>(s.palette.size())));
    for (size_t i = 0; i < s.palette.size(); ++i) put32(f, 14 + s.headerSize + 4 * i, s.palette[i]);
    for (int32_t y = 0; y < h; ++y) {
        // Bottom-up files store visual row 0 last: with height 3, y = 0 lands in file row 2;
        // top-down files keep y.
        int32_t fileRow = s.height < 0 ? y : h - 1 - y;
        uint8_t* r = f.data() + off + stride * static_cast<size_t>(fileRow);
        for (int32_t x = 0; x < s.width; ++x) {
            uint32_t v = s.raw ? s.raw(x, y) : 0;
            switch (s.bitCount) {
                // The leftmost pixel takes the highest bit: x = 9 sets 0x40 in byte 1.
                case 1: if (v & 1) r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); break;
                // Even x takes the high nibble, odd x the low one.
                case 4: r[x / 2] |= static_cast<uint8_t>((x % 2) ? (v & 15) : ((v & 15) << 4)); break;
                case 8: r[x] = static_cast<uint8_t>(v); break;
                case 16: r[2 * x] = static_cast<uint8_t>(v); r[2 * x + 1] = static_cast<uint8_t>(v >> 8); break;
                case 24: for (int k = 0; k < 3; ++k) r[3 * x + k] = static_cast<uint8_t>(v >> (8 * k)); break;
                // Any other depth takes four bytes per pixel, least significant first.
                default: for (int k = 0; k < 4; ++k) r[4 * x + k] = static_cast<uint8_t>(v >> (8 * k)); break;
            }
        }
    }
    return f;
}

}  // namespace yx::gdi::testing
