// Integer and float helpers shared by the stages. The integer stages compute in 32-bit
// two's-complement arithmetic that may wrap around; these helpers wrap explicitly so the
// results stay the same without signed-overflow undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace yx::padfx {

// The rate every stage runs at.
constexpr double kRate = 44100.0;

inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// Truncating division; INT32_MIN / -1 wraps to INT32_MIN instead of trapping.
inline int32_t wrapDiv(int32_t a, int32_t b) { return (b == -1) ? wrapSub(0, a) : a / b; }

// A 16-bit argument in a 32-bit slot: only the low 16 bits count, read as signed.
inline int32_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }
// A value stored as 16 bits: narrowed modulo 2^16.
inline int16_t narrow16(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }

inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Float to integer rounding toward zero, saturating: NaN gives the most negative value
// (as the write-back does), values beyond the range the nearest limit.
inline int32_t truncSaturate(float v) {
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The write-back rule of a float block: below -32768 or NaN gives -32768, above 32767
// gives 32767, anything else rounds toward zero.
inline int16_t floatToSample(float v) {
    if (!(v >= -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

inline int16_t intToSample(int32_t v) { return static_cast<int16_t>(clampInt(v, -32768, 32767)); }

// Narrowing to float that saturates to infinity instead of leaving the range undefined.
template <typename T>
inline float toFloat(T v) {
    constexpr T kMax = static_cast<T>(std::numeric_limits<float>::max());
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);  // NaN passes through as NaN
}

}  // namespace yx::padfx
