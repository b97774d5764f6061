// Numbers as text: Val, Str/CStr formatting, Hex, and the strict parse behind the
// text-to-number coercions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/currency.h"
#include "platform/kit/numbers.h"
#include "platform/kit/status.h"

namespace yx::kit {

// Val: the number at the start of a text. Spaces, tabs and line feeds are skipped anywhere
// in it (Val(" 1 2") = 12); reading stops at the first character that cannot continue the
// number (Val("12abc") = 12, Val("abc") = 0). Accepts a sign, one decimal point, an exponent
// "E"/"D", and "&H" hex or "&O" octal; hex or octal of up to 4 digits is an Integer and up to
// 8 digits a Long, both signed (Val("&HFFFF") = -1). A result out of range gives 0.
double val(std::string_view text);

// Strict parse of a whole text as a number (blanks around it allowed): what CInt("12"),
// CDbl(" 1.5E3 ") or CLng("&H10") accept. Fails on anything else, e.g. "12abc" or "".
Status parseNumber(std::string_view text, double& out);

// Hex digits only (no prefix), taken unsigned; fails on an empty text, a non-digit or
// more than 32 bits.
Status parseHexDigits(std::string_view digits, std::uint32_t& out);

// CStr of numbers: no leading blank, "-" for negatives, no trailing zeros after the point,
// up to 15 (Double) or 7 (Single) significant digits, "E+15" / "E-05" form outside the
// plain range; "0.5" keeps its leading zero.
std::string cstr(Long v);
std::string cstr(std::int64_t v);
std::string cstr(Double v);
std::string cstrSingle(Single v);
std::string cstr(Currency v);
// Str: like CStr but a non-negative number gets a leading blank and a fraction below 1
// loses its leading zero (Str(5) = " 5", Str(0.5) = " .5", Str(-2) = "-2").
std::string str(Long v);
std::string str(Double v);

// A whole number with at least `minDigits` digits, zeros in front, the minus sign before
// them (formatDigits(50, 3) = "050", formatDigits(-5, 5) = "-00005", formatDigits(1000, 3) = "1000").
std::string formatDigits(std::int64_t v, int minDigits);

// Hex: upper-case digits, no prefix; negative values in two's complement of their width.
std::string hex(Long v);
std::string hex(Integer v);

}  // namespace yx::kit
