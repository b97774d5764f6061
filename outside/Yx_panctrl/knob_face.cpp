#include "outside/Yx_panctrl/knob_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kit/numbers.h"

namespace yx::ctl {

bool KnobStrip::usable() const {
    return pixels != 0 && width > 0 && height > 0 && count > 0 && (bytesPerPixel == 3 || bytesPerPixel == 4) &&
           static_cast<int64_t>(height) * count <= 1 << 20 && width <= 1 << 14;
}

void KnobFace::setValue(float v) { value_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void KnobFace::setFormat(int32_t rowsBottomUp, int32_t bytesPerPixel) {
    strip_.rowsBottomUp = rowsBottomUp != 0;
    strip_.bytesPerPixel = bytesPerPixel;
}

void KnobFace::setStrip(int32_t width, int32_t height, int32_t count, intptr_t pixels) {
    strip_.width = width;
    strip_.height = height;
    strip_.count = count;
    strip_.pixels = pixels;
}

int32_t KnobFace::frame() const {
    if (strip_.count <= 1) return 0;
    kit::Long f = 0;
    if (!kit::roundToLong(static_cast<double>(value_) * (strip_.count - 1), f)) return 0;
    return std::clamp<int32_t>(f, 0, strip_.count - 1);
}

bool KnobFace::draw(gdi::Surface& target) const {
    const KnobStrip& s = strip_;
    if (!s.usable() || target.bitCount != 32 || target.bits == nullptr) return false;
    const size_t stride = (static_cast<size_t>(s.width) * static_cast<size_t>(s.bytesPerPixel) + 3) & ~size_t(3);
    const int32_t stripRows = s.height * s.count;
    const auto* base = reinterpret_cast<const uint8_t*>(s.pixels);
    const int32_t ox = (target.width - s.width) / 2, oy = (target.height - s.height) / 2;
    const int32_t x0 = std::max(0, -ox), x1 = std::min(s.width, target.width - ox);
    const int32_t y0 = std::max(0, -oy), y1 = std::min(s.height, target.height - oy);
    if (x0 >= x1 || y0 >= y1) return true;
    const int32_t first = frame() * s.height;
    const std::lock_guard<std::mutex> lock(target.guard);
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t visualRow = first + y;
        const int32_t memoryRow = s.rowsBottomUp ? stripRows - 1 - visualRow : visualRow;
        const uint8_t* src = base + stride * static_cast<size_t>(memoryRow) + static_cast<size_t>(x0) * s.bytesPerPixel;
        auto* dst = reinterpret_cast<uint32_t*>(target.row(oy + y)) + ox + x0;
        if (s.bytesPerPixel == 4) {
            for (int32_t x = x0; x < x1; ++x, src += 4) *dst++ = (src[0] | src[1] << 8 | src[2] << 16);
        } else {
            for (int32_t x = x0; x < x1; ++x, src += 3) *dst++ = (src[0] | src[1] << 8 | src[2] << 16);
        }
    }
    return true;
}

}  // namespace yx::ctl
