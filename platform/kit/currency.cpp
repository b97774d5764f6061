/*
 * Implements Currency arithmetic on 128-bit intermediates, so a sum, a product of two unit counts
 * or a quotient scaled by kScale fits before any range check. Products and quotients are rescaled
 * and rounded halves to even by divRoundEven; the checked methods then fail through fromWide,
 * while the operators clamp through saturate.
 */
#include "platform/kit/currency.h"

#include <cmath>
#include <limits>

namespace yx::kit {

namespace {

using Wide = __int128;

// Rounds n / d to the nearest integer, halves to even (d > 0 or d < 0, not 0).
Wide divRoundEven(Wide n, Wide d) {
    // Moving the sign into n lets the rounding look only at n's sign: (35000, 10000) gives 4,
    // (25000, 10000) gives 2 and (-35000, 10000) gives -4.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;
    Wide r = n % d;  // sign of n
    const Wide twice = (r < 0 ? -r : r) * 2;
    // Truncation toward zero leaves r with n's sign; a remainder over half the divisor, or exactly
    // half with an odd quotient, moves q one step away from zero.
    if (twice > d || (twice == d && (q % 2) != 0)) q += (n < 0) ? -1 : 1;
    return q;
}

Currency saturate(Wide units) {
    if (units < std::numeric_limits<std::int64_t>::min())
        return Currency::fromUnits(std::numeric_limits<std::int64_t>::min());
    if (units > std::numeric_limits<std::int64_t>::max())
        return Currency::fromUnits(std::numeric_limits<std::int64_t>::max());
    return Currency::fromUnits(static_cast<std::int64_t>(units));
}

Status fromWide(Wide units, Currency& out) {
    if (units < std::numeric_limits<std::int64_t>::min() || units > std::numeric_limits<std::int64_t>::max())
        return Status::failed(kOverflow);
    out = Currency::fromUnits(static_cast<std::int64_t>(units));
    return Status::ok();
}

}  // namespace

Status Currency::fromDouble(double v, Currency& out) {
    // NaN needs its own test because it compares false against both limits below and would pass
    // them.
    if (std::isnan(v)) return Status::failed(kOverflow);
    const double scaled = vbRound(v * kScale);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) return Status::failed(kOverflow);
    out = fromUnits(static_cast<std::int64_t>(scaled));
    return Status::ok();
}

Status Currency::toLong(Long& out) const {
    const Wide q = divRoundEven(units_, kScale);
    if (q < std::numeric_limits<Long>::min() || q > std::numeric_limits<Long>::max())
        return Status::failed(kOverflow);
    out = static_cast<Long>(q);
    return Status::ok();
}

Status Currency::add(Currency a, Currency b, Currency& out) {
    return fromWide(Wide{a.units_} + b.units_, out);
}
Status Currency::sub(Currency a, Currency b, Currency& out) {
    return fromWide(Wide{a.units_} - b.units_, out);
}
Status Currency::mul(Currency a, Currency b, Currency& out) {
    // Units times units carries kScale twice, so one division by kScale brings it back: 1.5 * 2.5
    // is 15000 * 25000 / 10000 = 37500, that is 3.75.
    return fromWide(divRoundEven(Wide{a.units_} * b.units_, kScale), out);
}
Status Currency::div(Currency a, Currency b, Currency& out) {
    if (b.units_ == 0) return Status::failed(kDivisionByZero);
    return fromWide(divRoundEven(Wide{a.units_} * kScale, b.units_), out);
}

Currency operator+(Currency a, Currency b) {
    return saturate(Wide{a.units_} + b.units_);
}
Currency operator-(Currency a, Currency b) {
    return saturate(Wide{a.units_} - b.units_);
}
Currency operator*(Currency a, Currency b) {
    return saturate(divRoundEven(Wide{a.units_} * b.units_, Currency::kScale));
}

Currency operator/(Currency a, Currency b) {
    if (b.units_ == 0) return Currency();
    return saturate(divRoundEven(Wide{a.units_} * Currency::kScale, b.units_));
}

}  // namespace yx::kit
