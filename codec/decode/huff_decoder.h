// Decodes the blocks of a sequential scan (T.81 F.2.2). This is the one part of a frame that no other thread can help
// with, so it sets the pace of the whole decoder.

#pragma once

#include <array>
#include <span>

#include "codec/decode/entropy_state.h"
#include "codec/decode/huff_lookup.h"
#include "codec/processor.h"

namespace vexa {

struct BlockDecoder {
    const HuffLookupTable* dc;
    const HuffLookupTable* ac;
    int16_t* predictor;
};

// Decodes MCUs, with one coder for each of an MCU's blocks, into zeroed row-major blocks. ProcessRestart has counted
// the first MCU; the others are counted here, and the restart markers in between crossed where nothing is amiss. After
// the first MCU it stops wherever ProcessRestart might have something to say about the data, and when crossing a
// marker fails, with the failure in `crossing`. `decoded` counts the whole MCUs.
Result DecodeHuffMcus(InstructionSet instructions, InputSource& input, BitReader& bits,
                      std::span<const BlockDecoder> coders, std::span<Block> blocks, int& decoded,
                      EntropyState& entropy, Result& crossing);

}  // namespace vexa
