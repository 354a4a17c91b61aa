// Decodes one block's share of a progressive scan (T.81 G.2).

#pragma once

#include <cstdint>

#include "codec/decode/huff_decoder.h"
#include "codec/decode/scan.h"

namespace vexa {

// A block in zigzag order, and a bit for each of its AC coefficients that is not zero. With that, a refinement need
// not look at the others.
struct StoredBlock {
    Block& coefficients;
    uint64_t& nonZero;
};

// The caller has reserved the bits. Nothing is written outside the scan's band of coefficients.
Result DecodeProgressiveBlock(InstructionSet instructions, BitReader& bits, const ScanHeader& scan,
                              const BlockDecoder& coder, StoredBlock block, int& endOfBandRun);

}  // namespace vexa
