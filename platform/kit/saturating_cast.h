// A floating value converted to an integer type without undefined behaviour.
//
// A plain conversion of a value the target cannot hold (1e300 to int64_t, NaN to int) is
// undefined: an optimised loop bounded by one can run for ever and an index taken from one
// can land anywhere. saturatingCast keeps the cast's rule (toward zero) for every value the
// target holds and takes the nearest end for the rest, 0 for NaN; rounding first chooses
// another rule: saturatingCast<long>(std::round(v)) is std::lround, std::rint std::lrint,
// std::floor the floor.
#pragma once

#include <limits>
#include <type_traits>

namespace yx::kit {

template <class To, class From>
constexpr To saturatingCast(From x) noexcept {
    static_assert(std::is_integral_v<To> && std::is_floating_point_v<From>);
    using Limits = std::numeric_limits<To>;
    // 2^digits, the first whole number above the range, is exact in every floating type.
    constexpr From above = static_cast<From>(Limits::max() / 2 + 1) * From(2);
    // The lowest value is 0 or -2^digits; anything above it by less than 1 truncates onto it.
    constexpr From below = static_cast<From>(Limits::min()) - From(1);
    if (x != x) return To(0);
    if (x >= above) return Limits::max();
    if (x <= below) return Limits::min();
    return static_cast<To>(x);
}

}  // namespace yx::kit
