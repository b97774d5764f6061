/*
 * Checks Variant, a value holding one of several kinds. A table runs each value through the Long,
 * Integer, Boolean and text coercions, checking that a failed coercion leaves its target
 * untouched. Further tests cover failure reasons, double, currency and pointer conversions,
 * comparison across kinds, and equality and array access. Text holding a number is accepted with
 * surrounding blanks or a hex prefix, and fractions round half to even.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kit/variant.h"

namespace yx::kit {
namespace {

// One row per value: what each coercion gives, or that it fails.
struct Row {
    const char* name;
    Variant v;
    // Whether toLong succeeds; asLong is then its result and also the Integer result when intOk is
    // set.
    bool longOk;
    Long asLong;
    bool intOk;
    bool boolOk;
    // Expected Boolean, checked only when boolOk; the 0 in failing rows is never compared.
    Boolean asBool;
    bool textOk;
    // Expected text, checked only when textOk.
    const char* asText;
};

TEST(VariantCoercion, Table) {
    // Worked rows: 2.5 rounds to 2 and 3.5 to 4, half to even; 1e12 and 2^40 do not fit Long;
    // 70000 and "40000" fit Long but not Integer; true reads as -1; 25000 currency units read as
    // 2.5 and round to 2 as a Long.
    const Row rows[] = {
        {"empty", Variant(), true, 0, true, true, kFalse, true, ""},
        {"integer", Variant::integer(-3), true, -3, true, true, kTrue, true, "-3"},
        {"long", Variant(Long{70000}), true, 70000, false, true, kTrue, true, "70000"},
        {"double half", Variant(2.5), true, 2, true, true, kTrue, true, "2.5"},
        {"double odd half", Variant(3.5), true, 4, true, true, kTrue, true, "3.5"},
        {"double huge", Variant(1e12), false, 0, false, true, kTrue, true, "1000000000000"},
        {"single", Variant::single(0.25f), true, 0, true, true, kTrue, true, "0.25"},
        {"number text", Variant(" 12 "), true, 12, true, true, kTrue, true, " 12 "},
        {"hex text", Variant("&H10"), true, 16, true, true, kTrue, true, "&H10"},
        {"fraction text", Variant("1.5"), true, 2, true, true, kTrue, true, "1.5"},
        {"zero text", Variant("0"), true, 0, true, true, kFalse, true, "0"},
        {"word text", Variant("abc"), false, 0, false, false, 0, true, "abc"},
        {"number then word", Variant("12abc"), false, 0, false, false, 0, true, "12abc"},
        {"empty text", Variant(""), false, 0, false, false, 0, true, ""},
        {"true text", Variant("true"), true, -1, true, true, kTrue, true, "true"},
        {"boolean true", Variant::boolean(true), true, -1, true, true, kTrue, true, "True"},
        {"boolean false", Variant::boolean(false), true, 0, true, true, kFalse, true, "False"},
        {"currency", Variant(Currency::fromUnits(25000)), true, 2, true, true, kTrue, true, "2.5"},
        {"pointer small", Variant::pointer(4096), true, 4096, true, true, kTrue, true, "4096"},
        {"pointer wide", Variant::pointer(std::intptr_t{1} << 40), false, 0, false, true, kTrue, true,
         "1099511627776"},
        {"array", Variant::array({Variant(Long{1})}), false, 0, false, false, 0, false, ""},
        {"integer overflow text", Variant("40000"), true, 40000, false, true, kTrue, true, "40000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each target starts at a sentinel, so a failed coercion can be seen to leave it alone.
        Long l = 1234;
        EXPECT_EQ(r.v.toLong(l).isOk(), r.longOk);
        EXPECT_EQ(l, r.longOk ? r.asLong : 1234) << "unchanged on failure";
        Integer i = 99;
        EXPECT_EQ(r.v.toInteger(i).isOk(), r.intOk);
        // Integer gets the same value as Long whenever it succeeds.
        if (r.intOk)
            EXPECT_EQ(i, r.asLong);
        else
            EXPECT_EQ(i, 99);
        Boolean b = 5;
        EXPECT_EQ(r.v.toBoolean(b).isOk(), r.boolOk);
        EXPECT_EQ(b, r.boolOk ? r.asBool : 5);
        std::string t = "unchanged";
        EXPECT_EQ(r.v.toText(t).isOk(), r.textOk);
        EXPECT_EQ(t, r.textOk ? r.asText : "unchanged");
    }
}

TEST(VariantCoercion, FailureReasons) {
    Long l = 0;
    EXPECT_EQ(Variant("abc").toLong(l).reason(), kTypeMismatch);
    Integer i = 0;
    // 40000 is beyond Integer's range, so the reason is kOverflow, not kTypeMismatch.
    EXPECT_EQ(Variant(Long{40000}).toInteger(i).reason(), kOverflow);
    Single s = 0;
    // 1e300 is beyond single precision.
    EXPECT_EQ(Variant(1e300).toSingle(s).reason(), kOverflow);
}

TEST(VariantCoercion, DoubleAndCurrencyAndPointer) {
    double d = 0;
    // Blanks around the text and an exponent are accepted.
    ASSERT_TRUE(Variant(" 1.5E3 ").toDouble(d));
    EXPECT_EQ(d, 1500);
    // The empty value converts to 0.
    ASSERT_TRUE(Variant().toDouble(d));
    EXPECT_EQ(d, 0);
    Currency c;
    ASSERT_TRUE(Variant("0.12345").toCurrency(c));
    EXPECT_EQ(c.units(), 1234) << "half to even at the fourth decimal";
    ASSERT_TRUE(Variant(Long{-7}).toCurrency(c));
    // A whole number converts to that many whole currency units.
    EXPECT_EQ(c, Currency(-7));
    std::intptr_t p = 0;
    const std::intptr_t wide = std::intptr_t{1} << 40;
    ASSERT_TRUE(Variant::pointer(wide).toPointer(p));
    EXPECT_EQ(p, wide) << "addresses keep all their bits";
    // longOr returns the fallback when the coercion fails.
    EXPECT_EQ(Variant("x").longOr(-1), -1);
    EXPECT_EQ(Variant(Long{8}).textOr("?"), "8");
}

TEST(VariantCompare, NumbersTextsAndEmpty) {
    const struct {
        Variant a, b;
        Compare mode;
        int out;
    } cases[] = {
        {Variant(Long{2}), Variant(2.5), Compare::Binary, -1},
        {Variant::integer(3), Variant(Long{3}), Compare::Binary, 0},
        {Variant::boolean(true), Variant(Long{-1}), Compare::Binary, 0},
        {Variant("abc"), Variant("ABC"), Compare::Binary, 1},
        {Variant("abc"), Variant("ABC"), Compare::Text, 0},
        {Variant("\xDC"), Variant("\xFC"), Compare::Text, 0},
        {Variant("10"), Variant(Long{9}), Compare::Binary, 1},  // numeric text compares as a number
        {Variant(Long{9}), Variant("10"), Compare::Binary, -1},
        {Variant(Long{9}), Variant("x"), Compare::Binary, -1},
        {Variant("x"), Variant(Long{9}), Compare::Binary, 1},
        {Variant(), Variant(Long{0}), Compare::Binary, 0},
        {Variant(), Variant(""), Compare::Binary, 0},
        {Variant(""), Variant(), Compare::Binary, 0},
        {Variant(), Variant("a"), Compare::Binary, -1},
        {Variant(Currency::fromUnits(1)), Variant(Currency::fromUnits(2)), Compare::Binary, -1},
    };
    // Rules pinned: numbers of different kinds compare by value; true equals -1; numeric text
    // compares as a number against a number, while other text sorts after any number; the empty
    // value equals both 0 and empty text and sorts before non-empty text.
    for (const auto& c : cases) {
        int out = 99;
        ASSERT_TRUE(Variant::compare(c.a, c.b, out, c.mode)) << c.a.textOr("?") << " vs " << c.b.textOr("?");
        EXPECT_EQ(out, c.out) << c.a.textOr("?") << " vs " << c.b.textOr("?");
    }
    int out = 99;
    // An array cannot be compared, so compare fails and leaves out unchanged.
    EXPECT_FALSE(Variant::compare(Variant::array({}), Variant(), out));
    EXPECT_EQ(out, 99);
}

TEST(VariantKinds, EqualityAndArrays) {
    EXPECT_EQ(Variant(Long{1}), Variant(Long{1}));
    // Equality, unlike compare, also requires the same kind.
    EXPECT_NE(Variant(Long{1}), Variant::integer(1)) << "kinds differ";
    Variant a = Variant::array({Variant("x"), Variant(Long{2}), Variant()});
    ASSERT_TRUE(a.isArray());
    // arrayRef gives writable access, so assigning an element changes that element's kind in
    // place.
    a.arrayRef()[2] = Variant(0.5);
    EXPECT_EQ(a.arrayRef()[2].kind(), Variant::Kind::Double);
    EXPECT_EQ(a, Variant::array({Variant("x"), Variant(Long{2}), Variant(0.5)}));
    EXPECT_TRUE(Variant(Long{3}).isNumeric());
    // Reading another kind gives the empty value instead of faulting.
    EXPECT_EQ(Variant(Long{3}).stringRef(), "");
    EXPECT_TRUE(Variant("x").arrayRef().empty());
    EXPECT_EQ(Variant("x").pointerValue(), 0);
    Variant grow;
    // arrayRef on the empty value lets elements be appended, turning it into an array.
    grow.arrayRef().push_back(Variant(Long{1}));
    EXPECT_EQ(grow, Variant::array({Variant(Long{1})}));
    // isNumeric tests the kind, not whether text would read as a number.
    EXPECT_FALSE(Variant("3").isNumeric());
}

}  // namespace
}  // namespace yx::kit
