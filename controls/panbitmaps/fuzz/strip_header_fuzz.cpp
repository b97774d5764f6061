// The strip header check on arbitrary bytes taken as a whole file: an accepted header
// describes a block that fits the 64 MiB bound and frames that fit the rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "controls/panbitmaps/strip_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int16_t frames = static_cast<int16_t>(data[0] | data[1] << 8);
    const std::span<const uint8_t> file(data + 2, size - 2);
    const auto g = yx::ctl::checkStripHeader(file, file.size(), frames);
    if (!g) return 0;
    if (g->blockBytes > yx::ctl::kStripMaxBytes || g->pixelOffset >= file.size() || g->frameCount != frames ||
        g->frameHeight < 1 || g->width < 1 || g->rowBytes % 4 != 0 ||
        g->blockBytes != g->rowBytes * static_cast<size_t>(g->frameHeight) * static_cast<size_t>(frames))
        std::abort();
    return 0;
}
