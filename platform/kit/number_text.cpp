/*
 * Implements the number-text conversions on top of std::from_chars and std::to_chars. val reads
 * loosely, skipping blanks everywhere and giving 0 on anything unusable, while parseNumber and
 * parseHexDigits accept only a whole well-formed text and report why they failed. Both readers
 * share digitValue for radix digits and radixValue for the Integer-or-Long width of hex and octal,
 * and both hand decimal text to parseDecimal after rewriting it into from_chars syntax ("D"
 * exponents become "e"). The formatters build CStr text with general and derive the Str forms from
 * it.
 */
#include "platform/kit/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace yx::kit {

namespace {

bool isValBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is not a digit of base, so 8 and 9 stop an octal number.
int digitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Hex or octal digits as the language types them: up to 0xFFFF an Integer, up to
// 0xFFFFFFFF a Long, both read as signed. False when the digits do not fit 32 bits.
bool radixValue(std::uint64_t v, double& out) {
    // Width is chosen by value, not digit count: 0xFFFF gives -1, 0x10000 gives 65536 and
    // 0xFFFFFFFF gives -1.
    if (v <= 0xFFFF)
        out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else if (v <= 0xFFFFFFFFu)
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    else
        return false;
    return true;
}

bool parseDecimal(std::string_view digits, double& out) {
    double v = 0;
    const auto r =
        std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::general);
    // The whole text must be consumed and the result finite; an out-of-range exponent such as
    // "1e400" fails here.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Only spaces and tabs, unlike val, which also skips line feeds.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <class F>
std::string general(F v, int precision) {
    if (v == 0) return "0";  // also turns -0 into 0
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "Inf");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    // to_chars writes a lower-case exponent such as "1e+15"; it is raised to the "1E+15" form.
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string withStrForm(std::string s) {
    // Str: blank for the sign of a non-negative number, no zero before the point.
    if (s.size() >= 2 && s[0] == '0' && s[1] == '.')
        s.erase(0, 1);
    else if (s.size() >= 3 && s[0] == '-' && s[1] == '0' && s[2] == '.')
        s.erase(1, 1);
    // str(Double) hands this cstr text, which is never empty: "0.5" becomes " .5" and "-0.5"
    // becomes "-.5".
    if (s[0] != '-') s.insert(s.begin(), ' ');
    return s;
}

std::string hexDigits(std::uint32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

double val(std::string_view text) {
    std::size_t i = 0;
    const auto peek = [&]() -> char {
        while (i < text.size() && isValBlank(text[i])) ++i;
        return i < text.size() ? text[i] : '\0';
    };
    // peek skips blanks before every character, which is why blanks inside the number are ignored.
    char c = peek();
    if (c == '&') {
        ++i;
        // A bare "&" without H or O means octal: "&17" is 15.
        int base = 8;
        c = peek();
        if (c == 'h' || c == 'H') {
            base = 16;
            ++i;
        } else if (c == 'o' || c == 'O') {
            ++i;
        }
        std::uint64_t v = 0;
        for (c = peek(); digitValue(c, base) >= 0; c = peek()) {
            v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digitValue(c, base));
            // More than 32 bits makes the whole result 0 rather than a truncated value.
            if (v > 0xFFFFFFFFu) return 0;
            ++i;
        }
        double out = 0;
        return radixValue(v, out) ? out : 0;
    }
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        ++i;
        c = peek();
    }
    std::string number;
    for (; isDigit(c); ++i, c = peek()) number += c;
    if (c == '.') {
        ++i;
        number += '.';
        for (c = peek(); isDigit(c); ++i, c = peek()) number += c;
    }
    // A sign or point without digits, as in "-." or "abc", gives 0.
    if (number.empty() || number == ".") return 0;
    // An exponent letter counts only with digits after it; "2E" keeps the 2 and drops the letter,
    // so it reads as 2.
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
        std::size_t save = i++;
        std::string exponent = "e";
        c = peek();
        if (c == '-' || c == '+') {
            exponent += c;
            ++i;
            c = peek();
        }
        bool any = false;
        for (; isDigit(c); ++i, c = peek()) {
            exponent += c;
            any = true;
        }
        if (any)
            number += exponent;
        else
            i = save;
    }
    double v = 0;
    if (!parseDecimal(number, v)) return 0;
    return negative ? -v : v;
}

Status parseNumber(std::string_view text, double& out) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return Status::failed(kTypeMismatch);
    if (s[0] == '&') {
        s.remove_prefix(1);
        int base = 8;
        if (!s.empty() && (s[0] == 'h' || s[0] == 'H')) base = 16;
        // After "&", "H" sets base 16 and "H" or "O" is dropped; with neither, the digits follow
        // "&" directly in octal.
        if (!s.empty() && (base == 16 || s[0] == 'o' || s[0] == 'O')) s.remove_prefix(1);
        if (s.empty()) return Status::failed(kTypeMismatch);
        std::uint64_t v = 0;
        for (char c : s) {
            const int d = digitValue(c, base);
            if (d < 0) return Status::failed(kTypeMismatch);
            v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            if (v > 0xFFFFFFFFu) return Status::failed(kOverflow);
        }
        double r = 0;
        if (!radixValue(v, r)) return Status::failed(kOverflow);
        out = r;
        return Status::ok();
    }
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Mantissa digits with at most one point, then an optional exponent with digits.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // At least one mantissa digit is required, so "." and "-" alone fail, while "5." and ".5" pass
    // this check.
    if (digits == 0) return Status::failed(kTypeMismatch);
    std::string number(s.substr(0, i));
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        number += 'e';
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) number += s[i++], ++expDigits;
        if (expDigits == 0) return Status::failed(kTypeMismatch);
    }
    // Any character left over, such as the "abc" of "12abc", fails the whole parse.
    if (i != s.size()) return Status::failed(kTypeMismatch);
    // ".5" becomes "0.5" so the text handed to parseDecimal starts with a digit.
    if (number[0] == '.') number.insert(number.begin(), '0');
    double v = 0;
    if (!parseDecimal(number, v)) return Status::failed(kOverflow);
    out = negative ? -v : v;
    return Status::ok();
}

Status parseHexDigits(std::string_view digits, std::uint32_t& out) {
    if (digits.empty()) return Status::failed(kTypeMismatch);
    std::uint64_t v = 0;
    for (char c : digits) {
        const int d = digitValue(c, 16);
        if (d < 0) return Status::failed(kTypeMismatch);
        v = v * 16 + static_cast<std::uint64_t>(d);
        // Leading zeros are allowed since only the value is bounded: "000000001" is 1.
        if (v > 0xFFFFFFFFu) return Status::failed(kOverflow);
    }
    out = static_cast<std::uint32_t>(v);
    return Status::ok();
}

std::string cstr(Long v) {
    return std::to_string(v);
}
std::string cstr(std::int64_t v) {
    return std::to_string(v);
}
std::string cstr(Double v) {
    return general(v, 15);
}
std::string cstrSingle(Single v) {
    return general(v, 7);
}

std::string cstr(Currency v) {
    const std::int64_t u = v.units();
    // Magnitude as unsigned so that the smallest value does not overflow on negation.
    const std::uint64_t mag = u < 0 ? 0 - static_cast<std::uint64_t>(u) : static_cast<std::uint64_t>(u);
    std::string s(u < 0 ? "-" : "");
    s += std::to_string(mag / Currency::kScale);
    std::uint64_t frac = mag % Currency::kScale;
    // The fraction is padded to four digits and its trailing zeros dropped: 50 units give "0050",
    // then "005", so the text is "0.005".
    if (frac != 0) {
        std::string f = std::to_string(frac);
        f.insert(0, 4 - f.size(), '0');
        while (f.back() == '0') f.pop_back();
        s += '.' + f;
    }
    return s;
}

std::string formatDigits(std::int64_t v, int minDigits) {
    // Unsigned magnitude so that the smallest int64 does not overflow on negation.
    const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(mag);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return v < 0 ? '-' + digits : digits;
}

std::string str(Long v) {
    return v < 0 ? cstr(v) : ' ' + cstr(v);
}
std::string str(Double v) {
    return withStrForm(cstr(v));
}

std::string hex(Long v) {
    // The cast keeps the low 32 bits, so -1 becomes "FFFFFFFF"; the Integer form keeps 16 and
    // gives "FFFF".
    return hexDigits(static_cast<std::uint32_t>(v));
}
std::string hex(Integer v) {
    return hexDigits(static_cast<std::uint16_t>(v));
}

}  // namespace yx::kit
