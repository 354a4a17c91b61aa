// The form in which the entropy decoders take a Huffman table.

#pragma once

#include <array>
#include <cstdint>

#include "codec/decode/bit_reader.h"
#include "codec/tables.h"

namespace vexa {

inline constexpr int kLookupBits = 10;

struct HuffCode {
    uint8_t length;
    uint8_t symbol;
};

// A code together with its value, for those that fit the look-up as a whole: nearly all of a photograph's.
struct Shortcut {
    // As an advance, this leaves the block from anywhere in it.
    static constexpr uint8_t kEndsBlock = kBlockSize;

    uint8_t length;   // Zero where there is no shortcut.
    uint8_t advance;  // From the previous coefficient to this one.
    int16_t value;
};

// Each look-up must wait for the one before it, so a sequential scan takes two coefficients, or one and the end of the
// block, wherever both fit. Where only one does, it is stored twice.
struct alignas(8) ShortcutPair {
    // Leaves the block too, so that one comparison catches all that is not two more coefficients.
    static constexpr uint8_t kNone = Shortcut::kEndsBlock + 1;

    uint8_t length;
    uint8_t advance;
    uint8_t firstAdvance;
    int16_t firstValue;
    int16_t value;
};

struct HuffLookupTable {
    static constexpr unsigned kLongBits = kMaxCodeLength - kLookupBits;

    std::array<Shortcut, 1 << kLookupBits> shortcuts;
    std::array<ShortcutPair, 1 << kLookupBits> pairs;  // Only in AC tables.

    // kZigzagToNatural, addressed from the same register as the pairs. A 32-bit loop has none to spare for the
    // address of a table of its own.
    BlockOrder natural;
    std::array<HuffCode, 1 << kLookupBits> firstLevel;

    // Canonical codes grow with their length, so the long ones fill one range of 16-bit patterns.
    unsigned longBegin;
    unsigned longEnd;
    std::array<HuffCode, kMaxHuffSymbols << (kLongBits - 1)> secondLevel;
};

// Refuses a table with more codes than their lengths have room for.
Result MakeHuffLookupTable(TableKind kind, const HuffTable& table, HuffLookupTable& lookup);

// EXTEND of T.81 F.2.2.1.
constexpr int Extend(unsigned bits, unsigned size) {
    const auto value = static_cast<int>(bits);
    return 2 * bits < 1U << size ? value + 1 - (1 << size) : value;
}

inline const Shortcut& PeekShortcut(const BitWindow& window, const HuffLookupTable& table) {
    return table.shortcuts[window.Peek(kLookupBits)];
}

inline constexpr int kInvalidSymbol = -1;

// Leaves the window with room for the symbol's value.
inline int TakeSymbol(BitWindow& window, const HuffLookupTable& table) {
    window.Fill();
    const unsigned pattern = window.Peek(kMaxCodeLength);
    if (pattern >= table.longEnd) return kInvalidSymbol;
    const HuffCode code = pattern < table.longBegin ? table.firstLevel[pattern >> HuffLookupTable::kLongBits]
                                                    : table.secondLevel[pattern - table.longBegin];
    window.Skip(code.length);
    if constexpr (BitWindow::kFilledBits < kMaxCodeLength + kMaxValueBits) window.Fill();
    return code.symbol;
}

inline int TakeValue(BitWindow& window, int size) {
    return Extend(window.Take(size), size);
}

// The difference to a prediction. A category above 15 exists only in lossless scans (T.81 H.1.2.2).
template <bool lossless = false>
bool TakeDifference(BitWindow& window, const HuffLookupTable& table, int& difference) {
    window.Fill();
    if (const Shortcut& shortcut = PeekShortcut(window, table); shortcut.length != 0) [[likely]] {
        window.Skip(shortcut.length);
        difference = shortcut.value;
        return true;
    }
    const int category = TakeSymbol(window, table);
    if (category == kInvalidSymbol || (category > kMaxValueBits && !lossless)) return false;
    difference = category > kMaxValueBits ? 1 << kMaxValueBits : TakeValue(window, category);
    return true;
}

}  // namespace vexa
