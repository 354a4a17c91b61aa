// ForwardDCT_MMX and ForwardDCT_SSE for any instruction set: each 128-bit lane of a vector transforms a block of its
// own. Isa::ZigzagRow<row> gathers eight coefficients of the zigzag order from a transposed block.

#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "codec/encode/kernels/fixed_point.h"
#include "codec/encode/kernels/flow_graph.h"
#include "codec/encode/kernels/kernel_types.h"
#include "codec/vector/transpose.h"

namespace vexa {

// Where a transposed block has the coefficient of a zigzag index.
template <int index>
inline constexpr int kColumnOfZigzag = kZigzagToNatural[index] % kBlockSide;
template <int index>
inline constexpr int kRowOfZigzag = kZigzagToNatural[index] / kBlockSide;

template <typename Isa, SimdLevel level, int precision>
class VectorForwardDCT {
public:
    [[gnu::flatten]] static void Run(Block* blocks, int count, int stride, const EncoderQuantTable& table) {
        for (ptrdiff_t first = 0; first < count; first += Isa::kLanes) {
            auto* block = reinterpret_cast<int16_t*>(blocks + first * stride);
            // A last block without a partner fills both lanes.
            const ptrdiff_t step = first + 1 < count ? ptrdiff_t{stride} * kBlockSize : 0;
            Words lines[kBlockSide];
#pragma GCC unroll 8
            for (ptrdiff_t row = 0; row < kBlockSide; ++row) {
                lines[row] = Isa::LoadLanes(block + row * kBlockSide, step);
            }
            Graph::FirstPass(lines);
            TransposeBlocks<Isa>(lines);
            Graph::SecondPass(lines);
            Quantize(lines, reinterpret_cast<const int16_t*>(&table.transposedMultipliers));
            StoreZigzag(lines, block, step, std::make_integer_sequence<int, kBlockSide>{});
        }
    }

private:
    using Words = typename Isa::Words;
    using Graph = ForwardFlowGraph<VectorMath<Isa>, level>;

    static Words MultiplyRounding(Words a, Words b) {
        constexpr int kShift = kQuantShift<precision>;
        if constexpr (kShift == 15) return Isa::MultiplyFraction(a, b);
        return (Isa::MultiplyHigh(a, b) << (16 - kShift)) + (((a * b >> (kShift - 1)) + 1) >> 1);
    }

    static void Quantize(Words* columns, const int16_t* multipliers) {
#pragma GCC unroll 8
        for (ptrdiff_t column = 0; column < kBlockSide; ++column) {
            columns[column] = MultiplyRounding(columns[column], Isa::LoadLanes(multipliers + column * kBlockSide, 0));
        }
    }

    template <int... row>
    static void StoreZigzag(const Words* columns, int16_t* block, ptrdiff_t step,
                            std::integer_sequence<int, row...> all) {
        (Isa::StoreLanes(block + ptrdiff_t{row} * kBlockSide, step, Isa::template ZigzagRow<row>(columns, all)), ...);
    }
};

}  // namespace vexa
