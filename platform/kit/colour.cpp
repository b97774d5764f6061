/*
 * Reads and writes colour text in its hex and decimal forms on top of the number-text routines.
 */
#include "platform/kit/colour.h"

#include <cstdint>

#include "platform/kit/number_text.h"

namespace yx::kit {

Status parseColour(std::string_view text, Long& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Spaces are trimmed first; "&H00FF&" then drops "&H" and the closing "&", leaving "00FF" to
    // be read unsigned as 255.
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        text.remove_prefix(2);
        if (!text.empty() && text.back() == '&') text.remove_suffix(1);
        std::uint32_t v = 0;
        if (Status s = parseHexDigits(text, v); !s) return s;
        out = static_cast<Long>(v);
        return Status::ok();
    }
    double d = 0;
    if (Status s = parseNumber(text, d); !s) return s;
    return roundToLong(d, out);
}

std::string colourHex(Long c) {
    std::string h = hex(c);
    // hex gives at most eight digits, so zeros pad it to eight: 255 becomes "&H000000FF&".
    return "&H" + std::string(8 - h.size(), '0') + h + "&";
}

std::string colourDecimal(Long c) {
    return cstr(c);
}

}  // namespace yx::kit
