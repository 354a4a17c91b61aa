// Rounded quotients and multiples, for values that are not negative.

#pragma once

#include <type_traits>

namespace vexa {

// To the nearest, and halves upwards.
template <typename T>
constexpr T DivideRounding(T value, std::type_identity_t<T> divisor) {
    return (value + divisor / 2) / divisor;
}

template <typename T>
constexpr T DivideRoundingUp(T value, std::type_identity_t<T> divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

template <typename T>
constexpr T RoundUp(T value, std::type_identity_t<T> unit) {
    return DivideRoundingUp(value, unit) * unit;
}

template <typename T>
constexpr T RoundDown(T value, std::type_identity_t<T> unit) {
    return value - value % unit;
}

}  // namespace vexa
