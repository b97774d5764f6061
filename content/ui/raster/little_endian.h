// Little-endian fields appended to a file being written, for the raster writers.
#pragma once

#include <cstdint>
#include <vector>

namespace yx::content::ui::raster {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

}  // namespace yx::content::ui::raster
