// The number types and the rounding and integer rules the program's arithmetic follows.
//
// Integer is 16 bits and Long 32 bits; an overflow is a failed step (checked helpers return
// a Status and leave the target unchanged). round() is nearest with halves to even;
// Int is floor, Fix is toward zero; "\" rounds both operands to whole numbers (halves to
// even) and truncates the quotient; Mod keeps the dividend's sign.
#pragma once

#include <cstdint>

#include "platform/kit/status.h"

namespace yx::kit {

using Integer = std::int16_t;
using Long = std::int32_t;
using Single = float;
using Double = double;
// Boolean is a 16-bit word: true is -1 (all bits set), false 0.
using Boolean = std::int16_t;
inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;
constexpr Boolean toBoolean(bool b) {
    return b ? kTrue : kFalse;
}

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
double vbRound(double x);
// Rounds like vbRound and stores into a Long/Integer; fails on overflow or NaN (CLng, CInt).
Status roundToLong(double x, Long& out);
Status roundToInteger(double x, Integer& out);
inline Status clng(double x, Long& out) { return roundToLong(x, out); }
// roundToLong's value, or 0 where it fails (out of range or NaN).
Long roundedOrZero(double x);
inline Status cint(double x, Integer& out) { return roundToInteger(x, out); }
// Int: largest whole number not above x. Fix: whole part toward zero.
double vbInt(double x);
double vbFix(double x);

// Integer division "\": both operands rounded (halves to even), quotient truncated toward zero.
Status intDiv(double a, double b, Long& out);
Status intDiv(Long a, Long b, Long& out);
// Mod: operands rounded like "\"; the result has the dividend's sign (-370 Mod 360 = -10).
Status vbMod(double a, double b, Long& out);
Status vbMod(Long a, Long b, Long& out);

// Checked 32-bit and 16-bit arithmetic; the target is unchanged on overflow.
Status addChecked(Long a, Long b, Long& out);
Status subChecked(Long a, Long b, Long& out);
Status mulChecked(Long a, Long b, Long& out);
Status addChecked(Integer a, Integer b, Integer& out);
Status subChecked(Integer a, Integer b, Integer& out);
Status mulChecked(Integer a, Integer b, Integer& out);
// Narrowing without rounding (the value is already whole).
Status toInteger(Long v, Integer& out);
Status toLong(std::int64_t v, Long& out);

}  // namespace yx::kit
