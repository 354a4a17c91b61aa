/*
 * Expands a Huffman table into direct look-ups by the next bits of the stream. One pass over the
 * codes in order of length fills the two levels that yield symbols, and from short codes the
 * shortcuts that also hold the value. AC shortcuts are then joined in pairs, which needs all of
 * them in place.
 */
#include "codec/decode/huff_lookup.h"

#include <algorithm>

#include "codec/result.h"

namespace vexa {
namespace {

constexpr unsigned kPatternCount = 1U << kMaxCodeLength;

// `first` is the first of the code's entries.
void AddShortcuts(TableKind kind, HuffCode code, Shortcut* first) {
    const unsigned size = kind == TableKind::AC ? code.symbol & 0xF : code.symbol;
    const unsigned length = code.length + size;
    if (length > kLookupBits) return;
    auto advance = static_cast<uint8_t>((code.symbol >> 4) + 1);
    if (kind == TableKind::AC && size == 0 && code.symbol != kZeroRun) {
        // What the other symbols without a value mean depends on the kind of scan.
        if (code.symbol != kEndOfBlock) return;
        advance = Shortcut::kEndsBlock;
    }
    // Value bits follow the code, so entries run on in order: a 3-bit code of size 2 gives -3, -2,
    // 2 and 3, 32 entries each.
    for (unsigned bits = 0; bits < 1U << size; ++bits) {
        const Shortcut shortcut{static_cast<uint8_t>(length), advance, static_cast<int16_t>(Extend(bits, size))};
        first = std::fill_n(first, 1 << (kLookupBits - length), shortcut);
    }
}

ShortcutPair MakePair(const Shortcut& first, const Shortcut& second) {
    if (first.length == 0) return {0, ShortcutPair::kNone, 0, 0, 0};
    // The coefficient behind the block's last is zero anyway.
    if (first.advance == Shortcut::kEndsBlock) return {first.length, first.advance, 1, 0, 0};
    const auto length = static_cast<uint8_t>(first.length + second.length);
    if (second.length == 0 || length > kLookupBits) {
        return {first.length, first.advance, first.advance, first.value, first.value};
    }
    // The cap turns 5 + 64 into 64, which the block decoder compares for equality; two plain
    // advances reach 32 at most.
    const auto advance = static_cast<uint8_t>(std::min<int>(first.advance + second.advance, Shortcut::kEndsBlock));
    return {length, advance, first.advance, first.value, second.value};
}

void AddPairs(HuffLookupTable& lookup) {
    for (size_t entry = 0; entry < lookup.pairs.size(); ++entry) {
        const Shortcut& first = lookup.shortcuts[entry];
        // The shift brings in zeros for unknown bits. A second shortcut that relied on them makes
        // the sum exceed kLookupBits, and MakePair drops it.
        lookup.pairs[entry] = MakePair(first, lookup.shortcuts[(entry << first.length) % lookup.shortcuts.size()]);
    }
}

}  // namespace

// Gives each code of T.81 Annex C the 16-bit patterns that begin with it.
Result MakeHuffLookupTable(TableKind kind, const HuffTable& table, HuffLookupTable& lookup) {
    RETURN_IF_ERROR(CheckTableLength(kind, table));
    // Entries without a shortcut are never written below, so stale ones would survive.
    lookup.shortcuts.fill({});
    unsigned pattern = 0;
    const auto* symbol = table.symbols.begin();
    for (uint8_t length = 1; length <= kMaxCodeLength; ++length) {
        const unsigned patterns = kPatternCount >> length;
        // Three codes of length 1 would need 3 * 32768 patterns of 65536. Checking first also
        // keeps the fills in bounds.
        if (pattern + table.counts[length - 1] * patterns > kPatternCount) return Result::InvalidACTable;
        for (int count = table.counts[length - 1]; count > 0; --count, pattern += patterns) {
            const HuffCode code{length, *symbol++};
            if (length > kLookupBits) {
                std::fill_n(&lookup.secondLevel[pattern - lookup.longBegin], patterns, code);
            } else {
                const unsigned entry = pattern >> HuffLookupTable::kLongBits;
                std::fill_n(&lookup.firstLevel[entry], patterns >> HuffLookupTable::kLongBits, code);
                AddShortcuts(kind, code, &lookup.shortcuts[entry]);
            }
        }
        // Must be set before the first 11-bit code, whose index is relative to it.
        if (length == kLookupBits) lookup.longBegin = pattern;
    }
    // Patterns from here on belong to no code, and TakeSymbol rejects them.
    lookup.longEnd = pattern;
    if (kind == TableKind::AC) AddPairs(lookup);
    lookup.natural = kZigzagToNatural;
    return Result::Ok;
}

}  // namespace vexa
