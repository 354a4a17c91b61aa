// Dequantisation and the inverse DCT in portable code. The kernels differ in their rounding, and so in the lowest bits.

#pragma once

#include <cstdint>

#include "codec/block.h"
#include "codec/decode/quant_record.h"

namespace vexa {

// One or more blocks of row-major coefficients. Block i is quantised by quant[components[i]].
struct BlockRun {
    const Block* blocks;
    const uint8_t* components;
    const QuantRecord* const* quant;
    int count;
};

// Writes 64 samples for each block, level-shifted and left-justified in 16 bits. Any coefficients and quantisers give a
// defined result.
using InverseDCTFunction = void(const BlockRun& run, int16_t* samples);
using InverseDCTRoutine = InverseDCTFunction*;

InverseDCTFunction InverseDCT;      // SimdLevel::Plain: 32 bits, rounded products.
InverseDCTFunction InverseDCT_MMX;  // SimdLevel::Mmx: 16 bits, truncated products.
InverseDCTFunction InverseDCT_SSE;  // SimdLevel::Sse: the same, keeping one more bit of each product.
InverseDCTFunction InverseDCT12;    // 12-bit samples at every level.

}  // namespace vexa
