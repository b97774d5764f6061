// Currency: a 64-bit fixed-point number with four decimal places. Byte and tick positions
// are computed in it so that sums of fractional steps do not drift like floating point.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/kit/numbers.h"
#include "platform/kit/status.h"

namespace yx::kit {

class Currency {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    constexpr Currency(Long whole) : units_(static_cast<std::int64_t>(whole) * kScale) {}  // NOLINT: widening
    static constexpr Currency fromUnits(std::int64_t units) {
        Currency c;
        c.units_ = units;
        return c;
    }
    // Rounds to four decimals, halves to even; fails when out of range or NaN.
    static Status fromDouble(double v, Currency& out);

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return static_cast<double>(units_) / kScale; }
    // CLng of a Currency: rounds halves to even; fails on overflow.
    Status toLong(Long& out) const;

    // Checked arithmetic; the target is unchanged on overflow or division by zero.
    static Status add(Currency a, Currency b, Currency& out);
    static Status sub(Currency a, Currency b, Currency& out);
    static Status mul(Currency a, Currency b, Currency& out);  // product rounded halves to even
    static Status div(Currency a, Currency b, Currency& out);  // quotient rounded halves to even

    // Operators for values far from the range limits (positions, counts): an overflow
    // saturates at the range limit and division by zero gives 0; use the checked forms
    // where a failure has to be seen.
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    friend Currency operator-(Currency a) { return fromUnits(0) - a; }
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);
    Currency& operator+=(Currency b) { return *this = *this + b; }
    Currency& operator-=(Currency b) { return *this = *this - b; }
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

  private:
    std::int64_t units_ = 0;
};

}  // namespace yx::kit
