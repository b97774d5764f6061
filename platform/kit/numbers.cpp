/*
 * Implements the rounding, integer division, modulus and overflow-checked arithmetic declared in
 * numbers.h. Two private templates do the shared work: roundTo rounds with vbRound and
 * range-checks against the target type, and store range-checks an exact 64-bit result. Every
 * conversion and checked operation forwards to one of them, so a failure returns kOverflow before
 * out is written. The double overloads of intDiv and vbMod round each operand to a Long first and
 * then call the Long overload, so a rounding failure stops before any division.
 */
#include "platform/kit/numbers.h"

#include <cmath>
#include <limits>

namespace yx::kit {

double vbRound(double x) {
    // Infinities and NaN come back as they are; roundTo then rejects them, NaN explicitly and
    // infinities through the range check.
    if (!std::isfinite(x)) return x;
    const double f = std::floor(x);
    const double d = x - f;
    if (d < 0.5) return f;
    if (d > 0.5) return f + 1.0;
    // An exact half picks the even neighbour: for 2.5, f = 2 and fmod gives 0, so 2. For -0.5, f =
    // -1 and fmod gives -1, so -1 + 1 gives +0 rather than -0.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

namespace {

template <class T>
Status roundTo(double x, T& out) {
    // This check is needed because every comparison with NaN is false, so NaN would pass the range
    // test below.
    if (std::isnan(x)) return Status::failed(kOverflow);
    const double r = vbRound(x);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return Status::failed(kOverflow);
    out = static_cast<T>(r);
    return Status::ok();
}

template <class T>
Status store(std::int64_t v, T& out) {
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        return Status::failed(kOverflow);
    out = static_cast<T>(v);
    return Status::ok();
}

}  // namespace

Status roundToLong(double x, Long& out) {
    return roundTo(x, out);
}

Long roundedOrZero(double x) {
    Long l = 0;
    return roundToLong(x, l) ? l : 0;
}
Status roundToInteger(double x, Integer& out) {
    return roundTo(x, out);
}

double vbInt(double x) {
    return std::floor(x);
}
double vbFix(double x) {
    return std::trunc(x);
}

Status intDiv(Long a, Long b, Long& out) {
    if (b == 0) return Status::failed(kDivisionByZero);
    // In 64 bits, -2^31 / -1 yields 2^31, which store rejects; the same division in 32 bits would
    // be undefined.
    return store(static_cast<std::int64_t>(a) / b, out);  // -2^31 \ -1 overflows
}

Status intDiv(double a, double b, Long& out) {
    Long ra = 0;
    Long rb = 0;
    if (Status s = roundToLong(a, ra); !s) return s;
    if (Status s = roundToLong(b, rb); !s) return s;
    return intDiv(ra, rb, out);
}

Status vbMod(Long a, Long b, Long& out) {
    if (b == 0) return Status::failed(kDivisionByZero);
    // Widening keeps min % -1 defined; it yields 0.
    out = static_cast<Long>(static_cast<std::int64_t>(a) % b);  // C++ % keeps the dividend's sign
    return Status::ok();
}

Status vbMod(double a, double b, Long& out) {
    Long ra = 0;
    Long rb = 0;
    if (Status s = roundToLong(a, ra); !s) return s;
    if (Status s = roundToLong(b, rb); !s) return s;
    return vbMod(ra, rb, out);
}

Status addChecked(Long a, Long b, Long& out) {
    return store(std::int64_t{a} + b, out);
}
Status subChecked(Long a, Long b, Long& out) {
    return store(std::int64_t{a} - b, out);
}
Status mulChecked(Long a, Long b, Long& out) {
    return store(std::int64_t{a} * b, out);
}
Status addChecked(Integer a, Integer b, Integer& out) {
    return store(std::int64_t{a} + b, out);
}
Status subChecked(Integer a, Integer b, Integer& out) {
    return store(std::int64_t{a} - b, out);
}
Status mulChecked(Integer a, Integer b, Integer& out) {
    return store(std::int64_t{a} * b, out);
}
Status toInteger(Long v, Integer& out) {
    return store(v, out);
}
Status toLong(std::int64_t v, Long& out) {
    return store(v, out);
}

}  // namespace yx::kit
