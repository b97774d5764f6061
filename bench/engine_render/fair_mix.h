// The fair reference for mixing tracks into 16-bit stereo: what a competent plain mixer does.
// Blocks of frames small enough to stay in the first-level cache; every track's interleaved
// 16-bit stereo source is scaled by its left and right gain and added into a float sum (true
// stereo, FMA, vectorised by the compiler); at the end of a block the sum is saturated to 16
// bits into the output. Compiled for AVX2 and FMA where the processor has them, the vectors
// the engine's own kernels choose at run time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yx::bench {

struct FairTrack {
    const int16_t* stereo = nullptr;  // interleaved left, right; at least `frames` frames
    float left = 1.0f, right = 1.0f;  // gains
};

inline constexpr size_t kFairBlockFrames = 1024;

namespace fair_detail {

__attribute__((always_inline)) inline void addTrack(float* __restrict sum, const int16_t* __restrict s, size_t n,
                                                   float left, float right) {
    for (size_t j = 0; j < n; j += 2) {
        sum[j] += float(s[j]) * left;
        sum[j + 1] += float(s[j + 1]) * right;
    }
}

__attribute__((always_inline)) inline void saturate(int16_t* __restrict out, const float* __restrict sum, size_t n) {
    for (size_t j = 0; j < n; ++j) out[j] = int16_t(std::min(std::max(sum[j], -32768.0f), 32767.0f));
}

// One track's sweep over a block and the block's output, each a function of its own: inlined
// into one loop nest the compiler would jam two tracks into one scalar loop.
__attribute__((noinline, target("avx2,fma"))) inline void addTrackAvx2(float* __restrict sum,
                                                                       const int16_t* __restrict s, size_t n,
                                                                       float left, float right) {
    addTrack(sum, s, n, left, right);
}
__attribute__((noinline, target("avx2,fma"))) inline void saturateAvx2(int16_t* __restrict out,
                                                                       const float* __restrict sum, size_t n) {
    saturate(out, sum, n);
}
__attribute__((noinline)) inline void addTrackBase(float* __restrict sum, const int16_t* __restrict s, size_t n,
                                                   float left, float right) {
    addTrack(sum, s, n, left, right);
}
__attribute__((noinline)) inline void saturateBase(int16_t* __restrict out, const float* __restrict sum, size_t n) {
    saturate(out, sum, n);
}

inline bool haveAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

}  // namespace fair_detail

// Mixes `frames` frames of every track into out (2 x frames samples, overwritten).
inline void fairMix(int16_t* out, const std::vector<FairTrack>& tracks, size_t frames) {
    static const bool wide = fair_detail::haveAvx2();
    const auto add = wide ? fair_detail::addTrackAvx2 : fair_detail::addTrackBase;
    const auto store = wide ? fair_detail::saturateAvx2 : fair_detail::saturateBase;
    alignas(64) float sum[2 * kFairBlockFrames];
    for (size_t at = 0; at < frames; at += kFairBlockFrames) {
        const size_t n = 2 * std::min(kFairBlockFrames, frames - at);
        std::fill(sum, sum + n, 0.0f);
        for (const FairTrack& t : tracks) add(sum, t.stereo + 2 * at, n, t.left, t.right);
        store(out + 2 * at, sum, n);
    }
}

inline const char* fairMixVectors() { return fair_detail::haveAvx2() ? "AVX2+FMA" : "SSE2"; }

}  // namespace yx::bench
