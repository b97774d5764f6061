/*
 * Implements the single-byte text helpers over std::string_view bytes: case folds, comparisons,
 * 1-based substrings, search, replace, split and join. Case-insensitive work goes through fold,
 * which lowers one byte with lowerChar, and matchAt, which tests one position. findFrom builds
 * forward search on these and serves inStr, replace and split, while inStrRev scans backward with
 * matchAt. Positions from callers are 1-based and are made 0-based before any std::string_view
 * call.
 */
#include "platform/kit/text.h"

#include <algorithm>

namespace yx::kit {

namespace {

// The cast to unsigned char makes bytes at or above 0x80 compare as larger than ASCII, whatever
// the signedness of char.
unsigned char fold(char c) {
    return static_cast<unsigned char>(lowerChar(c));
}

bool matchAt(std::string_view s, std::size_t pos, std::string_view find, Compare mode) {
    // Rejects a window that runs past the end before any byte is read, so no index below goes out
    // of range; an empty find matches at any pos up to the size.
    if (pos + find.size() > s.size()) return false;
    if (mode == Compare::Binary) return s.compare(pos, find.size(), find) == 0;
    for (std::size_t i = 0; i < find.size(); ++i)
        if (fold(s[pos + i]) != fold(find[i])) return false;
    return true;
}

// 0-based position of the first match at or after `from`, or npos.
std::size_t findFrom(std::string_view s, std::string_view find, std::size_t from, Compare mode) {
    // The library search returns npos when from is past the end.
    if (mode == Compare::Binary) return s.find(find, from);
    if (find.size() > s.size()) return std::string_view::npos;
    // Text mode tries each start in turn, up to the last one that leaves room for the whole find.
    for (std::size_t p = from; p + find.size() <= s.size(); ++p)
        if (matchAt(s, p, find, mode)) return p;
    return std::string_view::npos;
}

}  // namespace

std::string lcase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lowerChar(c);
    return r;
}

std::string ucase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upperChar(c);
    return r;
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lowerAsciiChar(c);
    return r;
}

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upperAsciiChar(c);
    return r;
}

bool equalAscii(std::string_view a, std::string_view b) {
    // Lengths must match first, since the loop reads both strings at the same index.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAsciiChar(a[i]) != lowerAsciiChar(b[i])) return false;
    return true;
}

int compareText(std::string_view a, std::string_view b, Compare mode) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = mode == Compare::Text ? fold(a[i]) : static_cast<unsigned char>(a[i]);
        const unsigned char y = mode == Compare::Text ? fold(b[i]) : static_cast<unsigned char>(b[i]);
        // The first differing byte decides; with none, the shorter string sorts first, so "ab"
        // against "abc" gives -1.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalText(std::string_view a, std::string_view b) {
    // matchAt only checks that b fits within a, so the size test makes this whole-string equality.
    return a.size() == b.size() && matchAt(a, 0, b, Compare::Text);
}

std::string left(std::string_view s, long n) {
    if (n <= 0) return {};
    // substr clamps a count past the end, so left("Hello", 99) gives the whole text.
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string right(std::string_view s, long n) {
    if (n <= 0) return {};
    // k is capped at the length so that s.size() - k cannot wrap.
    const std::size_t k = std::min(s.size(), static_cast<std::size_t>(n));
    return std::string(s.substr(s.size() - k));
}

std::string mid(std::string_view s, long start, long length) {
    if (start < 1) start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    // A start at or past the end gives empty text, which also keeps substr from throwing
    // std::out_of_range.
    if (from >= s.size()) return {};
    // A negative length means to the end.
    if (length < 0) return std::string(s.substr(from));
    return std::string(s.substr(from, static_cast<std::size_t>(length)));
}

long inStr(long start, std::string_view s, std::string_view find, Compare mode) {
    if (start < 1) start = 1;
    // An empty source gives 0 even for an empty find.
    if (s.empty()) return 0;
    const auto from = static_cast<std::size_t>(start - 1);
    // from may equal the size, so an empty find can match just past the end: start 4 in "abc"
    // returns 4.
    if (from > s.size()) return 0;
    if (find.empty()) return start;
    const std::size_t p = findFrom(s, find, from, mode);
    // Converted back to 1-based, with 0 for no match.
    return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
}

long inStrRev(std::string_view s, std::string_view find, long start, Compare mode) {
    const long len = static_cast<long>(s.size());
    // -1 stands for the last position.
    if (start == -1) start = len;
    // This also returns 0 for an empty s, where len is 0.
    if (start < 1 || start > len) return 0;
    if (find.empty()) return start;
    // last is where a match ending at start would begin: start 5 with "bc" in "abcabc" gives 3, so
    // the scan tries 3 down to 0, finds "bc" at 1 and returns 2. A find longer than start makes
    // last negative and skips the loop.
    const long last = start - static_cast<long>(find.size());  // 0-based latest start
    for (long p = last; p >= 0; --p)
        if (matchAt(s, static_cast<std::size_t>(p), find, mode)) return p + 1;
    return 0;
}

std::string replace(std::string_view s, std::string_view find, std::string_view with, long start, long count,
                    Compare mode) {
    if (start < 1) start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    // As in mid, the part before start is dropped, and a start past the end gives empty text.
    if (from >= s.size()) return {};
    std::string_view rest = s.substr(from);
    // An empty find would match at the same position forever, since pos would never advance, so
    // the rest is returned as is; a count of 0 does the same.
    if (find.empty() || count == 0) return std::string(rest);
    std::string out;
    std::size_t pos = 0;
    // A negative count means every match. Each search runs over rest from after the last match, so
    // inserted text is never searched again: "aaa" becomes "aaaaaa".
    for (long done = 0; count < 0 || done < count; ++done) {
        const std::size_t p = findFrom(rest, find, pos, mode);
        if (p == std::string_view::npos) break;
        out.append(rest.substr(pos, p - pos));
        out.append(with);
        pos = p + find.size();
    }
    // Appends what follows the last match, or all of rest when nothing matched.
    out.append(rest.substr(pos));
    return out;
}

// Only the space byte is trimmed, not tabs; the result is a view into s, so s must outlive it.
std::string_view lTrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string_view rTrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    return rTrim(lTrim(s));
}

std::string space(long n) {
    return stringOf(n, ' ');
}
std::string stringOf(long n, char c) {
    // A count of zero or below gives empty text, so a negative count is never cast to a huge
    // size_t.
    return n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string();
}

std::vector<std::string> split(std::string_view s, std::string_view delimiter, long limit, Compare mode) {
    std::vector<std::string> items;
    // Empty input or a limit of 0 gives no items.
    if (s.empty() || limit == 0) return items;
    // An empty delimiter yields the whole text as one item, since a search for it would never
    // advance.
    if (delimiter.empty()) {
        items.emplace_back(s);
        return items;
    }
    std::size_t pos = 0;
    // A positive limit allows at most limit - 1 cuts, and the rest becomes the last item: limit 2
    // on "a,b,c" gives "a" and "b,c".
    while (limit < 0 || static_cast<long>(items.size()) < limit - 1) {
        const std::size_t p = findFrom(s, delimiter, pos, mode);
        if (p == std::string_view::npos) break;
        items.emplace_back(s.substr(pos, p - pos));
        pos = p + delimiter.size();
    }
    // The text after the last cut is always added, so a trailing delimiter gives a final empty
    // item.
    items.emplace_back(s.substr(pos));
    return items;
}

std::string join(const std::vector<std::string>& items, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The delimiter goes only between items, never after the last one.
        if (i > 0) out.append(delimiter);
        out.append(items[i]);
    }
    return out;
}

}  // namespace yx::kit
