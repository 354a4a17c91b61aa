// The one-dimensional inverse DCT that all kernels share: a factorisation of the Arai, Agui and Nakajima family, whose
// scale factors are in the dequantisers.

#pragma once

#include <cstddef>

namespace vexa {

// Factors in units of 2^-14.
inline constexpr int kSqrt2 = 23170;
inline constexpr int kTwoCosPi8 = 30274;
inline constexpr int kTwoSinPi8 = 12540;

// An 8-bit block leaves the two passes as samples times 32, and is stored as samples times 256.
inline constexpr int kLowestTransformed = -4096;
inline constexpr int kHighestTransformed = 4095;
inline constexpr int kTransformedToSampleShift = 3;

// Transforms x[0], x[stride] ... x[7 * stride] in place. Arithmetic supplies the Value and its Multiply<factor>.
template <typename Arithmetic, ptrdiff_t stride = 1>
[[gnu::always_inline]] inline void InverseTransform(typename Arithmetic::Value* x) {
    const auto sum04 = x[0] + x[4 * stride];
    const auto difference04 = x[0] - x[4 * stride];
    const auto sum26 = x[2 * stride] + x[6 * stride];
    const auto rotated26 = Arithmetic::template Multiply<kSqrt2>(x[2 * stride] - x[6 * stride]) - sum26;
    const auto even0 = sum04 + sum26;
    const auto even1 = difference04 + rotated26;
    const auto even2 = difference04 - rotated26;
    const auto even3 = sum04 - sum26;

    const auto sum17 = x[stride] + x[7 * stride];
    const auto sum35 = x[3 * stride] + x[5 * stride];
    const auto rotated17 = Arithmetic::template Multiply<kTwoCosPi8>(x[stride] - x[7 * stride]) - sum17;
    const auto rotated35 = Arithmetic::template Multiply<kTwoSinPi8>(x[3 * stride] - x[5 * stride]) - sum35;
    const auto odd0 = sum17 + sum35;
    const auto odd1 = rotated17 + rotated35;
    const auto odd2 = Arithmetic::template Multiply<kSqrt2>(sum17 - sum35) - odd1;
    const auto odd3 = Arithmetic::template Multiply<kSqrt2>(rotated17 - rotated35) - odd0;

    x[0] = even0 + odd0;
    x[stride] = even1 + odd1;
    x[2 * stride] = even2 + odd2;
    x[3 * stride] = even3 + odd3;
    x[4 * stride] = even3 - odd3;
    x[5 * stride] = even2 - odd2;
    x[6 * stride] = even1 - odd1;
    x[7 * stride] = even0 - odd0;
}

}  // namespace vexa
