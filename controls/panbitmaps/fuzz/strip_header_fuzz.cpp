// A pan-knob strip file on arbitrary bytes, read the way the control reads it: the first two
// bytes are the frame count, the rest is the file. The header check's geometry must fit the
// file and the 64 MiB bound, and the control's block read must give exactly the pixel block
// the file holds at that offset, or no buffer at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "controls/panbitmaps/pan_bitmaps_ctrl.h"
#include "controls/panbitmaps/strip_header.h"
#include "fuzz/harness_files.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "strip fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    yx::fuzzing::harnessRoot("strip_fuzz", {"c:\\strips"});
    const int16_t frames = static_cast<int16_t>(data[0] | data[1] << 8);
    const std::span<const uint8_t> file(data + 2, size - 2);
    const auto g = yx::ctl::checkStripHeader(file, file.size(), frames);
    if (g)
        check(g->blockBytes <= yx::ctl::kStripMaxBytes && g->pixelOffset < file.size() && g->frameCount == frames &&
                  g->frameHeight >= 1 && g->width >= 1 && g->rowBytes % 4 == 0 &&
                  g->blockBytes == g->rowBytes * static_cast<size_t>(g->frameHeight) * static_cast<size_t>(frames),
              "the geometry does not fit");

    const char* path = "c:\\strips\\knob.bmp";
    yx::fuzzing::placeInput(path, file.data(), file.size());
    yx::ctl::PanBitmapsCtrl ctrl;
    const bool loaded = ctrl.loadBitmap(path, frames).value != 0;
    const bool whole = g && g->blockBytes <= file.size() - g->pixelOffset;
    check(loaded == whole, "the control took a file the check refused, or refused a whole one");
    if (!loaded) {
        check(ctrl.getBuffer() == 0 && ctrl.getSizeX() == 0, "a refused file left a buffer");
        return 0;
    }
    check(ctrl.getSizeX() == g->width && ctrl.getSizeY() == g->frameHeight && ctrl.frameCount() == frames &&
              ctrl.getBytePerPixel() == g->bytesPerPixel && (ctrl.isTopDown().value != 0) == g->bottomUp,
          "the control's geometry differs from the check's");
    const auto* buffer = reinterpret_cast<const uint8_t*>(ctrl.getBuffer());
    check(buffer && std::memcmp(buffer, file.data() + g->pixelOffset, g->blockBytes) == 0,
          "the buffer is not the file's pixel block");
    return 0;
}
