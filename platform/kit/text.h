// Text functions on Windows-1252 byte strings, with 1-based positions and the language's
// edge rules. Case-insensitive forms fold ASCII and the Windows-1252 letters (Latin-1
// accented letters, and the pairs at 0x8A/0x9A, 0x8C/0x9C, 0x8E/0x9E, 0x9F/0xFF).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace yx::kit {

enum class Compare { Binary, Text };

namespace detail {
struct CaseTables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};
    constexpr CaseTables() {
        for (int i = 0; i < 256; ++i) lower[i] = upper[i] = static_cast<unsigned char>(i);
        const auto pair = [this](int up, int lo) {
            lower[up] = static_cast<unsigned char>(lo);
            upper[lo] = static_cast<unsigned char>(up);
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32);  // 0xD7 and 0xF7 are the multiplication and division signs
        pair(0x8A, 0x9A);                    // S caron
        pair(0x8C, 0x9C);                    // OE ligature
        pair(0x8E, 0x9E);                    // Z caron
        pair(0x9F, 0xFF);                    // Y diaeresis
    }
};
inline constexpr CaseTables kCase;
}  // namespace detail

// One character's fold, inline: name matching and sorting call these once per character.
inline char lowerChar(char c) {
    return static_cast<char>(detail::kCase.lower[static_cast<unsigned char>(c)]);
}
inline char upperChar(char c) {
    return static_cast<char>(detail::kCase.upper[static_cast<unsigned char>(c)]);
}
std::string lcase(std::string_view s);
std::string ucase(std::string_view s);
// -1, 0 or 1 like StrComp. Text compares the lower-case folds byte by byte.
int compareText(std::string_view a, std::string_view b, Compare mode = Compare::Text);
bool equalText(std::string_view a, std::string_view b);  // case-insensitive

// ASCII folds for names that are not Windows-1252 text (UTF-8 file names on disk, web address
// schemes, generated keys): only A-Z and a-z change, every other byte stays.
inline char lowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string lowerAscii(std::string_view s);
std::string upperAscii(std::string_view s);
bool equalAscii(std::string_view a, std::string_view b);

// Left/Right: n clamped to 0 .. length. Mid: start is 1-based (below 1 is taken as 1);
// a start past the end gives ""; a negative length means "to the end".
std::string left(std::string_view s, long n);
std::string right(std::string_view s, long n);
std::string mid(std::string_view s, long start, long length = -1);

// InStr: 1-based position of `find` at or after `start`, 0 when absent. An empty `find`
// gives `start` (when start <= length + 1); an empty `s` gives 0.
long inStr(long start, std::string_view s, std::string_view find, Compare mode = Compare::Binary);
inline long inStr(std::string_view s, std::string_view find, Compare mode = Compare::Binary) {
    return inStr(1, s, find, mode);
}
// InStrRev: last occurrence that ends at or before `start` (-1 = the end); 0 when absent.
long inStrRev(std::string_view s, std::string_view find, long start = -1, Compare mode = Compare::Binary);
// Replace: like the language, the result starts at `start` (the part before it is dropped);
// count -1 replaces all. An empty `find` returns the text from `start` unchanged.
std::string replace(std::string_view s, std::string_view find, std::string_view with, long start = 1,
                    long count = -1, Compare mode = Compare::Binary);

// Trim functions remove blanks (0x20) only, as the language does.
std::string_view trim(std::string_view s);
std::string_view lTrim(std::string_view s);
std::string_view rTrim(std::string_view s);
std::string space(long n);
std::string stringOf(long n, char c);

// Split: "" gives an empty list; an empty delimiter gives the whole text as one item;
// limit -1 means no limit (the last item keeps the rest).
std::vector<std::string> split(std::string_view s, std::string_view delimiter = " ", long limit = -1,
                               Compare mode = Compare::Binary);
std::string join(const std::vector<std::string>& items, std::string_view delimiter = " ");

}  // namespace yx::kit
