// The portable forward DCTs with their quantisation, one for each SimdLevel. Samples have 8 or 12 bits.

#pragma once

#include <array>

#include "codec/encode/kernels/kernel_types.h"

namespace vexa {

// Row-major, as the transform leaves them.
using ScaledCoefficients = std::array<int, kBlockSize>;

// Rounds to the nearest step, so the dead zone needs no test of its own. The first is for 12-bit samples.
void QuantizeBlock(const ScaledCoefficients& coefficients, const EncoderQuantTable& table, Block& zigzag);
void QuantizeBlockQ15(const ScaledCoefficients& coefficients, const EncoderQuantTable& table, Block& zigzag);

// Rows first, with rounded products. Its samples may exceed kMaxFetchedSample.
template <int precision>
void ForwardDCT(Block* blocks, int count, int stride, const EncoderQuantTable& table);

// Columns first, with products that lose their last bit.
template <int precision>
void ForwardDCT_MMX(Block* blocks, int count, int stride, const EncoderQuantTable& table);

// Columns first, with truncated products.
template <int precision>
void ForwardDCT_SSE(Block* blocks, int count, int stride, const EncoderQuantTable& table);

}  // namespace vexa
