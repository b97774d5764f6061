#include "engine/render/mix_kernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define YX_MIX_AVX2 1
#endif

#include "engine/codec/zul_codec.h"
#include "engine/render/render.h"

namespace yx::engine {

namespace {

inline int16_t saturate16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// v x g in 32 bits: its upper 16 bits, or the sign's limit when the product overflows.
template <bool CheckOverflow>
inline int32_t contribution(int32_t v, int32_t g) {
    if constexpr (CheckOverflow) {
        const int64_t p = int64_t(v) * g;
        if (p > INT32_MAX) return 32767;
        if (p < INT32_MIN) return -32768;
        return int32_t(p) >> 16;
    } else {
        return (v * g) >> 16;
    }
}

// Gains for which v x g cannot overflow 32 bits: |v| <= 32768 for .zul values, <= 16384 for
// WAV values. Inside them the contribution also fits 16 bits.
inline bool zulGainNeedsCheck(int32_t g) { return g <= -65536 || g > 65536; }
inline bool wavGainNeedsCheck(int32_t g) { return g <= -131072 || g > 131072; }

// Adds n values with gain g into every other sample of dst (one channel).
template <bool Check>
void mixValuesReference(const int16_t* values, int64_t n, int16_t* dst, int32_t g) {
    for (int64_t i = 0; i < n; ++i) dst[2 * i] = saturate16(dst[2 * i] + contribution<Check>(values[i], g));
}

// ---------------------------------------------------------------- reference loops

// Decodes into values (one per frame) unless Silent.
template <bool Silent>
void decodeZulReference(ZulPass& z, int16_t* values) {
    const uint8_t* buf = z.buf;
    int32_t src = z.src;
    uint16_t value = z.value;
    int64_t emitted = z.emitted;
    auto emit = [&] {
        if constexpr (!Silent) values[emitted] = int16_t(value);
        ++emitted;
    };
    auto playEntry = [&](int e) {
        const uint16_t* w = z.dict + size_t(e) * 8;
        for (int i = 0; i < kLongestDefinition; ++i) {
            const uint16_t d = w[i];
            if (d == kDictionaryEnd) break;
            value = uint16_t(value + d);
            emit();
        }
    };
    if (z.start) {
        z.start = false;
        emit();
    }
    while (emitted < z.want && src < z.dataEnd) {
        const uint8_t c = buf[src];
        if (c < kZulFirstDefineCode) {
            playEntry(c);
            src += 1;
        } else if (c == kZulSingleDeltaCode) {
            if (src + 2 > z.hardEnd) {
                z.cut = true;
                break;
            }
            value = uint16_t(value + uint16_t(z.deltas[buf[src + 1]]));
            emit();
            src += 2;
        } else {
            const int n = c - 243;
            if (src + 2 + n > z.hardEnd) {
                z.cut = true;
                break;
            }
            // Define and play: the words just written are the ones played (n <= 11).
            uint16_t* w = z.dict + size_t(buf[src + 1]) * 8;
            const uint8_t* idx = buf + src + 2;
            for (int i = 0; i < n; ++i) {
                const uint16_t d = uint16_t(z.deltas[idx[i]]);
                w[i] = d;
                value = uint16_t(value + d);
                emit();
            }
            w[n] = kDictionaryEnd;
            src += 2 + n;
        }
    }
    z.src = src;
    z.value = value;
    z.emitted = emitted;
}

void mixValuesChecked(const int16_t* values, int64_t n, int16_t* dst, int32_t g) {
    if (zulGainNeedsCheck(g)) mixValuesReference<true>(values, n, dst, g);
    else mixValuesReference<false>(values, n, dst, g);
}

// dstRight null: one channel.
void mixZulReference(ZulPass& z, int16_t* dst, int32_t g, int16_t* dstRight = nullptr, int32_t gRight = 0) {
    if (!dst) {
        decodeZulReference<true>(z, nullptr);
        return;
    }
    // One slice at most, plus one code's overshoot; per thread, as either thread renders.
    thread_local std::vector<int16_t> own;
    own.resize(size_t(z.want) + kLongestDefinition + 1);
    const int64_t first = z.emitted;
    decodeZulReference<false>(z, own.data());
    const int64_t n = z.emitted - first;
    mixValuesChecked(own.data() + first, n, dst + 2 * first, g);
    if (dstRight) mixValuesChecked(own.data() + first, n, dstRight + 2 * first, gRight);
}

template <int Rep, bool EightBit, bool Stereo>
constexpr int kFrameBytes = (EightBit ? 1 : 2) * (Stereo ? 2 : 1);

// Source frames to mix: all that are left, but no more than reach dstEnd.
template <int Rep, bool EightBit, bool Stereo>
int64_t wavFrames(const WavPass& w) {
    const int64_t available = (w.srcEnd - w.src) / kFrameBytes<Rep, EightBit, Stereo>;
    const int64_t framesLeft = (w.dstEnd - w.dst + 1) / 2;
    return std::min<int64_t>(available, (framesLeft + Rep - 1) / Rep);
}

template <bool EightBit>
inline int16_t wavValue(const uint8_t* s) {
    if constexpr (EightBit) return int16_t((int32_t(s[0]) - 128) * 128);
    else return int16_t(int16_t(uint16_t(s[0] | s[1] << 8)) >> 1);
}

// The WAV inner loop for one format, one source frame at a time.
template <int Rep, bool EightBit, bool Stereo, bool CheckOverflow>
void wavReference(WavPass& w, int32_t g) {
    constexpr int kBytes = kFrameBytes<Rep, EightBit, Stereo>;
    const int64_t n = wavFrames<Rep, EightBit, Stereo>(w);
    const uint8_t* s = w.src;
    int16_t* d = w.dst;
    for (int64_t i = 0; i < n; ++i) {
        const int32_t c = contribution<CheckOverflow>(wavValue<EightBit>(s + i * kBytes), g);
        for (int k = 0; k < Rep; ++k) {
            int16_t& o = d[(i * Rep + k) * 2];
            o = saturate16(o + c);
        }
    }
    w.src += n * kBytes;
    w.dst += n * Rep * 2;
}

// ---------------------------------------------------------------- block loops

// Values per scratch block: small enough for the first-level cache.
constexpr int kBlock = 1024;
// Room behind a block for the last code's overshoot and a whole 16-word entry copy.
constexpr int kBlockSlack = 32;

#if defined(__SSE2__)
// (v x g) >> 16 for eight values, with g = hi x 65536 + lo (lo unsigned): v x hi plus the
// signed-by-unsigned high product. Exact when the 32-bit product does not overflow.
inline __m128i contribution8(__m128i v, __m128i gainHi, __m128i gainLo) {
    const __m128i whole = _mm_mullo_epi16(v, gainHi);
    const __m128i high = _mm_mulhi_epu16(v, gainLo);
    const __m128i fix = _mm_and_si128(_mm_srai_epi16(v, 15), gainLo);  // v < 0 read as v + 65536
    return _mm_add_epi16(whole, _mm_sub_epi16(high, fix));
}
#endif

// Adds n values with gain g (no overflow possible) into every other sample of dst. A vector
// covers eight frames and rewrites the other channel's samples unchanged; the last frame is
// left to the scalar tail so that nothing past the pass's own frames is touched.
void mixValuesBlock(const int16_t* values, int64_t n, int16_t* dst, int32_t g) {
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i gainHi = _mm_set1_epi16(int16_t(g >> 16));
    const __m128i gainLo = _mm_set1_epi16(int16_t(uint16_t(uint32_t(g))));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 < n; i += 8) {
        const __m128i c = contribution8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)), gainHi, gainLo);
        __m128i* p = reinterpret_cast<__m128i*>(dst + 2 * i);
        _mm_storeu_si128(p, _mm_adds_epi16(_mm_loadu_si128(p), _mm_unpacklo_epi16(c, zero)));
        _mm_storeu_si128(p + 1, _mm_adds_epi16(_mm_loadu_si128(p + 1), _mm_unpackhi_epi16(c, zero)));
    }
#endif
    for (; i < n; ++i) dst[2 * i] = saturate16(dst[2 * i] + contribution<false>(values[i], g));
}

inline void mixValues(const int16_t* values, int64_t n, int16_t* dst, int32_t g, bool check) {
    if (check) mixValuesReference<true>(values, n, dst, g);
    else mixValuesBlock(values, n, dst, g);
}

// values[i] = value + deltas[0] + .. + deltas[i] in 16 bits; returns the last value.
uint16_t runningValues(const uint16_t* deltas, int n, uint16_t value, int16_t* values) {
    int i = 0;
#if defined(__SSE2__)
    __m128i carry = _mm_set1_epi16(int16_t(value));
    for (; i + 8 <= n; i += 8) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(deltas + i));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi16(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i), x);
        carry = _mm_shufflehi_epi16(x, 0xFF);
        carry = _mm_unpackhi_epi64(carry, carry);
    }
    value = uint16_t(_mm_cvtsi128_si32(carry));
#endif
    for (; i < n; ++i) {
        value = uint16_t(value + deltas[i]);
        values[i] = int16_t(value);
    }
    return value;
}

// runningValues and mixValuesBlock in one pass: the values stay in registers.
uint16_t mixRunningValues(const uint16_t* deltas, int n, uint16_t value, int16_t* dst, int32_t g) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i gainHi = _mm_set1_epi16(int16_t(g >> 16));
    const __m128i gainLo = _mm_set1_epi16(int16_t(uint16_t(uint32_t(g))));
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = _mm_set1_epi16(int16_t(value));
    for (; i + 8 < n; i += 8) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(deltas + i));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi16(x, _mm_slli_si128(x, 8));
        __m128i total = _mm_shufflehi_epi16(x, 0xFF);
        total = _mm_unpackhi_epi64(total, total);
        x = _mm_add_epi16(x, carry);
        carry = _mm_add_epi16(carry, total);
        const __m128i c = contribution8(x, gainHi, gainLo);
        __m128i* p = reinterpret_cast<__m128i*>(dst + 2 * i);
        _mm_storeu_si128(p, _mm_adds_epi16(_mm_loadu_si128(p), _mm_unpacklo_epi16(c, zero)));
        _mm_storeu_si128(p + 1, _mm_adds_epi16(_mm_loadu_si128(p + 1), _mm_unpackhi_epi16(c, zero)));
    }
    value = uint16_t(_mm_cvtsi128_si32(carry));
#endif
    for (; i < n; ++i) {
        value = uint16_t(value + deltas[i]);
        dst[2 * i] = saturate16(dst[2 * i] + contribution<false>(int16_t(value), g));
    }
    return value;
}

#if defined(YX_MIX_AVX2)
__attribute__((target("avx2"))) inline void addInto(int16_t* p, __m256i c) {
    __m256i* q = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(q, _mm256_adds_epi16(_mm256_loadu_si256(q), c));
}

// Adds sixteen interleaved frames to p with saturation: lo holds frames 0-3 and 8-11, hi
// frames 4-7 and 12-15 (as the 16-bit unpacks leave them).
__attribute__((target("avx2"))) inline void addFrames(int16_t* p, __m256i lo, __m256i hi) {
    addInto(p, _mm256_permute2x128_si256(lo, hi, 0x20));
    addInto(p + 16, _mm256_permute2x128_si256(lo, hi, 0x31));
}

// The running sums of sixteen 16-bit deltas (lane i holds deltas 0..i) and, in every lane of
// total, all sixteen: the total is taken from the sums before any carry is added, so that a
// caller's carry waits for one add a step.
__attribute__((target("avx2"))) inline __m256i prefixSums16(__m256i x, __m256i& total) {
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));  // sums within each half
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
    __m256i last = _mm256_shufflehi_epi16(x, 0xFF);
    last = _mm256_unpackhi_epi64(last, last);                              // each half's total
    x = _mm256_add_epi16(x, _mm256_permute2x128_si256(last, last, 0x08));  // the low half's into the high
    last = _mm256_shufflehi_epi16(x, 0xFF);
    last = _mm256_unpackhi_epi64(last, last);
    total = _mm256_permute2x128_si256(last, last, 0x11);
    return x;
}

// mixRunningValues sixteen values at a time, for processors that have AVX2.
__attribute__((target("avx2"))) uint16_t mixRunningValuesAvx2(const uint16_t* deltas, int n, uint16_t value,
                                                               int16_t* dst, int32_t g) {
    int i = 0;
    const __m256i gainHi = _mm256_set1_epi16(int16_t(g >> 16));
    const __m256i gainLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(g))));
    const __m256i zero = _mm256_setzero_si256();
    __m256i carry = _mm256_set1_epi16(int16_t(value));
    for (; i + 16 < n; i += 16) {
        __m256i total;
        __m256i x = prefixSums16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(deltas + i)), total);
        x = _mm256_add_epi16(x, carry);
        carry = _mm256_add_epi16(carry, total);
        const __m256i whole = _mm256_mullo_epi16(x, gainHi);
        const __m256i high = _mm256_mulhi_epu16(x, gainLo);
        const __m256i fix = _mm256_and_si256(_mm256_srai_epi16(x, 15), gainLo);
        const __m256i c = _mm256_add_epi16(whole, _mm256_sub_epi16(high, fix));
        const __m256i lo = _mm256_unpacklo_epi16(c, zero);  // frames 0-3 and 8-11
        const __m256i hi = _mm256_unpackhi_epi16(c, zero);  // frames 4-7 and 12-15
        addFrames(dst + 2 * i, lo, hi);
    }
    value = uint16_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(carry)));
    for (; i < n; ++i) {
        value = uint16_t(value + deltas[i]);
        const int32_t v = int32_t(dst[2 * i]) + ((int32_t(int16_t(value)) * g) >> 16);
        dst[2 * i] = int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
    return value;
}

// runningValues sixteen values at a time, for processors that have AVX2: the carry waits
// for one add a step.
__attribute__((target("avx2"))) uint16_t runningValuesAvx2(const uint16_t* deltas, int n, uint16_t value,
                                                            int16_t* values) {
    int i = 0;
    __m256i carry = _mm256_set1_epi16(int16_t(value));
    for (; i + 16 <= n; i += 16) {
        __m256i total;
        const __m256i x = prefixSums16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(deltas + i)), total);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), _mm256_add_epi16(x, carry));
        carry = _mm256_add_epi16(carry, total);
    }
    value = uint16_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(carry)));
    for (; i < n; ++i) {
        value = uint16_t(value + deltas[i]);
        values[i] = int16_t(value);
    }
    return value;
}

// mixRunningValuesAvx2 into both channels, each value with its own gain per channel.
__attribute__((target("avx2"))) uint16_t mixRunningValuesBothAvx2(const uint16_t* deltas, int n, uint16_t value,
                                                                   int16_t* dst, int32_t g, int32_t gRight) {
    int i = 0;
    const __m256i gainHi = _mm256_set1_epi16(int16_t(g >> 16));
    const __m256i gainLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(g))));
    const __m256i rightHi = _mm256_set1_epi16(int16_t(gRight >> 16));
    const __m256i rightLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(gRight))));
    __m256i carry = _mm256_set1_epi16(int16_t(value));
    for (; i + 16 < n; i += 16) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(deltas + i));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
        __m256i last = _mm256_shufflehi_epi16(x, 0xFF);
        last = _mm256_unpackhi_epi64(last, last);
        x = _mm256_add_epi16(x, _mm256_permute2x128_si256(last, last, 0x08));
        last = _mm256_shufflehi_epi16(x, 0xFF);
        last = _mm256_unpackhi_epi64(last, last);
        const __m256i total = _mm256_permute2x128_si256(last, last, 0x11);
        x = _mm256_add_epi16(x, carry);
        carry = _mm256_add_epi16(carry, total);
        const __m256i fix = _mm256_srai_epi16(x, 15);
        const __m256i c = _mm256_add_epi16(_mm256_mullo_epi16(x, gainHi),
                                           _mm256_sub_epi16(_mm256_mulhi_epu16(x, gainLo), _mm256_and_si256(fix, gainLo)));
        const __m256i o = _mm256_add_epi16(_mm256_mullo_epi16(x, rightHi),
                                           _mm256_sub_epi16(_mm256_mulhi_epu16(x, rightLo), _mm256_and_si256(fix, rightLo)));
        const __m256i lo = _mm256_unpacklo_epi16(c, o);  // frames 0-3 and 8-11
        const __m256i hi = _mm256_unpackhi_epi16(c, o);  // frames 4-7 and 12-15
        addFrames(dst + 2 * i, lo, hi);
    }
    value = uint16_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(carry)));
    for (; i < n; ++i) {
        value = uint16_t(value + deltas[i]);
        dst[2 * i] = saturate16(dst[2 * i] + contribution<false>(int16_t(value), g));
        dst[2 * i + 1] = saturate16(dst[2 * i + 1] + contribution<false>(int16_t(value), gRight));
    }
    return value;
}

// Adds n values x g into every other sample of dst (one channel), sixteen at a time; Both
// adds them x gRight into the samples between too. The last value goes to the scalar tail so
// that nothing past the pass's own frames is touched. Only for gains that cannot overflow.
template <bool Both>
__attribute__((target("avx2"))) void mixValuesAvx2(const int16_t* values, int64_t n, int16_t* dst, int32_t g,
                                                   int32_t gRight) {
    int64_t i = 0;
    const __m256i gainHi = _mm256_set1_epi16(int16_t(g >> 16));
    const __m256i gainLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(g))));
    const __m256i rightHi = _mm256_set1_epi16(int16_t(gRight >> 16));
    const __m256i rightLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(gRight))));
    for (; i + 16 < n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
        const __m256i fix = _mm256_srai_epi16(x, 15);
        const __m256i c = _mm256_add_epi16(_mm256_mullo_epi16(x, gainHi),
                                           _mm256_sub_epi16(_mm256_mulhi_epu16(x, gainLo), _mm256_and_si256(fix, gainLo)));
        __m256i o = _mm256_setzero_si256();
        if constexpr (Both)
            o = _mm256_add_epi16(_mm256_mullo_epi16(x, rightHi),
                                 _mm256_sub_epi16(_mm256_mulhi_epu16(x, rightLo), _mm256_and_si256(fix, rightLo)));
        const __m256i lo = _mm256_unpacklo_epi16(c, o);  // frames 0-3 and 8-11
        const __m256i hi = _mm256_unpackhi_epi16(c, o);  // frames 4-7 and 12-15
        addFrames(dst + 2 * i, lo, hi);
    }
    for (; i < n; ++i) {
        dst[2 * i] = saturate16(dst[2 * i] + contribution<false>(values[i], g));
        if constexpr (Both) dst[2 * i + 1] = saturate16(dst[2 * i + 1] + contribution<false>(values[i], gRight));
    }
}

// Read once at load time; the feature data may not be set up yet, so it is asked for first.
const bool kHaveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Copies dictionary entry w (16 words, always inside the dictionary) to out; returns how
// many of them play: up to the first end mark, at most 11.
inline int copyEntry(const uint16_t* w, uint16_t* out) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), b);
    const __m128i end = _mm_set1_epi16(int16_t(kDictionaryEnd));
    const unsigned marks =
        unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, end), _mm_cmpeq_epi16(b, end))));
    return __builtin_ctz(marks | (1u << kLongestDefinition));
#else
    int k = 0;
    for (; k < kLongestDefinition && w[k] != kDictionaryEnd; ++k) out[k] = w[k];
    return k;
#endif
}

#if defined(__SSE2__)
constexpr uint8_t kZulPairDefineCode = kZulFirstDefineCode + 1;

// Code classes for the branch-free loop: 0 plays an entry, 1 defines a pair (245 e a b),
// 2 anything else (244, 246..255), left to the general loop.
constexpr std::array<uint8_t, 256> kCodeClass = [] {
    std::array<uint8_t, 256> k{};
    for (int c = kZulFirstDefineCode; c < 256; ++c) k[size_t(c)] = c == kZulPairDefineCode ? 1 : 2;
    return k;
}();

// Lanes a pair definition writes: two deltas and the end mark; by class (0 or 1).
alignas(16) constexpr uint16_t kPairLanes[2][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                                  {0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0}};

// One code of class 0 or 1, code[1..3] readable either way. The entry's first eight words
// are read and written back whole: a play writes back what was there, a definition its two
// deltas and the end mark. Copies the played words to out (16 words) and returns their size
// in bytes. Plays and definitions come in no predictable order, so nothing here branches on
// which one it is.
inline size_t playOrDefinePair(uint32_t cls, const uint8_t* code, uint16_t* dict, const int16_t* table, uint16_t* out) {
    uint16_t* w = dict + size_t(code[cls]) * 8;  // the entry: c itself, or the one defined
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i defined = _mm_insert_epi16(_mm_insert_epi16(_mm_set_epi16(0, 0, 0, 0, 0, -1, 0, 0), table[code[2]], 0),
                                             table[code[3]], 1);
    const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kPairLanes[cls]));
    const __m128i first = _mm_xor_si128(x, _mm_and_si128(_mm_xor_si128(x, defined), lanes));
    // A play rewrites nothing: its store goes to scratch behind the copy.
    uint16_t* sink = cls ? w : out + 16;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sink), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    const __m128i end = _mm_set1_epi16(int16_t(kDictionaryEnd));
    const unsigned marks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(first, end)));  // two bits a word
    // The lowest mark's bit number is the byte offset of the first end mark.
    if (marks != 0) [[likely]] return size_t(__builtin_ctz(marks));
    // Eight words or more (only plays of long definitions): up to three more.
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), second);
    const unsigned more = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(second, end)));
    return 16 + size_t(__builtin_ctz(more | (1u << (2 * (kLongestDefinition - 8)))));
}

// Plays and pair definitions while out is below outEnd, the code below end and of class 0
// or 1; returns where it stopped.
const uint8_t* playsAndPairs(const uint8_t* p, const uint8_t* end, uint16_t*& out, const uint16_t* outEnd,
                             uint16_t* dict, const int16_t* table) {
    uint16_t* o = out;
    while (o < outEnd && p < end) {
        const uint8_t c = *p;
        const uint32_t cls = kCodeClass[c];
        if (cls > 1) break;
        o = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(o) + playOrDefinePair(cls, p, dict, table, o));
        p = c == kZulPairDefineCode ? p + 4 : p + 1;
    }
    out = o;
    return p;
}
#endif

// Decodes a block of deltas at a time (the serial part: one table copy per code), then
// turns them into values and mixes them in vector loops; with dstRight into both channels.
void mixZulBlock(ZulPass& z, int16_t* dst, int32_t g, bool wide, int16_t* dstRight = nullptr, int32_t gRight = 0) {
    alignas(16) uint16_t deltas[kBlock + kBlockSlack];
    alignas(16) int16_t values[kBlock + kBlockSlack];
    const uint8_t* const buf = z.buf;
    uint16_t* const dict = z.dict;
    const int16_t* const table = z.deltas;
    const int32_t dataEnd = z.dataEnd, hardEnd = z.hardEnd;
    const bool check = zulGainNeedsCheck(g);
    int32_t src = z.src;
    uint16_t value = z.value;
    int64_t emitted = z.emitted;
    bool cut = false;
    bool start = z.start;
    z.start = false;
    // Below fastEnd a code's next three bytes are inside the window.
    const int32_t fastEnd = std::min(dataEnd, hardEnd - 3);
    while (!cut && emitted < z.want && src < dataEnd) {
        const int target = int(std::min<int64_t>(z.want - emitted, kBlock));
        int n = 0;
        if (start) {
            deltas[n++] = 0;
            start = false;
        }
        while (n < target && src < dataEnd) {
#if defined(__SSE2__)
            // Plays and pair definitions (what the encoder writes) without a branch between
            // them: the two kinds come in no predictable order.
            if (src < fastEnd) {
                uint16_t* o = deltas + n;
                src = int32_t(playsAndPairs(buf + src, buf + fastEnd, o, deltas + target, dict, table) - buf);
                n = int(o - deltas);
                if (n >= target || src >= dataEnd) break;
            }
#endif
            const uint8_t c = buf[src];
            if (c < kZulFirstDefineCode) {
                n += copyEntry(dict + size_t(c) * 8, deltas + n);
                src += 1;
            } else if (c == kZulSingleDeltaCode) {
                if (src + 2 > hardEnd) {
                    cut = true;
                    break;
                }
                deltas[n++] = uint16_t(table[buf[src + 1]]);
                src += 2;
            } else {
                const int k = c - 243;
                if (src + 2 + k > hardEnd) {
                    cut = true;
                    break;
                }
                uint16_t* w = dict + size_t(buf[src + 1]) * 8;
                const uint8_t* idx = buf + src + 2;
                for (int i = 0; i < k; ++i) w[i] = deltas[n + i] = uint16_t(table[idx[i]]);
                w[k] = kDictionaryEnd;
                n += k;
                src += 2 + k;
            }
        }
        if (dstRight) {
#if defined(YX_MIX_AVX2)
            if (wide && !check && !zulGainNeedsCheck(gRight)) {
                value = mixRunningValuesBothAvx2(deltas, n, value, dst + 2 * emitted, g, gRight);
                emitted += n;
                continue;
            }
#endif
            value = runningValues(deltas, n, value, values);
            mixValues(values, n, dst + 2 * emitted, g, check);
            mixValues(values, n, dstRight + 2 * emitted, gRight, zulGainNeedsCheck(gRight));
        } else if (dst && !check) {
#if defined(YX_MIX_AVX2)
            if (wide) value = mixRunningValuesAvx2(deltas, n, value, dst + 2 * emitted, g);
            else value = mixRunningValues(deltas, n, value, dst + 2 * emitted, g);
#else
            value = mixRunningValues(deltas, n, value, dst + 2 * emitted, g);
#endif
        } else if (dst) {
            value = runningValues(deltas, n, value, values);
            mixValuesReference<true>(values, n, dst + 2 * emitted, g);
        } else {
            for (int i = 0; i < n; ++i) value = uint16_t(value + deltas[i]);
        }
        emitted += n;
    }
    z.src = src;
    z.value = value;
    z.emitted = emitted;
    z.cut = z.cut || cut;
}

// Values x gain into one channel, or into both with gainRight; wide where the processor and
// the gains allow.
void mixValuesInto(const int16_t* values, int64_t n, int16_t* dst, int32_t g, bool both, int32_t gRight, bool wide) {
#if defined(YX_MIX_AVX2)
    if (wide && !zulGainNeedsCheck(g) && (!both || !zulGainNeedsCheck(gRight))) {
        if (both) mixValuesAvx2<true>(values, n, dst, g, gRight);
        else mixValuesAvx2<false>(values, n, dst, g, 0);
        return;
    }
#else
    (void)wide;
#endif
    mixValues(values, n, dst, g, zulGainNeedsCheck(g));
    if (both) mixValues(values, n, dst + 1, gRight, zulGainNeedsCheck(gRight));
}

// Reads a block of source frames into values (each repeated), then mixes the block.
template <int Rep, bool EightBit, bool Stereo>
void wavBlock(WavPass& w, int32_t g) {
    constexpr int kBytes = kFrameBytes<Rep, EightBit, Stereo>;
    alignas(16) int16_t values[kBlock];
    const bool check = wavGainNeedsCheck(g);
    const int64_t n = wavFrames<Rep, EightBit, Stereo>(w);
    const uint8_t* s = w.src;
    int16_t* d = w.dst;
    for (int64_t done = 0; done < n;) {
        const int m = int(std::min<int64_t>(n - done, kBlock / Rep));
        for (int i = 0; i < m; ++i) {
            const int16_t v = wavValue<EightBit>(s + i * kBytes);
            for (int k = 0; k < Rep; ++k) values[i * Rep + k] = v;
        }
        mixValues(values, int64_t(m) * Rep, d, g, check);
        s += m * kBytes;
        d += m * Rep * 2;
        done += m;
    }
    w.src = s;
    w.dst = d;
}

#if defined(YX_MIX_AVX2)
// The first channel of sixteen source frames as WAV values (16-bit values halved, 8-bit ones
// centred and scaled), in frame order; Doubled: twice those values (they fit 16 bits).
template <bool EightBit, bool Stereo, bool Doubled = false>
__attribute__((target("avx2"))) inline __m256i wavValues16(const uint8_t* s) {
    constexpr int kEightBitShift = Doubled ? 8 : 7;
    if constexpr (EightBit && !Stereo) {
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        return _mm256_slli_epi16(_mm256_sub_epi16(b, _mm256_set1_epi16(128)), kEightBitShift);
    } else if constexpr (EightBit) {
        const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), _mm256_set1_epi16(0xFF));
        return _mm256_slli_epi16(_mm256_sub_epi16(b, _mm256_set1_epi16(128)), kEightBitShift);
    } else if constexpr (!Stereo) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        if constexpr (Doubled) return _mm256_and_si256(x, _mm256_set1_epi16(int16_t(0xFFFE)));
        else return _mm256_srai_epi16(x, 1);
    } else {
        // The low word of each 32-bit frame, sign-extended and halved, then packed back.
        constexpr int kShift = Doubled ? 16 : 17;
        const __m256i a = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), 16), kShift);
        const __m256i b =
            _mm256_srai_epi32(_mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32)), 16), kShift);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        if constexpr (Doubled) return _mm256_and_si256(packed, _mm256_set1_epi16(int16_t(0xFFFE)));
        else return packed;
    }
}

// Gains whose contribution (v x g) >> 16 is one high product: an even gain whose half fits 16
// bits, applied to twice the value (2v x g/2 is the same 32-bit product).
inline bool halfGainFits(int32_t g) { return g % 2 == 0 && g >= -65534 && g <= 65534; }

__attribute__((target("avx2"))) inline __m256i contribution16(__m256i v, __m256i gainHi, __m256i gainLo) {
    const __m256i whole = _mm256_mullo_epi16(v, gainHi);
    const __m256i high = _mm256_mulhi_epu16(v, gainLo);
    const __m256i fix = _mm256_and_si256(_mm256_srai_epi16(v, 15), gainLo);
    return _mm256_add_epi16(whole, _mm256_sub_epi16(high, fix));
}

// The WAV block loop for processors with AVX2: sixteen source frames a step, read, scaled,
// repeated and added to the channel in registers; the last source frame goes to the
// reference loop so that nothing past the pass's own frames is touched. Only for gains that
// cannot overflow. One channel (w.dst on either) rewrites the other channel's samples
// unchanged; Both (w.dst on the left channel) adds the value with its own gain to each
// channel, which gives the bytes of two one-channel passes in one sweep over the ring.
template <int Rep, bool EightBit, bool Stereo, bool Both = false, bool HalfGains = false>
__attribute__((target("avx2"))) void wavWideAvx2(WavPass& w, int32_t g, int32_t gRight = 0) {
    constexpr int kBytes = kFrameBytes<Rep, EightBit, Stereo>;
    int64_t n = wavFrames<Rep, EightBit, Stereo>(w);
    const uint8_t* s = w.src;
    int16_t* d = w.dst;
    // Source frames one at a time until the ring frame is 32-byte aligned (where whole source
    // frames reach that), so that no vector access of the ring splits a cache line.
    const int64_t toAligned = int64_t((32 - (reinterpret_cast<uintptr_t>(d) & 28)) & 31) / 4;
    const int64_t head = toAligned % Rep == 0 ? std::min<int64_t>(toAligned / Rep, n) : 0;
    for (int64_t j = 0; j < head; ++j, s += kBytes) {
        const int16_t v = wavValue<EightBit>(s);
        const int32_t c = contribution<false>(v, g), cRight = contribution<false>(v, gRight);
        for (int k = 0; k < Rep; ++k, d += 2) {
            d[0] = saturate16(d[0] + c);
            if constexpr (Both) d[1] = saturate16(d[1] + cRight);
        }
    }
    n -= head;
    const __m256i gainHi = _mm256_set1_epi16(int16_t(g >> 16));
    const __m256i gainLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(g))));
    const __m256i rightHi = _mm256_set1_epi16(int16_t(gRight >> 16));
    const __m256i rightLo = _mm256_set1_epi16(int16_t(uint16_t(uint32_t(gRight))));
    const __m256i halfGain = _mm256_set1_epi16(int16_t(g / 2));
    const __m256i halfRight = _mm256_set1_epi16(int16_t(gRight / 2));
    int64_t i = 0;
    for (; i + 16 < n; i += 16) {
        const __m256i v = wavValues16<EightBit, Stereo, HalfGains>(s + i * kBytes);
        __m256i c, other = _mm256_setzero_si256();
        if constexpr (HalfGains) {
            c = _mm256_mulhi_epi16(v, halfGain);
            if constexpr (Both) other = _mm256_mulhi_epi16(v, halfRight);
        } else {
            c = contribution16(v, gainHi, gainLo);
            if constexpr (Both) other = contribution16(v, rightHi, rightLo);
        }
        const __m256i lo = _mm256_unpacklo_epi16(c, other);  // frames 0-3 and 8-11, one per 32 bits
        const __m256i hi = _mm256_unpackhi_epi16(c, other);  // frames 4-7 and 12-15
        int16_t* p = d + i * Rep * 2;
        if constexpr (Rep == 1) {
            addFrames(p, lo, hi);
        } else {
            const __m256i ll = _mm256_unpacklo_epi32(lo, lo);  // 0 0 1 1 | 8 8 9 9
            const __m256i lh = _mm256_unpackhi_epi32(lo, lo);  // 2 2 3 3 | 10 10 11 11
            const __m256i hl = _mm256_unpacklo_epi32(hi, hi);  // 4 4 5 5 | 12 12 13 13
            const __m256i hh = _mm256_unpackhi_epi32(hi, hi);  // 6 6 7 7 | 14 14 15 15
            const __m256i pairs[4] = {_mm256_permute2x128_si256(ll, lh, 0x20), _mm256_permute2x128_si256(hl, hh, 0x20),
                                      _mm256_permute2x128_si256(ll, lh, 0x31), _mm256_permute2x128_si256(hl, hh, 0x31)};
            for (int k = 0; k < 4; ++k) {
                if constexpr (Rep == 2) {
                    addInto(p + 16 * k, pairs[k]);
                } else {
                    // Each frame four times: 0 0 0 0 1 1 1 1 | 2 2 2 2 3 3 3 3 from 0 0 1 1 | 2 2 3 3.
                    const __m256i x = _mm256_permute4x64_epi64(pairs[k], 0xD8);  // 0 0 2 2 | 1 1 3 3
                    const __m256i a = _mm256_unpacklo_epi64(x, x);               // 0 0 0 0 | 1 1 1 1
                    const __m256i b = _mm256_unpackhi_epi64(x, x);               // 2 2 2 2 | 3 3 3 3
                    addInto(p + 32 * k, a);
                    addInto(p + 32 * k + 16, b);
                }
            }
        }
    }
    w.src = s + i * kBytes;
    w.dst = d + i * Rep * 2;
    if constexpr (Both) {
        WavPass right = w;
        right.dst += 1;
        right.dstEnd += 1;
        wavReference<Rep, EightBit, Stereo, false>(right, gRight);
    }
    wavReference<Rep, EightBit, Stereo, false>(w, g);
}
#endif

template <int Rep, bool EightBit, bool Stereo>
void wavFormat(WavPass& w, int32_t g, MixPath path) {
#if defined(YX_MIX_AVX2)
    if (path == MixPath::Block && kHaveAvx2 && !wavGainNeedsCheck(g)) {
        if (halfGainFits(g)) wavWideAvx2<Rep, EightBit, Stereo, false, true>(w, g);
        else wavWideAvx2<Rep, EightBit, Stereo>(w, g);
        return;
    }
#endif
    if (path != MixPath::Reference) wavBlock<Rep, EightBit, Stereo>(w, g);
    else if (wavGainNeedsCheck(g)) wavReference<Rep, EightBit, Stereo, true>(w, g);
    else wavReference<Rep, EightBit, Stereo, false>(w, g);
}

template <int Rep>
void wavRepeat(WavPass& w, int32_t g, MixPath path) {
    if (w.eightBit && w.stereo) wavFormat<Rep, true, true>(w, g, path);
    else if (w.eightBit) wavFormat<Rep, true, false>(w, g, path);
    else if (w.stereo) wavFormat<Rep, false, true>(w, g, path);
    else wavFormat<Rep, false, false>(w, g, path);
}

// The drum sum when d x volume fits 32 bits; a loop the compiler vectorises.
inline void addDrumsNarrow(int16_t* ring, const int16_t* drums, size_t n, int32_t volume) {
    for (size_t k = 0; k < n; ++k) {
        const int32_t sum = ring[k] + ((int32_t(drums[k]) * volume) >> 13);
        ring[k] = int16_t(sum < -32767 ? -32767 : sum > 32767 ? 32767 : sum);
    }
}

#if defined(YX_MIX_AVX2)
__attribute__((target("avx2"))) void addDrumsNarrowAvx2(int16_t* ring, const int16_t* drums, size_t n,
                                                         int32_t volume) {
    addDrumsNarrow(ring, drums, n, volume);
}
#endif

}  // namespace

void copyLeftToRight(int16_t* frames, size_t count) {
    size_t f = 0;
#if defined(__SSE2__)
    // Four frames a step: each 32-bit frame becomes its low half twice.
    const __m128i left = _mm_set1_epi32(0xFFFF);
    for (; f + 4 <= count; f += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(frames + 2 * f);
        const __m128i v = _mm_loadu_si128(p);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(v, left), _mm_slli_epi32(v, 16)));
    }
#endif
    for (; f < count; ++f) frames[2 * f + 1] = frames[2 * f];
}

void addDrumBlock(int16_t* ring, const int16_t* drums, size_t n, int32_t volume) {
    if (volume >= -65535 && volume <= 65535) {
#if defined(YX_MIX_AVX2)
        if (kHaveAvx2) {
            addDrumsNarrowAvx2(ring, drums, n, volume);
            return;
        }
#endif
        addDrumsNarrow(ring, drums, n, volume);
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        const int64_t sum = ring[k] + ((int64_t(drums[k]) * volume) >> 13);
        ring[k] = int16_t(std::clamp<int64_t>(sum, -32767, 32767));
    }
}

namespace {
bool wideZul(MixPath path) {
#if defined(YX_MIX_AVX2)
    return path == MixPath::Block && kHaveAvx2;
#else
    (void)path;
    return false;
#endif
}
}  // namespace

void mixZulPass(ZulPass& z, int16_t* dst, int32_t gain, MixPath path) {
    if (path == MixPath::Reference) mixZulReference(z, dst, gain);
    else mixZulBlock(z, dst, gain, wideZul(path));
}

void mixZulPassBoth(ZulPass& z, int16_t* dst, int32_t gainLeft, int32_t gainRight, MixPath path) {
    if (path == MixPath::Reference) mixZulReference(z, dst, gainLeft, dst + 1, gainRight);
    else mixZulBlock(z, dst, gainLeft, wideZul(path), dst + 1, gainRight);
}

void mixZulValues(const int16_t* values, int64_t n, int16_t* dst, int32_t gain, MixPath path) {
    if (path == MixPath::Reference) mixValuesChecked(values, n, dst, gain);
    else mixValuesInto(values, n, dst, gain, false, 0, wideZul(path));
}

void mixZulValuesBoth(const int16_t* values, int64_t n, int16_t* dst, int32_t gainLeft, int32_t gainRight,
                      MixPath path) {
    if (path == MixPath::Reference) {
        mixValuesChecked(values, n, dst, gainLeft);
        mixValuesChecked(values, n, dst + 1, gainRight);
    } else {
        mixValuesInto(values, n, dst, gainLeft, true, gainRight, wideZul(path));
    }
}

// A pair's two deltas in 32 bits; an entry a kept stream has not defined holds a word no pair
// can (doubled deltas are even), so a play of it shows itself without a table of its own.
constexpr uint32_t kUndefinedPair = 0xFFFFFFFFu;

#if defined(__SSE2__)
// Up to `left` plain plays and pair definitions while out is below outEnd and the code below
// end (its next three bytes readable); stops before any other code, and at a play of an
// entry the stream has not defined or a definition of entry 0 (sets notPlain). One word read
// a code and arithmetic instead of branches between the two kinds, which come in no
// predictable order. Counts `left` down.
const uint8_t* plainCodes(const uint8_t* p, const uint8_t* end, uint16_t*& out, const uint16_t* outEnd,
                          uint32_t* pairs, const uint16_t* table, int64_t& left, bool& notPlain) {
    uint16_t* o = out;
    int64_t n = left;
    while (n > 0 && o < outEnd && p < end) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        const uint32_t c = word & 0xFF;
        if (kCodeClass[c] > 1) break;  // one branch, taken only before the rare codes
        const uint32_t definition = c == kZulPairDefineCode;
        const uint32_t mask = 0u - definition;
        const uint32_t e = ((word >> 8 & 0xFF) & mask) | (c & ~mask);  // the entry played or defined
        const uint32_t pair =
            ((uint32_t(table[word >> 16 & 0xFF]) | uint32_t(table[word >> 24]) << 16) & mask) | (pairs[c] & ~mask);
        if ((definition & uint32_t(e == 0)) | uint32_t(pair == kUndefinedPair)) {
            notPlain = true;
            break;
        }
        pairs[e] = pair;
        // Eight words written, two played (five zeros for entry 0); the block has room behind.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_cvtsi32_si128(int32_t(pair)));
        o += c == 0 ? 5 : 2;
        p += 1 + 3 * definition;
        --n;
    }
    left = n;
    out = o;
    return p;
}
#endif

#if defined(YX_MIX_AVX2)
const bool kHaveBmi2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}();

// Code bytes a block covers: codes starting below this end inside the 64 bytes read.
constexpr int kBlockCodeBytes = 60;

// The top bits of the 64 bytes of lo and hi.
__attribute__((target("avx2"))) inline uint64_t mask64(__m256i lo, __m256i hi) {
    return uint64_t(uint32_t(_mm256_movemask_epi8(lo))) | uint64_t(uint32_t(_mm256_movemask_epi8(hi))) << 32;
}

// plainCodes 64 code bytes at a time, for streams of the encoder's kind (mostly pair
// definitions and plays in no predictable order): the code boundaries of a block come from
// where its definition bytes (245) stand, so no code waits for the one before it to be
// read. A definition byte covers the three bytes after it; every byte not covered starts a
// code. That holds up to the first definition byte that is itself covered (an index or
// entry of 245: from there the block is not trusted). A block also ends before the first
// code that is neither a play of an entry other than 0 nor a pair definition of one, so that
// every code it decodes plays two words; a run of plays of entry 0 is decoded on its own, the
// other codes are the caller's. Reads 65 bytes from p, so it runs while they lie below
// `readable`; codes start below end. Stops and sets notPlain at a play of an entry the
// stream has not defined.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) const uint8_t* plainBlocks(const uint8_t* p, const uint8_t* end,
                                                                           const uint8_t* readable, uint16_t*& out,
                                                                           const uint16_t* outEnd, uint32_t* pairs,
                                                                           const uint16_t* table, int64_t& left,
                                                                           bool& notPlain) {
    const __m256i definition = _mm256_set1_epi8(char(kZulPairDefineCode));
    const __m256i rare = _mm256_set1_epi8(char(kZulFirstDefineCode));
    const __m256i zero = _mm256_setzero_si256();
    // By byte of the block: the entry a code starting there plays or defines, and whether it
    // is a definition (all bits set) or a play.
    alignas(32) uint8_t entryAt[64];
    alignas(32) int8_t definitionAt[64];
    uint16_t* o = out;
    int64_t n = left;
    while (n > 0 && o < outEnd && p < end && readable - p > 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i defA = _mm256_cmpeq_epi8(a, definition), defB = _mm256_cmpeq_epi8(b, definition);
        const __m256i zeroA = _mm256_cmpeq_epi8(a, zero), zeroB = _mm256_cmpeq_epi8(b, zero);
        const uint64_t defs = mask64(defA, defB);
        const uint64_t zeros = mask64(zeroA, zeroB);
        // Bytes of 244 and above: 245 and the codes left to the caller.
        const uint64_t high =
            mask64(_mm256_cmpeq_epi8(_mm256_max_epu8(a, rare), a), _mm256_cmpeq_epi8(_mm256_max_epu8(b, rare), b));
        const uint64_t covered = defs << 1 | defs << 2 | defs << 3;
        const uint64_t starts = ~covered;
        // Not trusted: a covered definition byte; left to the caller: any other code of 244
        // and above, a play of entry 0 (five words), a definition of entry 0 (not plain).
        const uint64_t untrusted = (defs & covered) | (starts & ~defs & (high | zeros)) | (defs & zeros >> 1);
        const uint64_t usable = std::min<uint64_t>(std::min<int64_t>(kBlockCodeBytes, end - p), _tzcnt_u64(untrusted));
        uint64_t todo = _bzhi_u64(starts, unsigned(usable));
        if (todo == 0) {
            // Plays of entry 0 from p on (silence): five zero words each, while out is below
            // outEnd before each.
            const int64_t plays = std::min({int64_t(_tzcnt_u64(~zeros)), std::min<int64_t>(kBlockCodeBytes, end - p),
                                            n, int64_t((outEnd - o + 4) / 5)});
            if (plays == 0) break;  // a code the caller decodes stands at p
            std::memset(o, 0, size_t(plays) * 5 * sizeof(uint16_t));
            o += plays * 5;
            n -= plays;
            p += plays;
            continue;
        }
        // Up to the next marked code (the caller notes it), and no code once out is reached:
        // every code here plays two words.
        const int64_t most = std::min<int64_t>(n, (outEnd - o + 1) / 2);
        int64_t count = _mm_popcnt_u64(todo);
        if (count > most) {
            todo = _pdep_u64(_bzhi_u64(~uint64_t{0}, unsigned(most)), todo);
            count = most;
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(entryAt),
                           _mm256_blendv_epi8(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), defA));
        _mm256_store_si256(reinterpret_cast<__m256i*>(entryAt + 32),
                           _mm256_blendv_epi8(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33)), defB));
        _mm256_store_si256(reinterpret_cast<__m256i*>(definitionAt), defA);
        _mm256_store_si256(reinterpret_cast<__m256i*>(definitionAt + 32), defB);
        const uint64_t last = uint64_t(63 - __builtin_clzll(todo));
        // In order: a play reads the pair its entry holds then, a definition sets it. Both
        // kinds without a branch between them.
        uint64_t rest = todo;
        while (rest != 0) {
            const uint64_t s = _tzcnt_u64(rest);
            const uint32_t entry = entryAt[s];
            const uint32_t isDefinition = uint32_t(int32_t(definitionAt[s]));
            const uint32_t defined = uint32_t(table[p[s + 2]]) | uint32_t(table[p[s + 3]]) << 16;
            const uint32_t pair = (defined & isDefinition) | (pairs[entry] & ~isDefinition);
            if (pair == kUndefinedPair) {
                notPlain = true;
                break;
            }
            pairs[entry] = pair;
            std::memcpy(o, &pair, 4);
            o += 2;
            rest = _blsr_u64(rest);
        }
        if (rest == 0) {
            n -= count;
            p += last + (defs >> last & 1 ? 4 : 1);
            continue;
        }
        // Stopped before the code at rest's lowest bit.
        n -= count - _mm_popcnt_u64(rest);
        p += _tzcnt_u64(rest);
        break;
    }
    left = n;
    out = o;
    return p;
}
#endif

// The decoder of a kept pass. A plain stream plays only entry 0 and pairs it defined itself,
// so a code's length and value count follow from its first byte, and the pairs can be kept
// in a table of their own (pairs[e], two deltas in 32 bits) instead of the dictionary's
// words: one load or one store a code and no branch between plays and definitions. The
// dictionary gets the stream's pairs written back at the end of the call.
void mixZulKept(ZulPass& z, ZulKeep& k, int16_t* dst, int32_t g, int16_t* dstRight, int32_t gRight, MixPath path) {
    alignas(16) uint16_t deltas[kBlock + kBlockSlack];
    alignas(16) uint32_t pairs[256];
    const bool wide = wideZul(path);
#if defined(YX_MIX_AVX2)
    // plainBlocks, then plainCodes for one code where they stop.
    [[maybe_unused]] const bool blocks = wide && kHaveBmi2;
#else
    [[maybe_unused]] const bool blocks = false;
#endif
    const uint8_t* const buf = z.buf;
    uint16_t* const dict = z.dict;
    const uint16_t* const table = reinterpret_cast<const uint16_t*>(z.deltas);
    pairs[0] = 0;  // entry 0 plays five zero deltas, its preset
    for (size_t e = 1; e < 256; ++e)
        pairs[e] = k.defined[e] ? uint32_t(dict[8 * e]) | uint32_t(dict[8 * e + 1]) << 16 : kUndefinedPair;
    const int32_t dataEnd = z.dataEnd, hardEnd = z.hardEnd;
    const int32_t callStart = z.src;
    int32_t src = z.src;
    uint16_t value = z.value;
    int64_t emitted = z.emitted;
    int64_t made = 0;  // values this call made
    int64_t codes = k.codes;
    int64_t markedCodes = -1;  // the code last marked
    int64_t marks = 0;
    int32_t* const markAt = k.markAt;
    int64_t* const markValue = k.markValue;
    bool cut = false, notPlain = false;
    bool start = z.start;
    z.start = false;
    // Below fastEnd a code's next three bytes are inside the window.
    const int32_t fastEnd = std::min(dataEnd, hardEnd - 3);
    // The boundary of every kZulMarkCodes-th code, before the code at src.
    const auto markCode = [&codes, &marks, &markedCodes, markAt, markValue, callStart, &made](int32_t at, int n) {
        if ((codes & (kZulMarkCodes - 1)) == 0 && codes != markedCodes) {
            markedCodes = codes;
            markAt[marks] = at - callStart;
            markValue[marks] = made + n;
            ++marks;
        }
        ++codes;
    };
    while (!cut && !notPlain && emitted < z.want && src < dataEnd) {
        const int target = int(std::min<int64_t>(z.want - emitted, kBlock));
        int n = 0;
        if (start) {
            deltas[n++] = 0;
            start = false;
        }
        while (n < target && src < dataEnd) {
#if defined(__SSE2__)
            // Plays and pair definitions, up to the next marked code at a time.
            while (n < target && src < fastEnd) {
                if ((codes & (kZulMarkCodes - 1)) == 0 && codes != markedCodes) {
                    markAt[marks] = src - callStart;
                    markValue[marks] = made + n;
                    ++marks;
                    markedCodes = codes;
                }
                const int64_t batch = kZulMarkCodes - (codes & (kZulMarkCodes - 1));
                int64_t left = batch;
                uint16_t* o = deltas + n;
                const uint8_t* q = buf + src;
                for (;;) {
#if defined(YX_MIX_AVX2)
                    if (blocks)
                        q = plainBlocks(q, buf + dataEnd, buf + hardEnd, o, deltas + target, pairs, table, left,
                                        notPlain);
#endif
                    if (notPlain || left == 0) break;
                    // Where the blocks stop, one code here and then blocks again.
                    int64_t step = blocks ? 1 : left;
                    const int64_t stepped = step;
                    const uint8_t* r = plainCodes(q, buf + fastEnd, o, deltas + target, pairs, table, step, notPlain);
                    left -= stepped - step;
                    const bool moved = r != q;
                    q = r;
                    if (!blocks || !moved) break;
                }
                src = int32_t(q - buf);
                n = int(o - deltas);
                codes += batch - left;
                if (left > 0) break;
            }
#endif
            if (notPlain || n >= target || src >= dataEnd) break;
            const uint32_t c = buf[src];
            if (c < kZulFirstDefineCode) {
                if (pairs[c] == kUndefinedPair) {
                    notPlain = true;
                    break;
                }
                markCode(src, n);
                std::memcpy(deltas + n, &pairs[c], 4);
                std::memset(deltas + n + 2, 0, 6);
                n += c == 0 ? 5 : 2;
                src += 1;
            } else if (c == kZulSingleDeltaCode) {
                if (src + 2 > hardEnd) {
                    cut = true;
                    break;
                }
                markCode(src, n);
                deltas[n++] = table[buf[src + 1]];
                src += 2;
            } else if (c == kZulFirstDefineCode + 1u) {
                if (src + 4 > hardEnd) {
                    cut = true;
                    break;
                }
                const uint8_t e = buf[src + 1];
                if (e == 0) {
                    notPlain = true;
                    break;
                }
                markCode(src, n);
                pairs[e] = uint32_t(table[buf[src + 2]]) | uint32_t(table[buf[src + 3]]) << 16;
                std::memcpy(deltas + n, &pairs[e], 4);
                n += 2;
                src += 4;
            } else {
                notPlain = true;
                break;
            }
        }
        int16_t* kept = k.values + made;
#if defined(YX_MIX_AVX2)
        if (wide) value = runningValuesAvx2(deltas, n, value, kept);
        else
#endif
            value = runningValues(deltas, n, value, kept);
        if (dst) mixValuesInto(kept, n, dst + 2 * emitted, g, dstRight != nullptr, gRight, wide);
        emitted += n;
        made += n;
    }
    // The dictionary as decoding leaves it: every pair the stream defined.
    for (size_t e = 1; e < 256; ++e) {
        if (pairs[e] == kUndefinedPair) continue;
        k.defined[e] = 1;
        dict[8 * e] = uint16_t(pairs[e]);
        dict[8 * e + 1] = uint16_t(pairs[e] >> 16);
        dict[8 * e + 2] = kDictionaryEnd;
    }
    z.src = src;
    z.value = value;
    z.emitted = emitted;
    z.cut = z.cut || cut;
    k.codes = codes;
    k.marks = marks;
    k.plain = !notPlain;
}

void mixWavPass(WavPass& w, int32_t gain, MixPath path) {
    if (w.repeat == 4) wavRepeat<4>(w, gain, path);
    else if (w.repeat == 2) wavRepeat<2>(w, gain, path);
    else wavRepeat<1>(w, gain, path);
}

void mixWavPassBoth(WavPass& w, int32_t gainLeft, int32_t gainRight, MixPath path) {
#if defined(YX_MIX_AVX2)
    if (path == MixPath::Block && kHaveAvx2 && !wavGainNeedsCheck(gainLeft) && !wavGainNeedsCheck(gainRight)) {
        auto format = [&]<int Rep, bool HalfGains>() {
            if (w.eightBit && w.stereo) wavWideAvx2<Rep, true, true, true, HalfGains>(w, gainLeft, gainRight);
            else if (w.eightBit) wavWideAvx2<Rep, true, false, true, HalfGains>(w, gainLeft, gainRight);
            else if (w.stereo) wavWideAvx2<Rep, false, true, true, HalfGains>(w, gainLeft, gainRight);
            else wavWideAvx2<Rep, false, false, true, HalfGains>(w, gainLeft, gainRight);
        };
        auto repeat = [&]<bool HalfGains>() {
            if (w.repeat == 4) format.template operator()<4, HalfGains>();
            else if (w.repeat == 2) format.template operator()<2, HalfGains>();
            else format.template operator()<1, HalfGains>();
        };
        if (halfGainFits(gainLeft) && halfGainFits(gainRight)) repeat.template operator()<true>();
        else repeat.template operator()<false>();
        return;
    }
#endif
    // The two one-channel passes, both from the pass's first source frame.
    WavPass right = w;
    right.dst += 1;
    right.dstEnd += 1;
    mixWavPass(w, gainLeft, path);
    mixWavPass(right, gainRight, path);
}

}  // namespace yx::engine
