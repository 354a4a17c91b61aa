// Collects the symbols of one scan, chooses Huffman tables for them and writes the entropy-coded data (T.81 Annex C).

#pragma once

#include <vector>

#include "tests/common/segments.h"

namespace vexa::test {

enum class HuffmanCodes {
    Standard,  // The tables of T.81 Annex K, as tables 0 and 1. They cover only sequential 8-bit scans.
    Fitted,    // Short codes for frequent symbols, and none for symbols that the scan does not use.
    Long,      // Codes of 12 to 16 bits for the most frequent symbols.
};

// A table is named as in a DHT segment: its number, plus this for an AC table.
inline constexpr int kAcTableClass = 0x10;

class ScanWriter {
public:
    void PutSymbol(int table, int symbol);
    void PutBits(int bits, int count);
    // The symbol for a run of zeros and a value's category, then the value's bits (T.81 F.1.2).
    void PutValue(int table, int run, int value);
    void PutRestart();

    // A DHT segment for each table in use, then `header` with the first interval's data, then RSTn with the others'.
    Segments Finish(const Segment& header, HuffmanCodes codes) const;

private:
    static constexpr int kRawBits = -1;

    struct Token {
        int table;
        int value;
        int bitCount;
    };

    std::vector<std::vector<Token>> intervals_{1};
};

}  // namespace vexa::test
