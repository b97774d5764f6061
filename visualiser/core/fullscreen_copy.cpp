#include "visualiser/core/fullscreen_copy.h"

#include <immintrin.h>

#include <cstring>

namespace yx::vis {
namespace {

// 24 bits, a pixel at a time: blue, green, red.
void packRowPlain(const uint32_t* src, int32_t count, uint8_t* dst) {
    for (int32_t x = 0; x < count; ++x, dst += 3) {
        const uint32_t p = src[x];
        dst[0] = uint8_t(p);
        dst[1] = uint8_t(p >> 8);
        dst[2] = uint8_t(p >> 16);
    }
}

// 24 bits, four pixels a shuffle: each 16-byte store carries 12 bytes of pixels and 4 bytes
// that the next group overwrites, so the wide loop stops while at least 6 pixels remain (the
// spill stays inside the row's own bytes) and the rest goes a pixel at a time.
__attribute__((target("ssse3"))) void packRowShuffled(const uint32_t* src, int32_t count, uint8_t* dst) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 6 <= count; x += 4, dst += 12) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(four, order));
    }
    packRowPlain(src + x, count - x, dst);
}

using PackRow = void (*)(const uint32_t*, int32_t, uint8_t*);
PackRow choosePackRow() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? packRowShuffled : packRowPlain;
}

}  // namespace

bool copyFrameToSurface(const uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t stride,
                        const gui::FullScreenLock& s) {
    if (!frame || !s.bits || frameWidth < 1 || frameHeight < 1 || stride < frameWidth) return false;
    if (s.bitCount != 32 && s.bitCount != 24) return false;
    if (s.width < frameWidth || s.height < frameHeight) return false;
    const int64_t bytesPerPixel = s.bitCount / 8;
    const int64_t rowBytes = s.bitCount == 32 ? int64_t(s.width) * 4 : (int64_t(s.width) * 3 + 3) & ~int64_t(3);
    if (s.pitch < rowBytes) return false;
    static const PackRow packRow = choosePackRow();
    const int32_t top = fullScreenTop(s.height, frameHeight);
    const int32_t left = (s.width - frameWidth) / 2;
    for (int32_t y = 0; y < frameHeight; ++y) {
        const uint32_t* src = frame + size_t(y) * size_t(stride);
        uint8_t* dst = s.bits + int64_t(top + y) * s.pitch + int64_t(left) * bytesPerPixel;
        if (s.bitCount == 32)
            std::memcpy(dst, src, size_t(frameWidth) * 4);
        else
            packRow(src, frameWidth, dst);
    }
    return true;
}

}  // namespace yx::vis
