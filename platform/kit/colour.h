// Colour values as the program stores them: a Long with red in the low byte (BGR order),
// written as text either in decimal or as "&H..." hex (optionally ending in "&").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/numbers.h"
#include "platform/kit/status.h"

namespace yx::kit {

constexpr Long rgb(int r, int g, int b) {
    return static_cast<Long>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Long c) {
    return c & 0xFF;
}
constexpr int greenOf(Long c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueOf(Long c) {
    return (c >> 16) & 0xFF;
}

// Reads "&HBBGGRR", "&H00BBGGRR&" or a decimal number; fails on other text or overflow.
// Hex digits are taken unsigned, so "&HFFFF" is 65535 (a colour, not the Integer -1).
Status parseColour(std::string_view text, Long& out);
// "&H00BBGGRR&" with eight upper-case digits.
std::string colourHex(Long c);
// Decimal form.
std::string colourDecimal(Long c);

}  // namespace yx::kit
