/*
 * Checks the text helpers: case folding over single-byte text, ASCII-only folds for names, 1-based
 * substring, search, replace and split functions, and conversion between that single-byte encoding
 * and UTF-8. Positions are 1-based and 0 means no match. Starts and counts out of range give
 * empty, zero or whole results rather than failing.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/kit/encoding.h"
#include "platform/kit/text.h"

namespace yx::kit {
namespace {

TEST(TextCase, FoldsAsciiAndWindows1252Letters) {
    EXPECT_TRUE(
        equalText("\xDC"
                  "ber",
                  "\xFC"
                  "BER"));                                           // Ü / ü
    EXPECT_TRUE(equalText("\xD6", "\xF6"));                          // Ö / ö
    EXPECT_TRUE(equalText("\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"));  // Š Œ Ž Ÿ
    EXPECT_FALSE(equalText("\xD7", "\xF7")) << "multiplication and division signs are not letters";
    EXPECT_FALSE(equalText("\xDF", "\xFF")) << "sharp s has no upper-case byte";
    // Only letter bytes change; the last byte has no case pair and stays as it is.
    EXPECT_EQ(ucase("abc\xE4\xFF\xF7"), "ABC\xC4\x9F\xF7");
    EXPECT_EQ(lcase("ABC\xC4\x9F\xD7"), "abc\xE4\xFF\xD7");
    EXPECT_EQ(lcase("#\xB0_#"), "#\xB0_#") << "the degree sign stays";
    EXPECT_EQ(compareText("apple", "APPLE"), 0);
    // Binary compares raw byte values, and lower-case ASCII letters have larger values than
    // upper-case ones, giving 1.
    EXPECT_EQ(compareText("apple", "APPLE", Compare::Binary), 1);
    // A string that is a prefix of a longer one sorts first.
    EXPECT_EQ(compareText("ab", "abc"), -1);
    EXPECT_EQ(compareText("b", "A"), 1);
}

// Names that are not Windows-1252 text fold A-Z only: a UTF-8 file name keeps its bytes.
TEST(TextCase, AsciiFoldsChangeOnlyAsciiLetters) {
    // Each input must give both folds and must match its upper-case form under equalAscii.
    const struct {
        std::string_view in, lower, upper;
    } cases[] = {
        {"", "", ""},
        {"LiberationSans-Bold.TTF", "liberationsans-bold.ttf", "LIBERATIONSANS-BOLD.TTF"},
        {"HTTP+s.1-x", "http+s.1-x", "HTTP+S.1-X"},
        {"@[`{", "@[`{", "@[`{"},  // the bytes beside the letter ranges
        {"\xC3\x89t\xC3\xA9.ttf", "\xC3\x89t\xC3\xA9.ttf", "\xC3\x89T\xC3\xA9.TTF"},  // UTF-8 "Été"
        {"\xDC\xFC\x8A\x9A", "\xDC\xFC\x8A\x9A", "\xDC\xFC\x8A\x9A"},  // Windows-1252 letters stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lowerAscii(c.in), c.lower) << c.in;
        EXPECT_EQ(upperAscii(c.in), c.upper) << c.in;
        EXPECT_TRUE(equalAscii(c.in, c.upper)) << c.in;
    }
    EXPECT_TRUE(equalAscii("d_Yaxo4", "D_YAXO4"));
    EXPECT_FALSE(equalAscii("d_Yaxo4", "d_Yaxo"));
    EXPECT_FALSE(equalAscii("\xDC", "\xFC")) << "only ASCII letters fold";
    // '@' and '`' lie just before 'A' and 'a', 32 apart like each letter pair, yet they do not
    // fold.
    EXPECT_FALSE(equalAscii("@", "`"));
}

TEST(TextPieces, OneBasedPositionsAndEdges) {
    EXPECT_EQ(left("Hello", 2), "He");
    EXPECT_EQ(left("Hello", 99), "Hello");
    // A negative count gives empty text instead of failing.
    EXPECT_EQ(left("Hello", -1), "");
    EXPECT_EQ(right("Hello", 3), "llo");
    EXPECT_EQ(right("Hello", 99), "Hello");
    EXPECT_EQ(mid("Hello", 2, 3), "ell");
    EXPECT_EQ(mid("Hello", 2), "ello");
    EXPECT_EQ(mid("Hello", 6), "") << "start past the end";
    EXPECT_EQ(mid("Hello", 4, 99), "lo");
    // A start below 1 is taken as 1.
    EXPECT_EQ(mid("Hello", 0, 2), "He");
    EXPECT_EQ(space(3), "   ");
    EXPECT_EQ(stringOf(2, '#'), "##");
    // stringOf gives empty text for a count of zero or below.
    EXPECT_EQ(stringOf(-2, '#'), "");
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(lTrim("  a "), "a ");
    EXPECT_EQ(rTrim("  a "), "  a");
    EXPECT_EQ(trim("\ta\t"), "\ta\t") << "only blanks are trimmed";
}

TEST(TextSearch, InStrAndInStrRev) {
    const struct {
        long start;
        const char* s;
        const char* find;
        Compare mode;
        long pos;
    } cases[] = {
        {1, "abcabc", "bc", Compare::Binary, 2},
        {3, "abcabc", "bc", Compare::Binary, 5},
        {1, "abcabc", "BC", Compare::Binary, 0},
        {1, "abcabc", "BC", Compare::Text, 2},
        {4, "abc", "", Compare::Binary, 4},
        {5, "abc", "", Compare::Binary, 0},
        {1, "", "", Compare::Binary, 0},
        {1, "", "a", Compare::Binary, 0},
        {1, "K#\xB0_#V", "#\xB0_#", Compare::Text, 2},
        {1,
         "\xDC"
         "X",
         "\xFC"
         "x",
         Compare::Text, 1},
        {9, "abc", "a", Compare::Binary, 0},
    };
    // Rules the table pins: an empty find returns start while start is at most one past the end
    // (start 4 in "abc" gives 4, start 5 gives 0); an empty source gives 0 even for an empty find;
    // a start beyond the end gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(inStr(c.start, c.s, c.find, c.mode), c.pos) << c.s << " / " << c.find;

    EXPECT_EQ(inStrRev("abcabc", "bc"), 5);
    EXPECT_EQ(inStrRev("abcabc", "bc", 5), 2) << "the match must end by the start position";
    // -1 means search from the last position; Text mode lets "BC" match at 5.
    EXPECT_EQ(inStrRev("abcabc", "BC", -1, Compare::Text), 5);
    // An empty find returns the start, which defaults to the length.
    EXPECT_EQ(inStrRev("abc", ""), 3);
    EXPECT_EQ(inStrRev("abc", "x"), 0);
    // A start beyond the length gives 0 rather than being clamped.
    EXPECT_EQ(inStrRev("abc", "a", 9), 0);
}

TEST(TextReplace, CountsStartAndCase) {
    EXPECT_EQ(replace("a-b-c", "-", "+"), "a+b+c");
    // Start 1 with count 1 replaces only the first match.
    EXPECT_EQ(replace("a-b-c", "-", "+", 1, 1), "a+b-c");
    EXPECT_EQ(replace("a-b-c", "-", "+", 3), "b+c") << "the part before start is dropped";
    // A count of -1 means no limit; Text mode matches both "X" and "x".
    EXPECT_EQ(replace("aXbx", "x", "", 1, -1, Compare::Text), "ab");
    // An empty find returns the text unchanged.
    EXPECT_EQ(replace("abc", "", "z"), "abc");
    EXPECT_EQ(replace("aaa", "a", "aa"), "aaaaaa") << "replacement text is not searched again";
}

TEST(TextSplit, SplitAndJoin) {
    // Empty input gives no items, not one empty item.
    EXPECT_TRUE(split("").empty());
    // A trailing delimiter leaves a final empty item.
    EXPECT_EQ(split("a%&%b%&%", "%&%"), (std::vector<std::string>{"a", "b", ""}));
    // Limit 2 cuts once and keeps the rest whole.
    EXPECT_EQ(split("a,b,c", ",", 2), (std::vector<std::string>{"a", "b,c"}));
    EXPECT_EQ(split("aXbxc", "x", -1, Compare::Text), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(split("abc", ""), (std::vector<std::string>{"abc"}));
    // join puts the delimiter only between items, so a last empty item leaves it trailing.
    EXPECT_EQ(join({"a", "b", ""}, "$%$"), "a$%$b$%$");
    EXPECT_EQ(join(split("x$%$y$%$z", "$%$"), "$%$"), "x$%$y$%$z");
}

TEST(Encoding, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    // Builds a string of the byte values 1 through 255.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    // Bytes at or above 0x80 become several UTF-8 bytes: two for this byte, three for the next.
    EXPECT_EQ(cp1252ToUtf8("\xB0"), "\xC2\xB0");
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(cp1252ToUtf8("\xDC"
                           "ber"),
              "\xC3\x9C"
              "ber");
    EXPECT_EQ(cp1252ToUtf8("#\xB0_#").size(), 5u) << "four bytes inside, five as UTF-8";
}

TEST(Encoding, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"\xE6\x97\xA5", "?"},      // a CJK letter
        {"\xF0\x9F\x8E\xB5", "?"},  // an emoji (4 bytes)
        {"a\xC3", "a?"},            // truncated sequence
        {"\xC0\xAF", "?"},          // overlong slash
        {"\xED\xA0\x80", "?"},      // surrogate
        {"\xFF"
         "b",
         "?b"},  // not a lead byte
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"\xE2\x80\x9C"
         "q"
         "\xE2\x80\x9D",
         "\x93q\x94"},
    };
    // Any sequence with no single-byte equivalent, and any malformed one, becomes a single '?' in
    // place of the whole sequence, while mappable characters convert normally.
    for (const auto& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

}  // namespace
}  // namespace yx::kit
