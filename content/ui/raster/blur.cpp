#include "content/ui/raster/blur.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace yx::content::ui::raster {

namespace {

// One box pass over a line of n samples spaced `step` apart, each four bytes wide; edges
// repeat the end samples.
void boxPass(uint8_t* first, int32_t n, int32_t step, int32_t r, std::vector<uint8_t>& line) {
    line.resize(static_cast<size_t>(n) * 4);
    for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) line[static_cast<size_t>(i) * 4 + c] = first[static_cast<ptrdiff_t>(i) * step + c];
    const int32_t span = 2 * r + 1;
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int32_t i) { return static_cast<int32_t>(line[static_cast<size_t>(std::clamp(i, 0, n - 1)) * 4 + c]); };
        int32_t sum = 0;
        for (int32_t i = -r; i <= r; ++i) sum += at(i);
        for (int32_t i = 0; i < n; ++i) {
            first[static_cast<ptrdiff_t>(i) * step + c] = static_cast<uint8_t>((sum + span / 2) / span);
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

}  // namespace

void blur32(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t radius) {
    if (!pixels || width <= 0 || height <= 0 || radius <= 0) return;
    // Three passes of a third of the radius each spread about as far as one of the radius.
    const int32_t r = std::max(1, radius / 3);
    std::vector<uint8_t> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int32_t y = 0; y < height; ++y) boxPass(pixels + static_cast<ptrdiff_t>(y) * stride, width, 4, r, line);
        for (int32_t x = 0; x < width; ++x) boxPass(pixels + static_cast<ptrdiff_t>(x) * 4, height, stride, r, line);
    }
}

}  // namespace yx::content::ui::raster
