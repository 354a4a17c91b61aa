#include "codec/tables.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

namespace vexa {
namespace {

constexpr QuantTable InZigzagOrder(const QuantTable& rowMajor) {
    QuantTable table{};
    for (int index = 0; index < kBlockSize; ++index) table[index] = rowMajor[kZigzagToNatural[index]];
    return table;
}

// clang-format off
constexpr QuantTable kTableK1 = InZigzagOrder({
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99});

constexpr QuantTable kTableK2 = InZigzagOrder({
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99});

constexpr QuantTable kLumaQuant = InZigzagOrder({
    10, 10, 16, 25, 25, 27, 27, 27,
    10, 11, 15, 18, 24, 27, 27, 27,
    16, 15, 18, 24, 27, 27, 27, 27,
    25, 18, 24, 27, 27, 27, 27, 27,
    25, 24, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27});

constexpr QuantTable kChromaQuant = InZigzagOrder({
    11, 16, 20, 24, 27, 27, 27, 27,
    16, 15, 15, 24, 27, 27, 27, 27,
    20, 15, 20, 27, 27, 27, 27, 27,
    24, 24, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 27, 27, 27, 27, 27});
// clang-format on

using CodeCounts = std::array<uint8_t, kMaxCodeLength>;

// The categories take the codes in their own order.
constexpr HuffTable MakeDCTable(const CodeCounts& counts) {
    HuffTable table{counts, {}};
    std::iota(table.symbols.begin(), table.symbols.begin() + std::accumulate(counts.begin(), counts.end(), 0), 0);
    return table;
}

// Appends, in ascending order, each run and size symbol in a range of sizes that the table does not have yet.
constexpr HuffTable AppendRunSizes(HuffTable table, int used, int firstSize, int lastSize) {
    for (int run = 0; run < kZeroRunLength; ++run) {
        for (int size = firstSize; size <= lastSize; ++size) {
            const auto symbol = static_cast<uint8_t>(run * kCategoriesPerRun + size);
            const auto end = table.symbols.begin() + used;
            if (std::find(table.symbols.begin(), end, symbol) == end) table.symbols[used++] = symbol;
        }
    }
    return table;
}

// In Annex K the symbols with 16-bit codes are simply all the others, in ascending order.
constexpr HuffTable MakeACTable(const CodeCounts& counts, std::initializer_list<uint8_t> shorterSymbols) {
    HuffTable table{counts, {}};
    std::copy(shorterSymbols.begin(), shorterSymbols.end(), table.symbols.begin());
    return AppendRunSizes(table, static_cast<int>(shorterSymbols.size()), 1, 10);
}

constexpr HuffTable kTableK3 = MakeDCTable({0, 1, 5, 1, 1, 1, 1, 1, 1});
constexpr HuffTable kTableK4 = MakeDCTable({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1});
constexpr HuffTable kTableK5 = MakeACTable(
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14,
     0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82});
constexpr HuffTable kTableK6 =
    MakeACTable({0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
                {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
                 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
                 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1});

constexpr HuffTable kLosslessDC9 = MakeDCTable({0, 1, 5, 1, 1, 1});
constexpr HuffTable kLosslessDC13 = MakeDCTable({0, 1, 5, 1, 1, 1, 1, 1, 1, 1});
constexpr HuffTable kLosslessDC17 = MakeDCTable({0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

// Table K.5 with room made for the sizes that only 12-bit samples reach.
constexpr int kTableK5Symbols = 162;
constexpr HuffTable kAC12 =
    AppendRunSizes({{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 2, 3, 2, 0, 0, 191}, kTableK5.symbols}, kTableK5Symbols, 11, 14);

constexpr ComponentTables kGrayTables{{&kLumaQuant}, {&kTableK3}, {&kTableK5}};
constexpr ComponentTables kGray12Tables{{&kLumaQuant}, {&kLosslessDC17}, {&kAC12}};
constexpr ComponentTables kColorTables{
    {&kLumaQuant, &kChromaQuant, &kChromaQuant}, {&kTableK3, &kTableK4, &kTableK4}, {&kTableK5, &kTableK6, &kTableK6}};
constexpr ComponentTables kFourComponentTables{{&kLumaQuant, &kChromaQuant, &kChromaQuant, &kLumaQuant},
                                               {&kTableK3, &kTableK4, &kTableK4, &kTableK3},
                                               {&kTableK5, &kTableK6, &kTableK6, &kTableK5}};
constexpr ComponentTables kStandardTables{{&kTableK1, &kTableK2, &kTableK2}, kColorTables.dc, kColorTables.ac};
constexpr ComponentTables kLosslessGray8Tables{{}, {&kLosslessDC9}, {}};
constexpr ComponentTables kLosslessGray12Tables{{}, {&kLosslessDC13}, {}};
constexpr ComponentTables kLosslessGray16Tables{{}, {&kLosslessDC17}, {}};
constexpr ComponentTables kLosslessRGB24Tables{{}, {&kLosslessDC9, &kLosslessDC9, &kLosslessDC9}, {}};

}  // namespace

const ComponentTables& GetDefaultTables(ColorType colorType) {
    switch (colorType) {
        case ColorType::Gray: return kGrayTables;
        case ColorType::Gray12: return kGray12Tables;
        case ColorType::FourComponents:
        case ColorType::FourComponents420:
        case ColorType::FourComponents422: return kFourComponentTables;
        case ColorType::LosslessGray8: return kLosslessGray8Tables;
        case ColorType::LosslessGray12: return kLosslessGray12Tables;
        case ColorType::LosslessGray16: return kLosslessGray16Tables;
        case ColorType::LosslessRGB24: return kLosslessRGB24Tables;
        case ColorType::StandardTables: return kStandardTables;
        default: return kColorTables;
    }
}

const ComponentTables& GetStandardTables() {
    return kStandardTables;
}

Result ScaleQuantTable(const QuantTable& table, int quality, QuantTable& scaled) {
    constexpr int kUnscaledQuality = 50;
    if (quality < 1 || quality > UINT8_MAX) return Result::InvalidQuantScale;
    for (int index = 0; index < kBlockSize; ++index) {
        scaled[index] = static_cast<uint16_t>(std::clamp<int>(table[index] * quality / kUnscaledQuality, 2, INT16_MAX));
    }
    return Result::Ok;
}

int CountHuffmanCodes(const HuffTable& table) {
    return std::accumulate(table.counts.begin(), table.counts.end(), 0);
}

Result CheckTableLength(TableKind kind, const HuffTable& table) {
    const int codes = CountHuffmanCodes(table);
    if (kind == TableKind::DC) return codes <= kMaxDCSymbols + 1 ? Result::Ok : Result::InvalidDCTable;
    if (kind == TableKind::AC) return codes <= kMaxHuffSymbols ? Result::Ok : Result::InvalidACTable;
    return Result::InvalidTableKind;
}

}  // namespace vexa
