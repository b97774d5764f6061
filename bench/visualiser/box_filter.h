// What the visualiser's benchmarks share: the frame sizes they run at and the plain reference
// they measure against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yx::bench {

struct FrameSize {
    int w, h;
};
inline constexpr FrameSize kFrameSizes[] = {{640, 360}, {640, 480}};

// Plain 2 x 2 box filter: each channel the mean of the pixel, its right and lower neighbours.
inline void boxFilter(const uint32_t* a, uint32_t* b, int w, int h) {
    for (int y = 0; y < h - 1; ++y)
        for (int x = 0; x < w - 1; ++x) {
            const uint32_t* s = a + size_t(y) * size_t(w) + size_t(x);
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sum = ((s[0] >> shift) & 255u) + ((s[1] >> shift) & 255u) + ((s[w] >> shift) & 255u) +
                                     ((s[w + 1] >> shift) & 255u);
                out |= (sum >> 2) << shift;
            }
            b[size_t(y) * size_t(w) + size_t(x)] = out;
        }
}

}  // namespace yx::bench
