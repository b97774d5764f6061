/*
 * Picks one frame of a picture strip by the knob's value and copies it, centred and clipped, into
 * a 32-bit surface. setFormat and setStrip only record the strip's description and set
 * convertedFrame_ to -1. draw checks the strip with usable(), asks frame() for the index, and
 * calls convert only when that index differs from the cached one. convert reads that frame's rows
 * in place at the host's address, in either row order at 3 or 4 bytes per pixel, into 0x00RRGGBB
 * words in converted_, which draw then copies row by row under the surface's lock.
 */
#include "outside/Yx_panctrl/knob_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kit/numbers.h"

namespace yx::ctl {
namespace {

// Blue, green and red bytes as 0x00RRGGBB.
uint32_t pixel(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }

}  // namespace

bool KnobStrip::usable() const {
    // The product is taken in 64 bits so the check itself cannot overflow; capping the strip at
    // 1<<20 rows and 1<<14 columns keeps stripRows and the row indices in convert within int32_t.
    return pixels != 0 && width > 0 && height > 0 && count > 0 && (bytesPerPixel == 3 || bytesPerPixel == 4) &&
           static_cast<int64_t>(height) * count <= 1 << 20 && width <= 1 << 14;
}

// NaN must be caught first because std::clamp passes a NaN through unchanged, as every comparison
// with it is false.
void KnobFace::setValue(float v) { value_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void KnobFace::setFormat(int32_t rowsBottomUp, int32_t bytesPerPixel) {
    strip_.rowsBottomUp = rowsBottomUp != 0;
    strip_.bytesPerPixel = bytesPerPixel;
    // Forces the next draw to convert again, since the cached words were read with the old row
    // order or pixel size.
    convertedFrame_ = -1;
}

void KnobFace::setStrip(int32_t width, int32_t height, int32_t count, intptr_t pixels) {
    strip_.width = width;
    strip_.height = height;
    strip_.count = count;
    strip_.pixels = pixels;
    convertedFrame_ = -1;  // never drawn from the old strip again
}

// With 61 frames, value 0.5 gives 0.5 x 60 = 30; a failed rounding gives frame 0, and the clamp
// keeps any result inside 0..count-1.
int32_t KnobFace::frame() const {
    if (strip_.count <= 1) return 0;
    kit::Long f = 0;
    if (!kit::roundToLong(static_cast<double>(value_) * (strip_.count - 1), f)) return 0;
    return std::clamp<int32_t>(f, 0, strip_.count - 1);
}

void KnobFace::convert(int32_t frameIndex) const {
    const KnobStrip& s = strip_;
    // Rows are padded to a multiple of 4 bytes: width 5 at 3 bytes is 15 bytes, so (15 + 3) & ~3 =
    // 16.
    const size_t stride = (static_cast<size_t>(s.width) * static_cast<size_t>(s.bytesPerPixel) + 3) & ~size_t(3);
    const int32_t stripRows = s.height * s.count;
    const auto* base = reinterpret_cast<const uint8_t*>(s.pixels);
    converted_.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (int32_t y = 0; y < s.height; ++y) {
        const int32_t visualRow = frameIndex * s.height + y;
        // Bottom-up storage puts the strip's first visual row last: with 5 frames of 8 rows, frame
        // 2 row 0 is visual row 16 and memory row 39 - 16 = 23.
        const int32_t memoryRow = s.rowsBottomUp ? stripRows - 1 - visualRow : visualRow;
        const uint8_t* src = base + stride * static_cast<size_t>(memoryRow);
        uint32_t* dst = converted_.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
        if (s.bytesPerPixel == 4) {
            for (int32_t x = 0; x < s.width; ++x, src += 4) *dst++ = pixel(src);
        } else {
            // Four pixels from three words at a time; the rest one by one.
            int32_t x = 0;
            // Reading the 12 bytes as little-endian words, w[0] holds pixel 0 in its low three
            // bytes and pixel 1's first byte in its top byte, so each output word is stitched from
            // the end of one word and the start of the next.
            for (; x + 4 <= s.width; x += 4, src += 12, dst += 4) {
                uint32_t w[3];
                std::memcpy(w, src, 12);
                dst[0] = w[0] & 0xFFFFFFu;
                dst[1] = (w[0] >> 24 | w[1] << 8) & 0xFFFFFFu;
                dst[2] = (w[1] >> 16 | w[2] << 16) & 0xFFFFFFu;
                dst[3] = w[2] >> 8;
            }
            for (; x < s.width; ++x, src += 3) *dst++ = pixel(src);
        }
    }
    // Set only after every row is written, so the cache index always names what converted_ holds.
    convertedFrame_ = frameIndex;
}

bool KnobFace::draw(gdi::Surface& target) const {
    const KnobStrip& s = strip_;
    if (!s.usable() || target.bitCount != 32 || target.bits == nullptr) return false;
    // A 12 x 10 target and an 8 x 8 frame give ox 2 and oy 1; a 4 x 4 target gives ox -2, so x0 =
    // 2 and x1 = min(8, 4 + 2) = 6, the frame's middle four columns.
    const int32_t ox = (target.width - s.width) / 2, oy = (target.height - s.height) / 2;
    const int32_t x0 = std::max(0, -ox), x1 = std::min(s.width, target.width - ox);
    const int32_t y0 = std::max(0, -oy), y1 = std::min(s.height, target.height - oy);
    // A frame lying wholly outside the target counts as drawn, with nothing copied.
    if (x0 >= x1 || y0 >= y1) return true;
    // Conversion happens before the lock is taken, so the surface is held only for the row copies.
    if (const int32_t f = frame(); f != convertedFrame_) convert(f);
    const std::lock_guard<std::mutex> lock(target.guard);
    const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
    for (int32_t y = y0; y < y1; ++y)
        std::memcpy(reinterpret_cast<uint32_t*>(target.row(oy + y)) + ox + x0,
                    converted_.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width) + x0, bytes);
    return true;
}

}  // namespace yx::ctl
