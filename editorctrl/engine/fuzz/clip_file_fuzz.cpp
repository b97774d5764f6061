// The editor's file reader over arbitrary bytes: it either fails or returns a sample whose
// size matches its frame count and never holds more than the input's data.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "editorctrl/engine/clip_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto r = yx::editor::readClip(std::span<const uint8_t>(data, size));
    if (r.ok()) {
        const auto& s = r.sample;
        if (s.channels < 1 || s.channels > 2) std::abort();
        if (s.data.size() != size_t(s.frames) * size_t(s.channels)) std::abort();
        if (s.data.size() * 2 > size) std::abort();
    }
    return 0;
}
