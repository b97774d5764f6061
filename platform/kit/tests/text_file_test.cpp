/*
 * Checks the comma-separated field reader and writer. TextInput splits bytes into fields, quoted
 * or not, converts each to the requested target and reports kPastEnd after the last field.
 * TextOutput writes fields and records that TextInput reads back as equal values. A failed read
 * leaves its target unchanged. Line reads and field reads share one position, so they can be mixed
 * in one stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/text_input.h"
#include "platform/kit/text_output.h"

namespace yx::kit {
namespace {

// Reads every field as text until input returns a failed Status, which is how the end of the data
// shows here.
std::vector<std::string> allFields(const std::string& bytes) {
    TextInput in(bytes);
    std::vector<std::string> out;
    std::string f;
    while (in.input(f)) out.push_back(f);
    return out;
}

using Fields = std::vector<std::string>;

TEST(FieldReader, SplitsFieldsAsInputDoes) {
    const struct {
        const char* name;
        const char* bytes;
        Fields fields;
    } cases[] = {
        {"comma split", "a,b,c\r\n", {"a", "b", "c"}},
        {"quoted comma", "\"a,b\",c\r\n", {"a,b", "c"}},
        {"quoted line break", "\"line1\r\nline2\",x\r\n", {"line1\r\nline2", "x"}},
        {"leading blanks", "   a,\t b ,  \"  c\"\r\n", {"a", "b", "  c"}},
        {"lines end the field", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty fields", "a,,b\r\n,\r\n", {"a", "", "b", "", ""}},
        {"comma at the very end", "a,", {"a", ""}},
        {"blank line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"text after closing quote ignored", "\"ab\"cd,e\r\n", {"ab", "e"}},
        {"unterminated quote takes the rest", "\"abc,d\r\n", {"abc,d\r\n"}},
        {"doubled quote is one quote", "\"a\"\"b\",c\r\n", {"a\"b", "c"}},
        {"only a quote", "\"\"\"\",\"\"\r\n", {"\"", ""}},
        {"doubled quotes at both ends", "\"\"\"x\"\"\"\r\n", {"\"x\""}},
        {"empty quoted field then line end", "\"\"\r\n\"\"", {"", ""}},
        {"degree sign bytes", "k#\xB0_#v%\xB0_%,2", {"k#\xB0_#v%\xB0_%", "2"}},
        {"empty file", "", {}},
    };
    // Rules these cases pin: CR, LF or CRLF ends a field. Blanks and tabs before a field are
    // skipped, and trailing blanks in an unquoted field are dropped, while quotes keep them. Text
    // after a closing quote is discarded up to the comma. An unterminated quote takes everything
    // to the end, line break included. A blank line yields one empty field.
    for (const auto& c : cases) EXPECT_EQ(allFields(c.bytes), c.fields) << c.name;
}

TEST(FieldReader, OnlyBlanksLeftAfterTheLastField) {
    // Only blanks, tabs and line breaks follow the first field, so onlyBlanksLeft turns true once
    // that field has been read.
    TextInput in("a\r\n \t\r\n\r\n");
    EXPECT_FALSE(in.onlyBlanksLeft());
    std::string s;
    ASSERT_TRUE(in.input(s));
    EXPECT_TRUE(in.onlyBlanksLeft());
    // A comma still ahead means an empty field remains, so the rest is not only blanks.
    EXPECT_FALSE(TextInput("\r\n,").onlyBlanksLeft());
}

TEST(FieldReader, ReadingPastTheEndLeavesTheTarget) {
    TextInput in("1,\"two\"\r\n");
    Long n = 0;
    std::string s;
    ASSERT_TRUE(in.input(n));
    ASSERT_TRUE(in.input(s));
    EXPECT_TRUE(in.atEnd());
    // New values are set so the checks below prove that each read past the end left its target
    // alone.
    n = 77;
    s = "kept";
    Variant v = Variant(Long{5});
    EXPECT_EQ(in.input(n).reason(), kPastEnd);
    EXPECT_EQ(in.input(s).reason(), kPastEnd);
    EXPECT_EQ(in.input(v).reason(), kPastEnd);
    std::string line = "kept";
    // lineInput reports the same kPastEnd as field input.
    EXPECT_EQ(in.lineInput(line).reason(), kPastEnd);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(v, Variant(Long{5}));
    EXPECT_EQ(line, "kept");
}

TEST(FieldReader, EndOfFileIsByPosition) {
    TextInput in("a,");
    std::string s;
    ASSERT_TRUE(in.input(s));
    EXPECT_TRUE(in.atEnd()) << "all bytes consumed";
    // atEnd is about byte position only: after "a," every byte is consumed yet one empty field
    // remains, and only the read after it fails.
    ASSERT_TRUE(in.input(s)) << "the trailing empty field is still there for a read";
    EXPECT_EQ(s, "");
    EXPECT_FALSE(in.input(s));
}

TEST(FieldReader, NumericTargets) {
    // Trace: "12abc" gives 12, its number part; " 2.5 " rounds half to even into a Long, giving 2;
    // "40000" overflows Integer; " 7 8" stops at the blank, giving 7; "x" reads as 0 into a
    // double.
    TextInput in("12abc, 2.5 ,40000,3.5, 7 8,x\r\n");
    Long l = 0;
    ASSERT_TRUE(in.input(l));
    EXPECT_EQ(l, 12);
    ASSERT_TRUE(in.input(l));
    EXPECT_EQ(l, 2) << "halves to even";
    Integer i = 1;
    EXPECT_EQ(in.input(i).reason(), kOverflow);
    EXPECT_EQ(i, 1);
    double d = 0;
    // The overflowing field was still consumed, since this read gets the next field, 3.5.
    ASSERT_TRUE(in.input(d));
    EXPECT_EQ(d, 3.5);
    ASSERT_TRUE(in.input(d));
    EXPECT_EQ(d, 7) << "a number ends at a blank";
    ASSERT_TRUE(in.input(d));
    EXPECT_EQ(d, 0);
}

TEST(FieldReader, MixesLinesAndFields) {
    // lineInput takes a whole line without splitting at commas; after the field "a" the next
    // lineInput returns the following line whole.
    TextInput in("[Head]\r\n1,\"a\"\nRest of the line\r\n");
    std::string line;
    ASSERT_TRUE(in.lineInput(line));
    EXPECT_EQ(line, "[Head]");
    Long n = 0;
    std::string s;
    ASSERT_TRUE(in.input(n));
    ASSERT_TRUE(in.input(s));
    ASSERT_TRUE(in.lineInput(line));
    EXPECT_EQ(line, "Rest of the line");
    EXPECT_TRUE(in.atEnd());
}

TEST(FieldWriter, WritesTheRecordForm) {
    TextOutput out;
    // The record form: text is always quoted, even when empty; booleans are written as #TRUE# and
    // #FALSE#; the empty value writes nothing; the record ends in CRLF.
    ASSERT_TRUE(out.writeRecord({Variant("a,b"), Variant(Long{-3}), Variant(2.5), Variant::boolean(true),
                                 Variant::boolean(false), Variant(), Variant("")}));
    // print ends its text with CRLF and printPart does not, so "x" and "y" join and the empty
    // print only ends that line.
    out.print("plain");
    out.printPart("x");
    out.printPart("y");
    out.print("");
    EXPECT_EQ(out.bytes(), "\"a,b\",-3,2.5,#TRUE#,#FALSE#,,\"\"\r\nplain\r\nxy\r\n");
}

TEST(FieldWriter, OutputReadsBackIdentically) {
    // The record holds text the reader would otherwise split or trim, the smallest 32-bit value,
    // doubles, both booleans, empty text beside the empty value, and text that looks like a
    // boolean marker.
    const std::vector<Variant> record = {
        Variant("text, with comma"),
        Variant("two\r\nlines"),
        Variant("  blanks kept  "),
        Variant(Long{-2147483647 - 1}),
        Variant(Long{42}),
        Variant(0.125),
        Variant(-1e-20),
        Variant::boolean(true),
        Variant::boolean(false),
        Variant(""),
        Variant(),
        Variant("#TRUE#"),
        Variant("\xDC"
                "ber #\xB0_#"),
    };
    TextOutput out;
    // Three rows check that record ends leave no stray field between rows.
    for (int row = 0; row < 3; ++row) {
        for (const Variant& v : record) ASSERT_TRUE(out.write(v));
        out.endRecord();
    }
    TextInput in(out.take());
    for (int row = 0; row < 3; ++row) {
        for (const Variant& expected : record) {
            Variant got;
            ASSERT_TRUE(in.input(got));
            EXPECT_EQ(got, expected) << "row " << row << ": " << expected.textOr("?");
        }
    }
    Variant after;
    // Nothing follows the last record, so one more read fails.
    EXPECT_FALSE(in.input(after));
}

TEST(FieldWriter, QuotesInTextAreDoubledAndReadBack) {
    TextOutput out;
    ASSERT_TRUE(out.writeRecord({Variant("say \"hi\""), Variant(Long{1}), Variant("\""), Variant("a\"\"")}));
    // Every quote in text is doubled inside the surrounding quotes, so a lone quote is written as
    // four quote bytes.
    EXPECT_EQ(out.bytes(), "\"say \"\"hi\"\"\",1,\"\"\"\",\"a\"\"\"\"\"\r\n");
    TextInput in(out.take());
    std::string s;
    Long n = 0;
    ASSERT_TRUE(in.input(s));
    EXPECT_EQ(s, "say \"hi\"");
    ASSERT_TRUE(in.input(n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(in.input(s));
    EXPECT_EQ(s, "\"");
    ASSERT_TRUE(in.input(s));
    EXPECT_EQ(s, "a\"\"");
    EXPECT_TRUE(in.atEnd());
}

TEST(FieldWriter, ReportsAValueItCannotWrite) {
    TextOutput out;
    // An array has no field form, so write returns a failed Status.
    EXPECT_FALSE(out.write(Variant::array({})));
}

}  // namespace
}  // namespace yx::kit
