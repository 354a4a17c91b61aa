// The one-dimensional forward DCT that all kernels share: a factorisation of the Arai, Agui and Nakajima family, whose
// scale factors are in the quantisers. Every stage but the very last halves its results, which keeps fetched samples
// within 16 bits throughout.

#pragma once

#include <cstdint>

#include "codec/block.h"
#include "codec/processor.h"

namespace vexa {

// The fraction bits of a transformed value times its multiplier.
template <int precision>
inline constexpr int kQuantShift = 15 - (precision - 8);

template <typename Math, SimdLevel level>
class ForwardFlowGraph {
public:
    using Value = typename Math::Value;

    static void FirstPass(Value* x) { Transform<HalvedButterfly>(x); }
    static void SecondPass(Value* x) { Transform<Butterfly>(x); }

private:
    // Factors in units of 2^-15.
    static constexpr int kCosPi4 = 23170;
    static constexpr int kSinPi8 = 12540;
    static constexpr int kCosPi8 = 30274;

    static void Butterfly(Value a, Value b, Value& sum, Value& difference) {
        sum = a + b;
        difference = a - b;
    }

    static void HalvedButterfly(Value a, Value b, Value& sum, Value& difference) {
        sum = Math::Halve(a + b);
        difference = sum - b;
    }

    // The levels round, drop one more bit, or truncate. A multiplier of 2^15 or more reads as 2^16 less in a signed
    // product, which one addition puts right.
    template <int factor>
    static Value Multiply(Value x) {
        if constexpr (level == SimdLevel::Plain) {
            return (x * factor + (1 << 14)) >> 15;
        } else if constexpr (level == SimdLevel::Mmx) {
            return Math::MultiplyHigh(x, factor) * 2;
        } else if constexpr (2 * factor <= INT16_MAX) {
            return Math::MultiplyHigh(x, 2 * factor);
        } else {
            return Math::MultiplyHigh(x, 2 * factor - (1 << 16)) + x;
        }
    }

    template <auto output>
    static void Transform(Value* x) {
        Value s07, d07, s16, d16, s25, d25, s34, d34;
        HalvedButterfly(x[0], x[7], s07, d07);
        HalvedButterfly(x[1], x[6], s16, d16);
        HalvedButterfly(x[2], x[5], s25, d25);
        HalvedButterfly(x[3], x[4], s34, d34);

        Value e0, f0, e1, f1;
        HalvedButterfly(s07, s34, e0, f0);
        HalvedButterfly(s16, s25, e1, f1);
        output(e0, e1, x[0], x[4]);
        output(Math::Halve(f0 - f1), Multiply<kCosPi4>(f1), x[2], x[6]);

        Value p, q, r, w;
        HalvedButterfly(Math::Halve(d16 - d25), Multiply<kCosPi4>(d34), p, q);
        HalvedButterfly(Math::Halve(d07 - d34), Multiply<kCosPi4>(d25), r, w);
        output(Math::Halve(w - q), Multiply<kSinPi8>(q), x[3], x[5]);
        output(Math::Halve(r - p), Multiply<kCosPi8>(p), x[1], x[7]);
    }
};

}  // namespace vexa
