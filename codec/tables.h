// Quantisation and Huffman tables as a stream carries them, the default ones, and sharing tables by their content.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/arithmetic.h"
#include "codec/block.h"
#include "codec/codec.h"
#include "codec/layouts.h"

namespace vexa {

inline constexpr int kMaxCodeLength = 16;
inline constexpr int kMaxHuffSymbols = 256;
inline constexpr int kMaxDCSymbols = 17;

// An AC symbol is a run of zeros in its high half and a magnitude category in its low half (T.81 F.1.2.2.1).
inline constexpr int kCategoriesPerRun = 16;
inline constexpr int kEndOfBlock = 0x00;
inline constexpr int kZeroRun = 0xF0;
inline constexpr int kZeroRunLength = 16;

// This category is a single value, and so takes no further bits (T.81 H.1.2.2).
inline constexpr int kCategoryWithoutBits = 16;

enum class TableKind { Quant = 0, DC = 1, AC = 2 };

// In zigzag order, as in a DQT segment.
using QuantTable = std::array<uint16_t, kBlockSize>;

// BITS and HUFFVAL of T.81 B.2.4.2. Symbols past the last code are zero, so equal tables compare equal.
struct HuffTable {
    std::array<uint8_t, kMaxCodeLength> counts{};
    std::array<uint8_t, kMaxHuffSymbols> symbols{};

    bool operator==(const HuffTable&) const = default;
};

template <typename Table>
using TablePointers = std::array<const Table*, kMaxComponents>;

// The tables of each component; null where it has none.
struct ComponentTables {
    TablePointers<QuantTable> quant{};
    TablePointers<HuffTable> dc{};
    TablePointers<HuffTable> ac{};
};

// The encoder's defaults for a layout, unscaled. The quantisation tables are in zigzag order like all others.
const ComponentTables& GetDefaultTables(ColorType colorType);

// The tables of T.81 Annex K for three components.
const ComponentTables& GetStandardTables();

// Scales by quality / 50 and limits every entry to 2..32767. The quality must be in 1..255.
Result ScaleQuantTable(const QuantTable& table, int quality, QuantTable& scaled);

int CountHuffmanCodes(const HuffTable& table);

// Refuses a table with more codes than its kind allows.
Result CheckTableLength(TableKind kind, const HuffTable& table);

// For each component, the first component whose table has the same content.
struct TableSharing {
    std::array<int, kMaxComponents> firstUser{};
    int distinctCount = 0;
};

// No pointer may be null.
template <typename Table>
TableSharing MapComponentTables(const TablePointers<Table>& tables, int componentCount) {
    TableSharing sharing;
    for (int component = 0; component < componentCount; ++component) {
        int first = 0;
        while (*tables[first] != *tables[component]) ++first;
        sharing.firstUser[component] = first;
        if (first == component) ++sharing.distinctCount;
    }
    return sharing;
}

// 30000 cos(k pi / 16), and 30000 cos(pi / 4) for k = 0. Both transforms leave these factors to the quantisers.
inline constexpr int kAANScaleOne = 30000;
inline constexpr std::array<int, kBlockSide> kAANScaleFactors{21213, 29423, 27716, 24944, 21213, 16667, 11480, 5852};

// The factor of a row-major position, in units of 1 / kAANScaleOne.
constexpr int AANScale(int position) {
    const int product = kAANScaleFactors[position / kBlockSide] * kAANScaleFactors[position % kBlockSide];
    return DivideRounding(product, kAANScaleOne);
}

}  // namespace vexa
