// From the caller's pixels to quantised coefficients: edge padding, colour conversion, subsampling, forward DCT and
// quantisation. The sequential and the progressive coder both start here.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/context.h"
#include "codec/encode/encoder_quant_table.h"
#include "codec/encode/kernels/kernel_types.h"

namespace vexa {

// The pixels of one MCU row, or of a part of one.
struct InputBand {
    int columns = 0;
    std::span<const uint8_t* const> rows;  // The first pixel of each row that exists; at most an MCU's height.
};

// All that ComputeCoefficients reads.
struct BlockSource {
    BlockFetchRoutine fetch = nullptr;
    ForwardDCTRoutine transform = nullptr;
    HuffCodingRoutine encodeMcus = nullptr;  // For the sequential coder, chosen along with the others.
    bool narrow = false;                     // The fetcher's samples must be limited to what a 16-bit transform takes.
    ColorGeometry geometry;
    TablePointers<EncoderQuantTable> quant{};
};

// Chooses the kernels for the context's geometry, flags and processor. The caller sets `quant`. Input pixels that the
// ColorType cannot be made from give Result::UnknownPixelFormat.
Result PlanBlockSource(const CJPEGContext& context, BlockSource& source);

// The MCUs across the band, a partial one included.
int CountMcus(const BlockSource& source, const InputBand& band);

// Fills `blocks` with whole MCUs of the band from `firstMcu` on, in stream order and each block in zigzag order. An MCU
// that reaches past the band repeats its last column and row.
void ComputeCoefficients(const BlockSource& source, const InputBand& band, int firstMcu, std::span<Block> blocks);

}  // namespace vexa
