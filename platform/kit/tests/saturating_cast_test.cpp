// Floating values converted to integers: the cast's own result wherever the target holds the
// value, the nearest end beyond it, 0 for NaN; and the sanitizer builds stop a plain
// conversion that overflows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/kit/saturating_cast.h"

namespace yx::kit {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(SaturatingCast, KeepsTheCastInRangeAndTakesTheNearestEndBeyondIt) {
    const struct {
        double in;
        int64_t asInt32, asInt16, asUint8, asInt64;
    } cases[] = {
        {0.0, 0, 0, 0, 0},
        {-0.0, 0, 0, 0, 0},
        {2.9, 2, 2, 2, 2},
        {-2.9, -2, -2, 0, -2},  // toward zero; -2.9 is below an unsigned type's range
        {-0.99, 0, 0, 0, 0},    // truncates onto 0, inside every range
        {1e-300, 0, 0, 0, 0},
        {std::numeric_limits<double>::denorm_min(), 0, 0, 0, 0},
        {255.99, 255, 255, 255, 255},
        {256.0, 256, 256, 255, 256},
        {32767.9, 32767, 32767, 255, 32767},
        {32768.0, 32768, 32767, 255, 32768},
        {-32768.9, -32768, -32768, 0, -32768},
        {-32769.0, -32769, -32768, 0, -32769},
        {2147483647.9, INT32_MAX, 32767, 255, 2147483647},
        {2147483648.0, INT32_MAX, 32767, 255, 2147483648},
        {-2147483648.9, INT32_MIN, -32768, 0, -2147483648},
        {-2147483649.0, INT32_MIN, -32768, 0, -2147483649},
        {9223372036854774784.0, INT32_MAX, 32767, 255, 9223372036854774784},  // the last double below 2^63
        {9223372036854775808.0, INT32_MAX, 32767, 255, INT64_MAX},
        {-9223372036854775808.0, INT32_MIN, -32768, 0, INT64_MIN},
        {1e300, INT32_MAX, 32767, 255, INT64_MAX},
        {-1e300, INT32_MIN, -32768, 0, INT64_MIN},
        {kInf, INT32_MAX, 32767, 255, INT64_MAX},
        {-kInf, INT32_MIN, -32768, 0, INT64_MIN},
        {kNan, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturatingCast<int32_t>(c.in), c.asInt32) << c.in;
        EXPECT_EQ(saturatingCast<int16_t>(c.in), c.asInt16) << c.in;
        EXPECT_EQ(saturatingCast<uint8_t>(c.in), c.asUint8) << c.in;
        EXPECT_EQ(saturatingCast<int64_t>(c.in), c.asInt64) << c.in;
    }
}

TEST(SaturatingCast, SinglePrecisionAndUnsigned64BitEnds) {
    EXPECT_EQ(saturatingCast<int32_t>(2147483520.0f), 2147483520);  // the last float below 2^31
    EXPECT_EQ(saturatingCast<int32_t>(2147483648.0f), INT32_MAX);
    EXPECT_EQ(saturatingCast<int32_t>(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(saturatingCast<int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(saturatingCast<int16_t>(-1e30f), INT16_MIN);
    EXPECT_EQ(saturatingCast<uint64_t>(18446744073709549568.0), 18446744073709549568ull);  // below 2^64
    EXPECT_EQ(saturatingCast<uint64_t>(18446744073709551616.0), UINT64_MAX);
    EXPECT_EQ(saturatingCast<uint64_t>(-1.0), 0u);
}

// With a rounding step first it is the library's rounding conversion wherever that is defined.
TEST(SaturatingCast, AfterRoundingMatchesTheLibraryRoundingConversions) {
    for (double v : {-3.5, -2.5, -0.5, 0.5, 1.5, 2.5, 2.4999, 1e9 + 0.5, -1e12 - 0.5, 12345.678}) {
        EXPECT_EQ(saturatingCast<long>(std::round(v)), std::lround(v)) << v;
        EXPECT_EQ(saturatingCast<long long>(std::round(v)), std::llround(v)) << v;
        EXPECT_EQ(saturatingCast<long>(std::rint(v)), std::lrint(v)) << v;
    }
    EXPECT_EQ(saturatingCast<int32_t>(std::floor(-0.5)), -1);
    EXPECT_EQ(saturatingCast<int32_t>(std::round(1e100)), INT32_MAX);
}

#if defined(YX_CHECKS_FLOAT_CONVERSIONS)
// The sanitizer builds check every floating conversion and division: a value converted to an
// integer type that cannot hold it, and a floating division by zero, stop the program.
TEST(FloatChecksDeathTest, AnOverflowingConversionStopsTheProgram) {
    volatile double huge = 1e300;
    EXPECT_DEATH({ [[maybe_unused]] volatile int64_t v = static_cast<int64_t>(huge); }, "outside the range");
    volatile float big = 3e9f;
    EXPECT_DEATH({ [[maybe_unused]] volatile int32_t v = static_cast<int32_t>(big); }, "outside the range");
    volatile double nan = kNan;
    EXPECT_DEATH({ [[maybe_unused]] volatile int v = static_cast<int>(nan); }, "outside the range");
}

TEST(FloatChecksDeathTest, AFloatingDivisionByZeroStopsTheProgram) {
    volatile double zero = 0.0, one = 1.0;
    EXPECT_DEATH({ [[maybe_unused]] volatile double v = one / zero; }, "division by zero");
}
#endif

}  // namespace
}  // namespace yx::kit
