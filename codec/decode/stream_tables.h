// The tables that a stream has defined, by their ids, and which of them each component uses.

#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "codec/decode/byte_view.h"
#include "codec/decode/input_source.h"
#include "codec/flags.h"
#include "codec/frame.h"
#include "codec/tables.h"

namespace vexa {

inline constexpr int kTableIdCount = 4;

struct TableSelectors {
    int quant = 0;
    int dc = 0;
    int ac = 0;
};

struct StreamTables {
    std::array<std::optional<QuantTable>, kTableIdCount> quant;
    std::array<HuffTable, kTableIdCount> dc;
    std::array<HuffTable, kTableIdCount> ac;
    std::array<TableSelectors, kMaxComponents> selectors;
    int predefinedQuantIndex = 0;  // 1 to 5 for a container that names a table instead of holding it.
};

// The longest DHT payload that a frame needs, which defines all eight tables at once and each as long as T.81 lets it
// be: a class and id byte, 16 counts and the symbols (B.2.4.2). A DC table codes the difference categories 0 to P + 3
// (F.1.2.1: 0..11 at 8 bits, 0..15 at 12). An AC table codes a symbol for each run of 0 to 15 zeros before each size
// from 1 to P + 2 (F.1.2.2: 1..10 at 8 bits, 1..14 at 12), and ZRL; a sequential one also EOB, a progressive one the
// end-of-band runs EOB0 to EOB14 (G.1.2.2). Streams have always been allowed 833 bytes, one more than an 8-bit
// sequential frame needs, and still are.
constexpr size_t MaxDHTPayload(int precision, bool progressive) {
    constexpr int kZeroRuns = 16;
    constexpr int kAlwaysAccepted = 833;
    const int sizes = std::max(precision, 8) + 2;
    const int endsOfBand = progressive ? 15 : 1;
    const int dcSymbols = sizes + 2;
    const int acSymbols = kZeroRuns * sizes + 1 + endsOfBand;
    return std::max<size_t>(kAlwaysAccepted, kTableIdCount * (2 * (1 + kMaxCodeLength) + dcSymbols + acSymbols));
}
static_assert(MaxDHTPayload(8, false) == 833 && MaxDHTPayload(8, true) == 888 && MaxDHTPayload(12, false) == 1104);

inline size_t MaxDHTPayloadOf(const FrameDescription& frame, StreamFlags flags) {
    return MaxDHTPayload(frame.precision, flags.Has(StreamFlag::Progressive));
}

// What a DHT may hold before the frame has said which of the above applies.
inline constexpr size_t kMaxDHTPayloadOfAnyFrame = MaxDHTPayload(12, true);

// Refuses a payload longer than `maxPayload`. A symbol list that runs into the next marker ends the segment there,
// and the input steps back to that marker.
Result ParseDHT(ByteView payload, size_t maxPayload, InputSource& input, StreamTables& tables);
Result ParseDQT(ByteView payload, StreamTables& tables);

// The tables of T.81 Annex K as DC and AC 0 and 1.
void LoadDefaultDHT(StreamTables& tables);

// The tables of a PRAX stream that carries none. A quality outside 1..255 leaves it without quantisation tables.
void SetDefaultTablesFromQuality(int quality, StreamTables& tables);

Result SelectPredefinedQuantTable(const FrameDescription& frame, StreamTables& tables);

}  // namespace vexa
