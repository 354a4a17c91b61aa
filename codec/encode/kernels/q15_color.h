// The colour conversion of SimdLevel 1 and 2, for single numbers and for vectors alike.

#pragma once

namespace vexa {

// The weights of red, green and blue in luminance, and the factors from B - Y to Cb and from R - Y to Cr, in units of
// 2^-15.
inline constexpr int kRedToYQ15 = 9797;
inline constexpr int kGreenToYQ15 = 19234;
inline constexpr int kBlueToYQ15 = 3735;
inline constexpr int kCbFactorQ15 = 18492;
inline constexpr int kCrFactorQ15 = 23372;

// A pixel's luminance, and its shares of the two chrominance samples that cover it.
template <typename Value>
struct PixelTerms {
    Value y;
    Value cb;
    Value cr;
};

// A channel v comes as (v - 128) * 256, and a chrominance sample covers `pixels` pixels.
template <typename Math, int pixels, typename Value>
PixelTerms<Value> ConvertQ15(Value blue, Value green, Value red) {
    constexpr int kDivisor = pixels == 4 ? 2 : 1;
    const Value y = Math::MultiplyHigh(red, kRedToYQ15) + Math::MultiplyHigh(blue, kBlueToYQ15) +
                    Math::MultiplyHigh(green, kGreenToYQ15);
    const Value cb = Math::MultiplyHigh(Math::Halve(blue) - y, kCbFactorQ15 / kDivisor);
    const Value cr = Math::MultiplyHigh(Math::Halve(red) - y, kCrFactorQ15 / kDivisor);
    if constexpr (pixels == 1) return {y, cb + cb, cr + cr};
    return {y, cb, cr};
}

}  // namespace vexa
