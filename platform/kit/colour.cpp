#include "platform/kit/colour.h"

#include <cstdint>

#include "platform/kit/number_text.h"

namespace yx::kit {

Status parseColour(std::string_view text, Long& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        text.remove_prefix(2);
        if (!text.empty() && text.back() == '&') text.remove_suffix(1);
        if (text.empty() || text.size() > 8) return Status::failed(text.empty() ? kTypeMismatch : kOverflow);
        std::uint32_t v = 0;
        for (char c : text) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0) return Status::failed(kTypeMismatch);
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        out = static_cast<Long>(v);
        return Status::ok();
    }
    double d = 0;
    if (Status s = parseNumber(text, d); !s) return s;
    return roundToLong(d, out);
}

std::string colourHex(Long c) {
    std::string h = hex(c);
    return "&H" + std::string(8 - h.size(), '0') + h + "&";
}

std::string colourDecimal(Long c) {
    return cstr(c);
}

}  // namespace yx::kit
