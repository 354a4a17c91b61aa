// The tables that an image is coded with: the caller's or the defaults, scaled by the quality, in their working forms.

#pragma once

#include <array>

#include "codec/context.h"
#include "codec/derived_tables.h"
#include "codec/encode/encoder_quant_table.h"
#include "codec/encode/sequential_coder.h"

namespace vexa {

// What the context's table pointers point into, where that is not a constant or the caller's own table.
struct EncoderTables {
    std::array<QuantTable, kMaxComponents> scaledQuant{};
    std::array<HuffTable, kMaxComponents> fittedDC;
    std::array<HuffTable, kMaxComponents> fittedAC;

    DerivedTableSet<QuantTable, EncoderQuantTable> quant;
    DerivedTableSet<HuffTable, HuffCodeTable> dc;
    DerivedTableSet<HuffTable, HuffCodeTable> ac;

    TablePointers<EncoderQuantTable> Quantizers() const { return {quant[0], quant[1], quant[2], quant[3]}; }
    ComponentCodes Codes() const { return {{dc[0], dc[1], dc[2], dc[3]}, {ac[0], ac[1], ac[2], ac[3]}}; }
};

// PRAX with only a prefix, or with no header at all, has no tables: its reader makes them from the quality.
bool StreamCarriesTables(const CJPEGContext& context);

// Sets the context's tables. `requested` is unscaled, and null where the layout's default will do.
Result SelectImageTables(const ComponentTables& requested, CJPEGContext& context, EncoderTables& owned);

// Builds the working forms of those tables that have changed.
Result BuildScanTables(const ComponentTables& tables, EncoderTables& owned);

}  // namespace vexa
