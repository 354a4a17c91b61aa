// The tables that a stream has defined, by their ids, and which of them each component uses.

#pragma once

#include <array>
#include <optional>

#include "codec/decode/byte_view.h"
#include "codec/decode/input_source.h"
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

// A symbol list that runs into the next marker ends the segment there, and the input steps back to that marker.
Result ParseDHT(ByteView payload, InputSource& input, StreamTables& tables);
Result ParseDQT(ByteView payload, StreamTables& tables);

// The tables of T.81 Annex K as DC and AC 0 and 1.
void LoadDefaultDHT(StreamTables& tables);

// The tables of a PRAX stream that carries none. A quality outside 1..255 leaves it without quantisation tables.
void SetDefaultTablesFromQuality(int quality, StreamTables& tables);

Result SelectPredefinedQuantTable(const FrameDescription& frame, StreamTables& tables);

}  // namespace vexa
