// Every picture reader of the drawing library on arbitrary bytes: BMP, JPEG, SZDD-wrapped
// pictures, cursor and icon files and the SZDD expander itself must fail cleanly, never crash.
#include <cstddef>
#include <cstdint>

#include "platform/gui/draw/image_io.h"
#include "platform/gui/draw/lz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    if (auto s = yx::gdi::readPicture(data, size)) {
        // A picture that loads is fully addressable.
        volatile uint32_t sink = s->getColor(s->width - 1, s->height - 1);
        (void)sink;
    }
    yx::gdi::CursorImage c;
    if (yx::gdi::readCursorFile(data, size, c) && !c.argb.empty()) {
        volatile uint32_t sink = c.argb.back();
        (void)sink;
    }
    yx::gdi::CursorImage icon;
    if (yx::gdi::readIconFile(data, size, icon) && !icon.argb.empty()) {
        volatile uint32_t sink = icon.argb.back();
        (void)sink;
    }
    if (yx::gdi::isSzdd(data, size)) (void)yx::gdi::szddExpand(data, size);
    return 0;
}
