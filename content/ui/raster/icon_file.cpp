/*
 * Builds .ico and .cur files in memory. directoryFile rejects the whole set if any image fails
 * wellFormed, then writes a 6-byte header and one 16-byte entry per image, and appends each
 * image's block in the same order. Each entry's offset is the running total of the header, all
 * entries and the blocks before it, so each block is built inside the entry loop before the offset
 * advances. imageBlock writes a 40-byte info header, the 32-bit colour rows bottom-up, and then
 * the 1-bit AND mask.
 */
#include "content/ui/raster/icon_file.h"

#include <cstddef>

#include "content/ui/raster/little_endian.h"

namespace yx::content::ui::raster {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;

bool wellFormed(const IconImage& i) {
    return i.width >= 1 && i.width <= 256 && i.height >= 1 && i.height <= 256 &&
           i.argb.size() == static_cast<size_t>(i.width) * static_cast<size_t>(i.height) && i.hotX >= 0 &&
           i.hotY >= 0 && i.hotX < i.width && i.hotY < i.height;
}

// The image block: info header (double height), bottom-up 32-bit colour rows, then the
// 1-bit AND rows padded to 4 bytes.
std::vector<uint8_t> imageBlock(const IconImage& i) {
    std::vector<uint8_t> b;
    // AND rows hold 1 bit per pixel, padded to whole 32-bit words; width 48 gives ((48+31)/32)*4 =
    // 8 bytes.
    const uint32_t andStride = ((static_cast<uint32_t>(i.width) + 31) / 32) * 4;
    put32(b, kInfoHeaderSize);
    put32(b, static_cast<uint32_t>(i.width));
    // The height counts the colour rows and the AND rows together, so it is twice the image
    // height.
    put32(b, static_cast<uint32_t>(i.height) * 2);
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    put32(b, static_cast<uint32_t>(i.width * i.height * 4) + andStride * static_cast<uint32_t>(i.height));
    for (int k = 0; k < 4; ++k) put32(b, 0);
    for (int32_t y = i.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < i.width; ++x) put32(b, i.argb[static_cast<size_t>(y * i.width + x)]);
    for (int32_t y = i.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        for (int32_t x = 0; x < i.width; ++x)
            if ((i.argb[static_cast<size_t>(y * i.width + x)] >> 24) == 0) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

std::vector<uint8_t> directoryFile(const std::vector<IconImage>& images, uint16_t type) {
    for (const IconImage& i : images)
        if (!wellFormed(i)) return {};
    if (images.empty()) return {};
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, type);
    put16(out, static_cast<uint32_t>(images.size()));
    std::vector<std::vector<uint8_t>> blocks;
    // The first block starts after the header and all entries; two images give 6 + 32 = 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const IconImage& i : images) {
        blocks.push_back(imageBlock(i));
        // 256 does not fit in a byte, so it is written as 0.
        out.push_back(static_cast<uint8_t>(i.width == 256 ? 0 : i.width));
        out.push_back(static_cast<uint8_t>(i.height == 256 ? 0 : i.height));
        out.push_back(0);  // no colour table
        out.push_back(0);
        // Icons: planes and bits per pixel; cursors: the hotspot.
        put16(out, type == 2 ? static_cast<uint32_t>(i.hotX) : 1);
        put16(out, type == 2 ? static_cast<uint32_t>(i.hotY) : 32);
        put32(out, static_cast<uint32_t>(blocks.back().size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(blocks.back().size());
    }
    for (const auto& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

std::vector<uint8_t> writeCursorFile(const IconImage& image) { return directoryFile({image}, 2); }

std::vector<uint8_t> writeIconFile(const std::vector<IconImage>& images) { return directoryFile(images, 1); }

}  // namespace yx::content::ui::raster
