/*
 * Transforms and quantises blocks in place. Each block is copied into an array of int, transformed
 * along one direction and then the other, and written back as quantised coefficients in zigzag
 * order. The SimdLevel decides which direction goes first and how products are rounded, while the
 * precision only changes the shift in the quantisation.
 */
#include "codec/encode/kernels/forward_dct.h"

#include <algorithm>

#include "codec/encode/kernels/fixed_point.h"
#include "codec/encode/kernels/flow_graph.h"

namespace vexa {
namespace {

enum class Lines { Rows, Columns };

template <auto pass>
void TransformLines(Lines lines, ScaledCoefficients& values) {
    const int along = lines == Lines::Rows ? 1 : kBlockSide;
    const int across = lines == Lines::Rows ? kBlockSide : 1;
    for (int line = 0; line < kBlockSide; ++line) {
        int x[kBlockSide];
        for (int i = 0; i < kBlockSide; ++i) x[i] = values[line * across + i * along];
        pass(x);
        for (int i = 0; i < kBlockSide; ++i) values[line * across + i * along] = x[i];
    }
}

void Quantize(const ScaledCoefficients& coefficients, const EncoderQuantTable& table, int shift, Block& zigzag) {
    for (int position = 0; position < kBlockSize; ++position) {
        // Adding half a step before the arithmetic shift sends ties upwards: with a shift of 11, a
        // product of 3072 gives 2 and one of -3072 gives -1. Multipliers are in natural order, and
        // only the result is reordered.
        const int product = coefficients[position] * table.multipliers[position];
        zigzag[kNaturalToZigzag[position]] = static_cast<int16_t>((product + (1 << (shift - 1))) >> shift);
    }
}

template <SimdLevel level, int precision>
void TransformBlocks(Block* blocks, ptrdiff_t count, ptrdiff_t stride, const EncoderQuantTable& table) {
    using Graph = ForwardFlowGraph<ScalarMath, level>;
    constexpr bool kRowsFirst = level == SimdLevel::Plain;
    for (ptrdiff_t index = 0; index < count; ++index) {
        // A stride of 6 takes blocks 0, 6, 12 and so on, and leaves those between untouched.
        Block& block = blocks[index * stride];
        ScaledCoefficients values;
        std::copy(block.begin(), block.end(), values.begin());
        // The passes cannot be swapped, as only SecondPass omits the halving in its last stage.
        TransformLines<Graph::FirstPass>(kRowsFirst ? Lines::Rows : Lines::Columns, values);
        TransformLines<Graph::SecondPass>(kRowsFirst ? Lines::Columns : Lines::Rows, values);
        (precision == 8 ? QuantizeBlockQ15 : QuantizeBlock)(values, table, block);
    }
}

}  // namespace

void QuantizeBlock(const ScaledCoefficients& coefficients, const EncoderQuantTable& table, Block& zigzag) {
    Quantize(coefficients, table, kQuantShift<12>, zigzag);
}

void QuantizeBlockQ15(const ScaledCoefficients& coefficients, const EncoderQuantTable& table, Block& zigzag) {
    Quantize(coefficients, table, kQuantShift<8>, zigzag);
}

template <int precision>
void ForwardDCT(Block* blocks, int count, int stride, const EncoderQuantTable& table) {
    TransformBlocks<SimdLevel::Plain, precision>(blocks, count, stride, table);
}

template <int precision>
void ForwardDCT_MMX(Block* blocks, int count, int stride, const EncoderQuantTable& table) {
    TransformBlocks<SimdLevel::Mmx, precision>(blocks, count, stride, table);
}

template <int precision>
void ForwardDCT_SSE(Block* blocks, int count, int stride, const EncoderQuantTable& table) {
    TransformBlocks<SimdLevel::Sse, precision>(blocks, count, stride, table);
}

// The template bodies are visible only in this file, so others can link to just these
// instantiations. A further precision needs its own lines here.
template void ForwardDCT<8>(Block*, int, int, const EncoderQuantTable&);
template void ForwardDCT<12>(Block*, int, int, const EncoderQuantTable&);
template void ForwardDCT_MMX<8>(Block*, int, int, const EncoderQuantTable&);
template void ForwardDCT_MMX<12>(Block*, int, int, const EncoderQuantTable&);
template void ForwardDCT_SSE<8>(Block*, int, int, const EncoderQuantTable&);
template void ForwardDCT_SSE<12>(Block*, int, int, const EncoderQuantTable&);

}  // namespace vexa
