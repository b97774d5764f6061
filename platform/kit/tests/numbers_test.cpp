/*
 * Checks the numeric rules of the kit with tables of inputs and expected results: half-to-even
 * rounding, Int and Fix, checked conversions and arithmetic, the "\" and Mod operators, Val and
 * strict parsing, printed number forms, four-decimal Currency, BGR colour values and the linear
 * congruential sequence. Failing calls are also checked for leaving their targets unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/kit/colour.h"
#include "platform/kit/currency.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/random.h"

namespace yx::kit {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    // 1e15 + 0.5 is exact in a double because the spacing there is 0.125, so it is a true half and
    // goes to even 1e15. 32767.5 goes to the even 32768, which is why roundToInteger rejects it
    // below.
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 0},    {1.5, 2},           {2.5, 2},  {-0.5, 0},  {-1.5, -2},
                 {12.5, 12},  {13.5, 14},         {0.49, 0}, {0.51, 1},  {-2.5, -2},
                 {-2.51, -3}, {1e15 + 0.5, 1e15}, {3, 3},    {-3.5, -4}, {32767.5, 32768}};
    for (const auto& c : cases) {
        EXPECT_EQ(vbRound(c.in), c.out) << c.in;
        // Rounding -0.5 must give +0; vbRound computes -1 + 1, so the sign bit is clear.
        EXPECT_FALSE(std::signbit(vbRound(c.in)) && c.out == 0) << "-0 for " << c.in;
    }
}

TEST(Rounding, IntFloorsFixTruncates) {
    EXPECT_EQ(vbInt(-1.5), -2);
    EXPECT_EQ(vbFix(-1.5), -1);
    EXPECT_EQ(vbInt(1.5), 1);
    EXPECT_EQ(vbFix(1.5), 1);
    EXPECT_EQ(vbInt(-2.0), -2);
}

TEST(Rounding, ConversionToIntegerTypesFailsOnOverflow) {
    Integer i = 7;
    EXPECT_TRUE(roundToInteger(32767.4, i));
    EXPECT_EQ(i, 32767);
    EXPECT_FALSE(roundToInteger(32767.5, i));  // rounds to 32768
    EXPECT_TRUE(roundToInteger(-32768.5, i));  // rounds to -32768 (even)
    EXPECT_EQ(i, -32768);
    i = 7;
    EXPECT_FALSE(roundToInteger(std::nan(""), i));
    EXPECT_EQ(i, 7) << "target unchanged on failure";
    Long l = 0;
    EXPECT_TRUE(roundToLong(2147483647.0, l));
    // l still holds 2147483647 from the previous call, because a failure never writes it.
    EXPECT_FALSE(roundToLong(2147483648.0, l));
    EXPECT_EQ(l, 2147483647);
}

TEST(IntegerDivision, RoundsOperandsThenTruncates) {
    Long r = 0;
    ASSERT_TRUE(intDiv(Long{-7}, Long{2}, r));
    // -3.5 truncates toward zero to -3, not down to -4.
    EXPECT_EQ(r, -3);
    ASSERT_TRUE(intDiv(7.5, 2.0, r));  // 8 \ 2
    EXPECT_EQ(r, 4);
    ASSERT_TRUE(intDiv(6.5, 2.5, r));  // 6 \ 2
    EXPECT_EQ(r, 3);
    r = 99;
    EXPECT_EQ(intDiv(Long{1}, Long{0}, r).reason(), kDivisionByZero);
    EXPECT_EQ(intDiv(0.0, 0.4, r).reason(), kDivisionByZero) << "0.4 rounds to 0";
    // The true quotient, 2^31, is one past Long's maximum; r stays 99 through all three failures.
    EXPECT_EQ(intDiv(std::numeric_limits<Long>::min(), Long{-1}, r).reason(), kOverflow);
    EXPECT_EQ(r, 99);
}

TEST(IntegerDivision, ModKeepsTheDividendsSign) {
    // The divisor's sign has no effect on the result: 370 Mod -360 gives 10, while -370 Mod 360
    // gives -10.
    const struct {
        Long a, b, out;
    } cases[] = {{-370, 360, -10}, {370, 360, 10}, {370, -360, 10},
                 {-1, 100, -1},    {99, 100, 99},  {200, 100, 0}};
    for (const auto& c : cases) {
        Long r = 0;
        ASSERT_TRUE(vbMod(c.a, c.b, r));
        EXPECT_EQ(r, c.out) << c.a << " Mod " << c.b;
    }
    Long r = 0;
    // 10.5 rounds to the even 10 before the modulus.
    ASSERT_TRUE(vbMod(10.5, 4.0, r));  // 10 Mod 4
    EXPECT_EQ(r, 2);
    EXPECT_FALSE(vbMod(Long{5}, Long{0}, r));
}

TEST(CheckedArithmetic, OverflowIsAFailedStepAndLeavesTheTarget) {
    Integer i = 5;
    EXPECT_FALSE(addChecked(Integer{32767}, Integer{1}, i));
    // 200 x 200 = 40000, above 32767.
    EXPECT_FALSE(mulChecked(Integer{200}, Integer{200}, i));
    EXPECT_FALSE(subChecked(Integer{-32768}, Integer{1}, i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(addChecked(Integer{32766}, Integer{1}, i));
    EXPECT_EQ(i, 32767);

    Long l = 5;
    EXPECT_FALSE(addChecked(Long{2147483647}, Long{1}, l));
    // 65536 x 32768 = 2^31, one past the maximum; with -32768 the product is exactly -2^31, which
    // fits.
    EXPECT_FALSE(mulChecked(Long{65536}, Long{32768}, l));
    EXPECT_EQ(l, 5);
    EXPECT_TRUE(mulChecked(Long{65536}, Long{-32768}, l));
    EXPECT_EQ(l, std::numeric_limits<Long>::min());

    // A run of steps goes on after the overflow and remembers it.
    Steps steps;
    Integer a = 30000;
    Integer b = 0;
    // 30000 + 30000 = 60000 overflows, so b stays 0; the next step still runs and sets 30001.
    steps(addChecked(a, a, b));
    steps(addChecked(a, Integer{1}, b));
    EXPECT_EQ(b, 30001);
    EXPECT_EQ(steps.failures(), 1);
    EXPECT_EQ(steps.first().reason(), kOverflow);
}

// The table expects spaces anywhere to be skipped, hex and octal within 16 bits to read as signed
// (&HFFFF is -1), wider hex up to 32 bits to read as signed too, and out-of-range input to give 0.
TEST(Val, ReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},     {"&H1F", 31},   {"&h1f", 31},       {"  42", 42},       {" 1 2 3", 123},
        {"-5.25x", -5.25}, {"- 5", -5},    {"+7", 7},          {".5", 0.5},        {"abc", 0},
        {"", 0},           {"1e3", 1000},  {"1D2", 100},       {"1e", 1},          {"2e+", 2},
        {"1,5", 1},        {"&HFFFF", -1}, {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
        {"&O17", 15},      {"&17", 15},    {"&H", 0},          {"1.2.3", 1.2},     {"\t\n9", 9},
        {"--5", 0},        {"1e999", 0},   {"&H123456789", 0}, {"007", 7},         {"3.", 3}};
    for (const auto& c : cases) EXPECT_EQ(val(c.text), c.value) << '"' << c.text << '"';
}

// Parsing must consume the whole text apart from surrounding spaces; on failure v keeps -99.
TEST(NumberText, StrictParseAcceptsOnlyWholeNumbers) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12", true, 12},    {" 1.5E3 ", true, 1500}, {"&H10", true, 16}, {"-.5", true, -0.5},
                 {"12abc", false, 0}, {"", false, 0},          {"abc", false, 0},  {"1 2", false, 0},
                 {"1e", false, 0},    {".", false, 0},         {"&HZ", false, 0},  {"1e999", false, 0}};
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(parseNumber(c.text, v).isOk(), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
}

// str reserves a leading space for a non-negative sign and drops the zero before the point; cstr
// does neither. A double shows 15 significant digits and switches to exponent form at 1e15 and at
// 1e-5; a Single shows 7.
TEST(NumberText, FormatsAsThePrintedForm) {
    EXPECT_EQ(cstr(Long{42}), "42");
    EXPECT_EQ(cstr(Long{-42}), "-42");
    EXPECT_EQ(str(Long{42}), " 42");
    EXPECT_EQ(str(Long{-42}), "-42");
    EXPECT_EQ(cstr(2.5), "2.5");
    EXPECT_EQ(cstr(0.5), "0.5");
    EXPECT_EQ(str(0.5), " .5");
    EXPECT_EQ(str(-0.5), "-.5");
    EXPECT_EQ(cstr(100.0), "100");
    EXPECT_EQ(cstr(-0.0), "0");
    EXPECT_EQ(cstr(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(cstr(123456789012345.0), "123456789012345");
    EXPECT_EQ(cstr(1e15), "1E+15");
    EXPECT_EQ(cstr(0.0001), "0.0001");
    EXPECT_EQ(cstr(0.00001), "1E-05");
    EXPECT_EQ(cstrSingle(0.1f), "0.1");
    EXPECT_EQ(cstrSingle(1.0f / 3.0f), "0.3333333");
    EXPECT_EQ(cstr(Currency::fromUnits(12345)), "1.2345");
    EXPECT_EQ(cstr(Currency::fromUnits(-5000)), "-0.5");
    EXPECT_EQ(cstr(Currency(7)), "7");
    // The lowest unit count prints without overflowing its negation.
    EXPECT_EQ(cstr(Currency::fromUnits(std::numeric_limits<std::int64_t>::min())), "-922337203685477.5808");
    EXPECT_EQ(formatDigits(50, 3), "050");
    EXPECT_EQ(formatDigits(1000, 3), "1000");
    EXPECT_EQ(formatDigits(-5, 5), "-00005");
    EXPECT_EQ(formatDigits(0, 0), "0");
    EXPECT_EQ(formatDigits(std::numeric_limits<std::int64_t>::min(), 1), "-9223372036854775808");
    EXPECT_EQ(hex(Long{255}), "FF");
    EXPECT_EQ(hex(Long{-1}), "FFFFFFFF");
    EXPECT_EQ(hex(Integer{-1}), "FFFF");
    // Formatting and Val agree for values that have an exact short form.
    for (double d : {0.5, -1234.25, 1e15, 1e-5, 3.0}) EXPECT_EQ(val(cstr(d)), d) << d;
}

TEST(CurrencyValue, KeepsFourDecimalsExactly) {
    Currency step;
    ASSERT_TRUE(Currency::fromDouble(0.1, step));
    Currency sum;
    for (int i = 0; i < 1000; ++i) sum += step;
    EXPECT_EQ(sum, Currency(100)) << "no floating drift";

    Currency r;
    ASSERT_TRUE(Currency::fromDouble(0.00005, r));
    EXPECT_EQ(r.units(), 0) << "half goes to even";
    ASSERT_TRUE(Currency::fromDouble(0.00025, r));
    EXPECT_EQ(r.units(), 2);
    ASSERT_TRUE(Currency::fromDouble(-0.00035, r));
    EXPECT_EQ(r.units(), -4);
    EXPECT_FALSE(Currency::fromDouble(1e300, r));

    ASSERT_TRUE(Currency::mul(Currency::fromUnits(15000), Currency::fromUnits(3), r));  // 1.5 x 0.0003
    EXPECT_EQ(r.units(), 4) << "0.00045 rounds to even 0.0004";
    ASSERT_TRUE(Currency::div(Currency(1), Currency(3), r));
    // 1/3 is 3333.33 units, stored as 3333.
    EXPECT_EQ(r.units(), 3333);
    EXPECT_FALSE(Currency::div(Currency(1), Currency(0), r));
    EXPECT_FALSE(
        Currency::mul(Currency::fromUnits(std::numeric_limits<std::int64_t>::max()), Currency(2), r));

    const Currency top = Currency::fromUnits(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(top + Currency(1), top) << "the plain operators saturate instead of wrapping";
    EXPECT_EQ((-top - Currency(5)).units(), std::numeric_limits<std::int64_t>::min());
    // The plain division operator turns division by zero into a zero value instead of failing.
    EXPECT_EQ(Currency(3) / Currency(0), Currency());
    EXPECT_EQ(Currency::fromUnits(15000) * Currency(2), Currency(3));

    Long l = 0;
    // toLong rounds halves to even: 2.5 gives 2, 3.5 gives 4, and -2.5001 gives -3 because it is
    // not a half.
    ASSERT_TRUE(Currency::fromUnits(25000).toLong(l));
    EXPECT_EQ(l, 2);
    ASSERT_TRUE(Currency::fromUnits(35000).toLong(l));
    EXPECT_EQ(l, 4);
    ASSERT_TRUE(Currency::fromUnits(-25001).toLong(l));
    EXPECT_EQ(l, -3);
    // 3e9 is beyond Long's range.
    EXPECT_FALSE(Currency::fromUnits(std::int64_t{3000000000} * Currency::kScale).toLong(l));
}

// rgb puts red in the low byte; parseColour accepts &H hex with an optional trailing & or decimal
// text, and a full 32-bit hex pattern reads as a signed Long (&HFFFFFFFF& gives -1).
TEST(Colour, HexAndDecimalTextInBgrOrder) {
    EXPECT_EQ(rgb(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(redOf(0x563412), 0x12);
    EXPECT_EQ(greenOf(0x563412), 0x34);
    EXPECT_EQ(blueOf(0x563412), 0x56);
    const struct {
        const char* text;
        bool ok;
        Long value;
    } cases[] = {{"&H00FF0000&", true, 0xFF0000}, {"&HFF", true, 255},  {"&hffff", true, 65535},
                 {"16711680", true, 16711680},    {" 255 ", true, 255}, {"&H", false, 0},
                 {"&H1FFFFFFFF", false, 0},       {"red", false, 0},    {"&HFFFFFFFF&", true, -1}};
    for (const auto& c : cases) {
        Long v = 0;
        EXPECT_EQ(parseColour(c.text, v).isOk(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(colourHex(rgb(255, 0, 0)), "&H000000FF&");
    EXPECT_EQ(colourDecimal(rgb(0, 0, 255)), "16711680");
    Long back = 0;
    ASSERT_TRUE(parseColour(colourHex(0x00ABCDEF), back));
    EXPECT_EQ(back, 0x00ABCDEF);
}

TEST(RandSequence, MatchesTheLinearCongruentialRule) {
    RandSequence r;  // seed 1
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (int v : first) EXPECT_EQ(r.next(), v);
    // An independent evaluation of the rule for another seed.
    std::uint64_t seed = 123456789;
    RandSequence s(123456789);
    for (int i = 0; i < 1000; ++i) {
        // 64-bit arithmetic with an explicit modulo cross-checks the unsigned 32-bit wrap in
        // next(); seed x 214013 stays below 2^51, so nothing is lost.
        seed = (seed * 214013 + 2531011) % 4294967296ULL;
        ASSERT_EQ(s.next(), static_cast<int>((seed >> 16) & 0x7FFF));
    }
}

}  // namespace
}  // namespace yx::kit
