// Huffman coding of sequential scans (T.81 F.1.2), and what the other entropy coders share with it.

#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "codec/encode/bit_writer.h"
#include "codec/encode/block_source.h"
#include "codec/tables.h"

namespace vexa {

// Indexed by symbol, for DC and AC tables alike.
using HuffCodeTable = std::array<SymbolCode, kMaxHuffSymbols>;

// T.81 Annex C. The table must have passed CheckTableLength.
void MakeHuffCodeTable(const HuffTable& table, HuffCodeTable& codes);

struct ComponentCodes {
    TablePointers<HuffCodeTable> dc{};
    TablePointers<HuffCodeTable> ac{};
};

// SSSS of T.81 Tables F.1 and F.2.
constexpr int GetMagnitudeCategory(uint32_t magnitude) {
    return static_cast<int>(std::bit_width(magnitude));
}

using DCPredictors = std::array<int, kMaxComponents>;

// When the next restart marker is due. An interval of zero means never.
struct RestartSchedule {
    int interval = 0;
    int countdown = 0;
    int nextNumber = 0;
};

// Counts one MCU. If that ends a restart interval, writes the marker and clears the predictors.
Result FinishMcu(RestartSchedule& restart, DCPredictors& predictors, BitWriter& writer);

// The block is in zigzag order. A value for which its table has no code gives Result::InvalidCode.
Result EncodeHuffBlock(const Block& block, int& predictor, const HuffCodeTable& dc, const HuffCodeTable& ac,
                       BitWriter& writer);

Result CompressRowsSequential(const BlockSource& source, const ComponentCodes& codes, const InputBand& band,
                              RestartSchedule& restart, DCPredictors& predictors, BitWriter& writer);

}  // namespace vexa
