// The working tables of the current scan.

#pragma once

#include <array>
#include <optional>

#include "codec/decode/huff_lookup.h"
#include "codec/decode/quant_record.h"
#include "codec/derived_tables.h"

namespace vexa {

struct DecoderContext;

struct ScanTables {
    // A component keeps the quantisation table of its first scan, even if that id is defined anew (T.81 B.2.4.1).
    std::array<std::optional<QuantTable>, kMaxComponents> fixedQuant;

    DerivedTableSet<QuantTable, QuantRecord> quant;
    DerivedTableSet<HuffTable, HuffLookupTable> dc;
    DerivedTableSet<HuffTable, HuffLookupTable> ac;
};

// Binds the scan's components to the stream's tables and builds what is new. No worker may be running.
Result BuildScanTables(DecoderContext& context);

}  // namespace vexa
