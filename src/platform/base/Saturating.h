#pragma once
// Counters that stop at their type's limit instead of overflowing: a stored count edited
// up to INT32_MAX (or grown there) stays there, never wraps negative.
#include <limits>
#include <type_traits>

namespace eng {

template <class T>
constexpr T SaturatingAdd(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// a + 1, saturating: the increment of every stored counter.
template <class T>
constexpr T SaturatingIncrement(T a) {
    return SaturatingAdd(a, T{1});
}

}  // namespace eng
