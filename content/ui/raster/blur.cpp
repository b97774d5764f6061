#include "content/ui/raster/blur.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace yx::content::ui::raster {

namespace {

// One box pass over a line of n pixels spaced `step` bytes apart, the four bytes of each
// pixel at once; the ends repeat the end pixels. `line` is scratch space.
void boxPass(uint8_t* first, int32_t n, ptrdiff_t step, int32_t r, std::vector<uint32_t>& line) {
    // The line with r repeated pixels on each side, so the running sum needs no bounds test.
    line.resize(static_cast<size_t>(n + 2 * r) * 4);
    for (int32_t i = -r; i < n + r; ++i) {
        const uint8_t* p = first + step * std::clamp(i, 0, n - 1);
        uint32_t* q = &line[static_cast<size_t>(i + r) * 4];
        q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = p[3];
    }
    const uint32_t span = static_cast<uint32_t>(2 * r + 1), half = span / 2;
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < 2 * r + 1; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += line[static_cast<size_t>(i) * 4 + c];
    for (int32_t i = 0; i < n; ++i) {
        uint8_t* p = first + step * i;
        const uint32_t* in = line.data() + static_cast<size_t>(i + 2 * r + 1) * 4;  // past the end only when unused
        const uint32_t* out = line.data() + static_cast<size_t>(i) * 4;
        for (int c = 0; c < 4; ++c) {
            p[c] = static_cast<uint8_t>((sum[c] + half) / span);
            if (i + 1 < n) sum[c] += in[c] - out[c];
        }
    }
}

}  // namespace

void blur32(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t radius) {
    if (!pixels || width <= 0 || height <= 0 || radius <= 0) return;
    // Three passes of a third of the radius each spread about as far as one of the radius.
    const int32_t r = std::max(1, radius / 3);
    std::vector<uint32_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int32_t y = 0; y < height; ++y) boxPass(pixels + static_cast<ptrdiff_t>(y) * stride, width, 4, r, line);
        for (int32_t x = 0; x < width; ++x) boxPass(pixels + static_cast<ptrdiff_t>(x) * 4, height, stride, r, line);
    }
}

}  // namespace yx::content::ui::raster
