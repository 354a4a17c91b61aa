// Decodes one block's share of a progressive scan (T.81 G.2).

#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "codec/decode/huff_decoder.h"
#include "codec/decode/scan.h"

namespace vexa {

// A block in zigzag order, and a bit for each of its AC coefficients that is not zero. With that, a refinement need
// not look at the others.
struct StoredBlock {
    Block& coefficients;
    uint64_t& nonZero;
};

// A 32-bit build has no instruction that counts the bits of a 64-bit mask, and the compiler's stand-in is a call.
inline int LowestBit(uint64_t mask) {
    if constexpr (sizeof(uintptr_t) >= sizeof mask) return std::countr_zero(mask);
    const auto low = static_cast<uint32_t>(mask);
    return low != 0 ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<uint32_t>(mask >> 32));
}

// Of a mask that is not zero.
inline int HighestBit(uint64_t mask) {
    if constexpr (sizeof(uintptr_t) >= sizeof mask) return static_cast<int>(std::bit_width(mask)) - 1;
    const auto high = static_cast<uint32_t>(mask >> 32);
    return high != 0 ? 32 + static_cast<int>(std::bit_width(high)) - 1
                     : static_cast<int>(std::bit_width(static_cast<uint32_t>(mask))) - 1;
}

// A block of an interleaved DC scan, and its coder.
struct DcBlock {
    Block* coefficients;
    BlockDecoder coder;
};

// Decodes the blocks of one MCU of an interleaved scan of DC coefficients alone, each as DecodeProgressiveBlock would
// after ReserveBits, with a cut-off block passed over in the same way. They take a few bits each, and share one window.
Result DecodeProgressiveDcBlocks(InstructionSet instructions, InputSource& input, BitReader& bits,
                                 const ScanHeader& scan, std::span<const DcBlock> blocks, int& endOfBandRun);

// The caller has reserved the bits. Nothing is written outside the scan's band of coefficients.
Result DecodeProgressiveBlock(InstructionSet instructions, BitReader& bits, const ScanHeader& scan,
                              const BlockDecoder& coder, StoredBlock block, int& endOfBandRun);

}  // namespace vexa
