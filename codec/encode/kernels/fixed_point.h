// The signed 16-bit arithmetic in which the forward DCT and the colour conversion are written, so that one formula
// serves the portable and the vector kernels.

#pragma once

namespace vexa {

struct ScalarMath {
    using Value = int;

    static int Halve(int x) { return x >> 1; }
    static int MultiplyHigh(int x, int factor) { return (x * factor) >> 16; }
};

template <typename Isa>
struct VectorMath {
    using Value = typename Isa::Words;

    static Value Halve(Value x) { return Isa::ShiftRightSigned(x, 1); }
    static Value MultiplyHigh(Value x, int factor) { return Isa::MultiplyHigh(x, Isa::Splat(factor)); }
};

}  // namespace vexa
