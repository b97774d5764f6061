/*
 * Converts between Windows-1252 bytes and UTF-8 one character at a time. Bytes 0x80..0x9F go
 * through kHigh and every other byte is its own code point; the reverse direction decodes each
 * UTF-8 sequence and maps the code point back, searching the table when it is outside the direct
 * ranges.
 */
#include "platform/kit/encoding.h"

#include <cstdint>

namespace yx::kit {

namespace {

// Code points of 0x80..0x9F; the rest of the range equals its byte value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code points reaching here come from a byte or a char16_t table entry, so they stay below 0x10000
// and three bytes is the longest form needed.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char toCp1252(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // A linear search over the 32 entries; a code point found nowhere becomes '?'.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; returns its length (at least 1) and the code point,
// or 0xFFFFFFFF for a malformed sequence (overlong, surrogate, truncated, out of range).
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    cp = 0xFFFFFFFF;
    std::size_t len = 0;
    std::uint32_t v = 0;
    std::uint32_t min = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0)
        len = 2, v = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
        len = 3, v = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
        len = 4, v = b & 0x07, min = 0x10000;
    else
        return 1;
    for (std::size_t k = 1; k < len; ++k) {
        // A missing or non-continuation byte ends the sequence before it, so that byte is decoded
        // again as a new start; a truncated "\xE2\x82" at the end is consumed whole and gives one
        // '?'.
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
        v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Overlong forms fail the min test: "\xC0\x80" builds v = 0, below 0x80, so its two bytes give
    // one '?'.
    if (v >= min && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = v;
    return len;
}

}  // namespace

std::string cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        i += decode(utf8, i, cp);
        out += cp == 0xFFFFFFFF ? '?' : toCp1252(cp);
    }
    return out;
}

}  // namespace yx::kit
