// The signatures of the encoder's kernels. Each call handles a run of MCUs.

#pragma once

#include <cstdint>

#include "codec/block.h"
#include "codec/encode/encoder_quant_table.h"

namespace vexa {

// A level-shifted sample fills 15 bits, so that the sum of two fits 16: an 8-bit sample v is (v - 128) * 128 and a
// 12-bit one (v - 2048) * 8.
inline constexpr int kMinFetchedSample = -16384;
inline constexpr int kMaxFetchedSample = 16383;

// Which of a pixel's two bytes is Y. The other is U in the first pixel of a pair and V in the second.
inline constexpr int kLumaByteOfYUY2 = 0;
inline constexpr int kLumaByteOfUYVY = 1;

// Turns the pixels of `mcuCount` whole MCUs into row-major blocks in stream order, and reads no other pixel.
using BlockFetchRoutine = void (*)(const uint8_t* const* rows, int mcuCount, Block* blocks);

// Replaces the samples of `count` blocks, `stride` blocks apart, by their quantised coefficients in zigzag order.
using ForwardDCTRoutine = void (*)(Block* blocks, int count, int stride, const EncoderQuantTable& table);

// A symbol that its table does not list has length zero.
struct SymbolCode {
    int32_t length = 0;
    uint32_t code = 0;
};

// What one block of an MCU is coded with. Both tables have kMaxHuffSymbols entries.
struct BlockEncoder {
    const SymbolCode* dc;
    const SymbolCode* ac;
    int* predictor;
};

// No coefficient takes more than a longest code and as many extra bits; a ZRL or an EOB stands for at least one.
inline constexpr int kMaxCodedBlockSize = kBlockSize * 2 * kMaxCodeLength / 8;

// A HuffCodingRoutine stores whole words, and so needs this much room behind its last byte.
inline constexpr int kCodedBitsSlack = 8;

inline constexpr int kSymbolWithoutCode = -1;

// Codes `mcuCount` MCUs of `blocksPerMcu` blocks into `bits`, first bit highest and without stuffing. Returns the
// number of bits, or kSymbolWithoutCode.
using HuffCodingRoutine = int (*)(const Block* blocks, int mcuCount, const BlockEncoder* coders, int blocksPerMcu,
                                  uint8_t* bits);

}  // namespace vexa
