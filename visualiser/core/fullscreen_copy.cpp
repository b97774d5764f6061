#include "visualiser/core/fullscreen_copy.h"

#include <cstring>

namespace yx::vis {

bool copyFrameToSurface(const uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t stride,
                        const gui::FullScreenLock& s) {
    if (!frame || !s.bits || frameWidth < 1 || frameHeight < 1 || stride < frameWidth) return false;
    if (s.bitCount != 32 && s.bitCount != 24) return false;
    if (s.width < frameWidth || s.height < frameHeight) return false;
    const int64_t bytesPerPixel = s.bitCount / 8;
    const int64_t rowBytes = s.bitCount == 32 ? int64_t(s.width) * 4 : (int64_t(s.width) * 3 + 3) & ~int64_t(3);
    if (s.pitch < rowBytes) return false;
    const int32_t top = fullScreenTop(s.height, frameHeight);
    const int32_t left = (s.width - frameWidth) / 2;
    for (int32_t y = 0; y < frameHeight; ++y) {
        const uint32_t* src = frame + size_t(y) * size_t(stride);
        uint8_t* dst = s.bits + int64_t(top + y) * s.pitch + int64_t(left) * bytesPerPixel;
        if (s.bitCount == 32) {
            std::memcpy(dst, src, size_t(frameWidth) * 4);
            continue;
        }
        for (int32_t x = 0; x < frameWidth; ++x) {
            const uint32_t p = src[x];
            dst[0] = uint8_t(p);
            dst[1] = uint8_t(p >> 8);
            dst[2] = uint8_t(p >> 16);
            dst += 3;
        }
    }
    return true;
}

}  // namespace yx::vis
