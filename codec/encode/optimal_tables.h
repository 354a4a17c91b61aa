// Counts the symbols of a scan, and fits Huffman tables to the counts.

#pragma once

#include <array>
#include <cstdint>

#include "codec/encode/encoder_tables.h"
#include "codec/encode/scan_script.h"
#include "codec/flags.h"
#include "codec/tables.h"

namespace vexa {

using SymbolCounts = std::array<int32_t, kMaxHuffSymbols>;

inline void CountSymbol(SymbolCounts& counts, int symbol) {
    if (counts[symbol] < INT32_MAX) ++counts[symbol];
}

// The two colour differences share their counts, and so do the first and the fourth component.
class HuffStatTables {
public:
    SymbolCounts& DC(int component) { return dc_[ClassOf(component)]; }
    SymbolCounts& AC(int component) { return ac_[ClassOf(component)]; }

private:
    static int ClassOf(int component) { return component == 1 || component == 2 ? 1 : 0; }

    std::array<SymbolCounts, 2> dc_{};
    std::array<SymbolCounts, 2> ac_{};
};

// Clears the counts that the scan feeds. The others keep theirs.
void InitHuffStatistics(const ScanScriptEntry& scan, HuffStatTables& statistics);

// No code is longer than 16 bits, and none is all ones. Result::EntropyDataEnded if the tree has no room for that.
Result BuildOptimalHuffTable(const SymbolCounts& counts, HuffTable& table);

// Gives each position of the scan the tables that fit the counts, and builds their codes.
Result OptimizeHuffmanTables(const ScanScriptEntry& scan, StreamFlags flags, HuffStatTables& statistics,
                             ComponentTables& tables, EncoderTables& owned);

}  // namespace vexa
