/*
 * Fills the stream's table slots, either from DHT and DQT segments or from built-in tables when
 * the stream does not carry its own. The parsers walk a payload that may define several tables in
 * a row, and check the id and the size before they read a table's entries. What they store is raw;
 * it is turned into decoding tables only once a scan binds it. An empty quantisation slot means
 * that the id is undefined, while Huffman slots have no such state.
 */
#include "codec/decode/stream_tables.h"

#include <algorithm>

#include "codec/markers.h"
#include "codec/result.h"

namespace vexa {
namespace {

// All four ids with 16-bit entries: 4 * (1 + 128) = 516 bytes.
constexpr size_t kMaxDQTPayload = kTableIdCount * (1 + 2 * kBlockSize);

// clang-format off
constexpr std::array<QuantTable, 5> kPredefinedQuantTables{{
    {  8,  72,  72,  72,  72,  72,  72,  72,  72,  72,  78,  74,  76,  74,  78,  89,  81,  84,  84,  81,  89, 106,
      93,  94,  99,  94,  93, 106, 129, 111, 108, 116, 116, 108, 111, 129, 135, 128, 136, 145, 136, 128, 135, 155,
     160, 177, 177, 160, 155, 193, 213, 228, 213, 193, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {  8,  36,  36,  36,  36,  36,  36,  36,  36,  36,  39,  37,  38,  37,  39,  45,  41,  42,  42,  41,  45,  53,
      47,  47,  50,  47,  47,  53,  65,  56,  54,  59,  59,  54,  56,  65,  68,  64,  69,  73,  69,  64,  68,  78,
      81,  89,  89,  81,  78,  98, 108, 115, 108,  98, 130, 144, 144, 130, 178, 190, 178, 243, 243, 255},
    {  8,  10,  10,  10,  10,  10,  10,  10,  10,  10,  11,  10,  11,  10,  11,  13,  11,  12,  12,  11,  13,  15,
      13,  13,  14,  13,  13,  15,  18,  16,  15,  16,  16,  15,  16,  18,  19,  18,  19,  21,  19,  18,  19,  22,
      23,  25,  25,  23,  22,  27,  30,  32,  30,  27,  36,  40,  40,  36,  50,  53,  50,  68,  68,  91},
    {  8,   7,   7,   7,   7,   7,   7,   7,   7,   7,   8,   7,   8,   7,   8,   9,   8,   8,   8,   8,   9,  11,
       9,   9,  10,   9,   9,  11,  13,  11,  11,  12,  12,  11,  11,  13,  14,  13,  14,  15,  14,  13,  14,  16,
      16,  18,  18,  16,  16,  20,  22,  23,  22,  20,  26,  29,  29,  26,  36,  38,  36,  49,  49,  65},
    {  4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   5,   5,   5,   5,   5,   5,  11,
       5,   5,   6,   5,   5,   6,   7,   6,   6,   6,   6,   6,   6,   7,   8,   7,   8,   8,   8,   7,   8,   9,
       9,  10,  10,   9,   9,  11,  12,  13,  12,  11,  14,  16,  16,  14,  20,  21,  20,  27,  27,  36},
}};
// clang-format on

}  // namespace

Result ParseDHT(ByteView payload, size_t maxPayload, InputSource& input, StreamTables& tables) {
    if (payload.Size() > maxPayload) return Result::UnsupportedStream;
    while (!payload.Empty()) {
        const bool isAC = payload.HighNibble(0) == 1;
        const int id = payload.LowNibble(0);
        if (payload.HighNibble(0) > 1 || id >= kTableIdCount) return Result::UnsupportedStream;
        if (payload.Size() < 1 + kMaxCodeLength) return Result::UnsupportedStream;

        HuffTable table;
        std::ranges::copy(payload.From(1).First(kMaxCodeLength).Span(), table.counts.begin());
        const auto count = static_cast<size_t>(CountHuffmanCodes(table));
        // The counts come from the stream, so their sum is checked before it sets how many symbols
        // are copied into the fixed-size table.
        if (isAC && count > kMaxHuffSymbols) return Result::InvalidACTable;
        if (!isAC && count > kMaxDCSymbols) return Result::InvalidDCTable;
        payload = payload.From(1 + kMaxCodeLength);
        const std::span<const uint8_t> symbols = payload.First(count).Span();
        std::ranges::copy(symbols, table.symbols.begin());
        (isAC ? tables.ac : tables.dc)[id] = table;

        // Without a prefix byte the search ends at `symbols.size()`, which the first half of the
        // condition below rules out. A prefix byte in the place of the last expected symbol is
        // taken as a symbol. If 30 symbols are due, 40 bytes remain and the prefix is at index 12,
        // the input goes back by 28 bytes.
        const auto prefix = static_cast<size_t>(std::ranges::find(symbols, kMarkerPrefix) - symbols.begin());
        if (prefix < symbols.size() && prefix + 1 < count) {
            return SkipInput(input, -static_cast<int64_t>(payload.Size() - prefix));
        }
        // Reached with a list that the payload cuts short and in which no marker was recognised.
        if (symbols.size() < count) return Result::UnsupportedStream;
        payload = payload.From(count);
    }
    return Result::Ok;
}

Result ParseDQT(ByteView payload, StreamTables& tables) {
    if (payload.Size() > kMaxDQTPayload) return Result::InvalidQuantTable;
    while (!payload.Empty()) {
        const bool wide = payload.HighNibble(0) != 0;
        const int id = payload.LowNibble(0);
        // One byte for precision and id, then 64 entries: 65 bytes in all, or 129 if they are
        // wide.
        const size_t size = 1 + (wide ? 2 : 1) * kBlockSize;
        // Checked before the slot is touched, so a refused definition leaves the earlier table of
        // that id in place. Tables that came before it in the same payload stay defined.
        if (id >= kTableIdCount || payload.Size() < size) return Result::InvalidQuantTable;
        QuantTable& table = tables.quant[id].emplace();
        for (size_t index = 0; index < table.size(); ++index) {
            // Entry 3 is byte 4 of a narrow table, and bytes 7 and 8 of a wide one. The entries
            // keep the order in which they arrive.
            table[index] = wide ? payload.BigEndian16(1 + 2 * index) : payload[1 + index];
        }
        payload = payload.From(size);
    }
    return Result::Ok;
}

// Overwrites ids 0 and 1 of both classes, and leaves 2 and 3 as they are.
void LoadDefaultDHT(StreamTables& tables) {
    for (const int id : {0, 1}) {
        tables.dc[id] = *GetStandardTables().dc[id];
        tables.ac[id] = *GetStandardTables().ac[id];
    }
}

void SetDefaultTablesFromQuality(int quality, StreamTables& tables) {
    LoadDefaultDHT(tables);
    for (const int component : {0, 1, 2}) {
        // Component 0 uses Huffman tables 0, and components 1 and 2 share tables 1. Each of the
        // three has a quantisation table of its own, under its own number.
        const int huffId = std::min(component, 1);
        tables.selectors[component] = {component, huffId, huffId};
        std::optional<QuantTable>& table = tables.quant[component];
        if (ScaleQuantTable(*GetStandardTables().quant[component], quality, table.emplace()) != Result::Ok) {
            // The slot was filled so that scaling could write into it. Emptying it again makes a
            // scan that needs this table fail with InvalidQuantTable instead of using a table that
            // was never completed.
            table.reset();
        }
    }
}

Result SelectPredefinedQuantTable(const FrameDescription& frame, StreamTables& tables) {
    const int index = tables.predefinedQuantIndex;
    // The index counts from 1, so the default of 0, which names no table, is refused too. The
    // tables serve only frames with one component and at most 8 bits.
    if (index < 1 || index > std::ssize(kPredefinedQuantTables) || frame.componentCount > 1 || frame.precision > 8) {
        return Result::InvalidQuantTable;
    }
    // Replaces whatever the stream defined as id 0, the id that a component selects by default.
    tables.quant[0] = kPredefinedQuantTables[index - 1];
    return Result::Ok;
}

}  // namespace vexa
