// Sound rings shared between threads without a lock: the engine mixes and clears its ring
// while the output stage, a stream player or the visualiser copies parts of it out. The two
// sides are kept apart by positions, but not always (a stop the reader has not heard of yet,
// a renderer running late), and then a frame may be the old or the new one, as a sound card
// reading the buffer would see it; a 32-bit frame (a stereo 16-bit frame) is never torn.
//
// Two ways of moving the bytes give that: frame by frame as relaxed atomic words, which a
// race checker can follow, and the library's block copy and fill at memory speed, whose x86
// stores leave an aligned 4-byte frame (it never spans two cache lines) old or new as well.
// Thread-sanitizer builds take the first, every other build the second; the vector kernels
// that write the engine's ring (engine/render/mix_kernels.*) choose the same way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace yx::sys {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kSharedFramesOneByOne = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kSharedFramesOneByOne = true;
#else
inline constexpr bool kSharedFramesOneByOne = false;
#endif
#else
inline constexpr bool kSharedFramesOneByOne = false;
#endif

namespace shared_frames {

// Walks [0, bytes) of `at`: bytes before the first aligned frame and after the last one by
// `byte(i)`, the whole frames between by `frame(i)` (i the byte offset).
template <class Byte, class Frame>
void walk(const void* at, size_t bytes, Byte byte, Frame frame) {
    size_t i = 0;
    for (; i < bytes && (reinterpret_cast<uintptr_t>(at) + i) % 4 != 0; ++i) byte(i);
    for (; i + 4 <= bytes; i += 4) frame(i);
    for (; i < bytes; ++i) byte(i);
}

inline std::atomic_ref<uint8_t> byteAt(const void* p, size_t i) {
    return std::atomic_ref<uint8_t>(static_cast<uint8_t*>(const_cast<void*>(p))[i]);
}
inline std::atomic_ref<uint32_t> frameAt(const void* p, size_t i) {
    return std::atomic_ref<uint32_t>(
        *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(const_cast<void*>(p)) + i));
}

}  // namespace shared_frames

// Frame by frame, whatever the build.
inline void loadSharedFramesOneByOne(void* to, const void* ring, size_t bytes) {
    using namespace shared_frames;
    auto* dst = static_cast<uint8_t*>(to);
    walk(
        ring, bytes, [&](size_t i) { dst[i] = byteAt(ring, i).load(std::memory_order_relaxed); },
        [&](size_t i) {
            const uint32_t w = frameAt(ring, i).load(std::memory_order_relaxed);
            std::memcpy(dst + i, &w, 4);
        });
}
inline void storeSharedFramesOneByOne(void* ring, const void* from, size_t bytes) {
    using namespace shared_frames;
    auto* src = static_cast<const uint8_t*>(from);
    walk(
        ring, bytes, [&](size_t i) { byteAt(ring, i).store(src[i], std::memory_order_relaxed); },
        [&](size_t i) {
            uint32_t w;
            std::memcpy(&w, src + i, 4);
            frameAt(ring, i).store(w, std::memory_order_relaxed);
        });
}
inline void clearSharedFramesOneByOne(void* ring, size_t bytes) {
    using namespace shared_frames;
    walk(
        ring, bytes, [&](size_t i) { byteAt(ring, i).store(0, std::memory_order_relaxed); },
        [&](size_t i) { frameAt(ring, i).store(0, std::memory_order_relaxed); });
}

// Copies bytes out of a ring another thread writes.
inline void loadSharedFrames(void* to, const void* ring, size_t bytes) {
    if constexpr (kSharedFramesOneByOne)
        loadSharedFramesOneByOne(to, ring, bytes);
    else if (bytes > 0)
        std::memcpy(to, ring, bytes);
}
// Copies bytes into a ring another thread reads.
inline void storeSharedFrames(void* ring, const void* from, size_t bytes) {
    if constexpr (kSharedFramesOneByOne)
        storeSharedFramesOneByOne(ring, from, bytes);
    else if (bytes > 0)
        std::memcpy(ring, from, bytes);
}
// Zeroes bytes of a ring another thread reads.
inline void clearSharedFrames(void* ring, size_t bytes) {
    if constexpr (kSharedFramesOneByOne)
        clearSharedFramesOneByOne(ring, bytes);
    else if (bytes > 0)
        std::memset(ring, 0, bytes);
}

}  // namespace yx::sys
