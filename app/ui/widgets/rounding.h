// Rounding for the widgets' pixel arithmetic: the kit's halves-to-even rounding, kept inside
// the 32-bit range (NaN as 0), so no conversion of a stray value is undefined.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/gui/draw/gdi.h"
#include "platform/kit/numbers.h"

namespace yx::ui::widgets {

inline int32_t roundPixels(double v) {
    if (std::isnan(v)) return 0;
    const double r = kit::vbRound(v);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The value range of a slider: 0..32767.
inline int32_t clampValue(double v) {
    const int32_t r = roundPixels(v);
    return r < 0 ? 0 : r > 32767 ? 32767 : r;
}

// "\": both sides rounded, the quotient truncated; 0 for a zero divisor.
inline int32_t truncDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(a) / b);
}

inline gdi::Rect boxRect(int32_t x, int32_t y, int32_t b, int32_t h) {
    return {x, y, static_cast<int32_t>(static_cast<int64_t>(x) + b), static_cast<int32_t>(static_cast<int64_t>(y) + h)};
}

}  // namespace yx::ui::widgets
