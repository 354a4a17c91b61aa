/*
 * Chooses the tables for an image and derives the forms that the coders use. SelectImageTables
 * fills gaps with defaults and scales the quantisers into `owned`, leaving the context pointing at
 * the scaled copies. BuildScanTables must come after it, as it works from those pointers.
 */
#include "codec/encode/encoder_tables.h"

#include <algorithm>

namespace vexa {
namespace {

// A baseline DQT segment has one byte for each entry.
constexpr uint16_t kMaxStoredQuantizer = 255;

template <typename Table>
TablePointers<Table> WithDefaults(TablePointers<Table> tables, const TablePointers<Table>& defaults, int count) {
    // Components from `count` on lose even a table that the caller supplied, so a count of zero
    // clears the whole set.
    for (int component = 0; component < kMaxComponents; ++component) {
        if (!tables[component]) tables[component] = defaults[component];
        if (component >= count) tables[component] = nullptr;
    }
    return tables;
}

// The reader of a stream without tables assumes those of T.81 Annex K, whose Huffman tables are the defaults anyway.
void SetDefaultQuantPointers(ComponentTables& tables) {
    // Assigning the whole aggregate also drops the caller's Huffman tables; WithDefaults fills
    // those gaps later.
    tables = {.quant = GetStandardTables().quant};
}

Result ScaleTables(int quality, bool stored, TablePointers<QuantTable>& tables, EncoderTables& owned) {
    for (int component = 0; component < kMaxComponents; ++component) {
        if (!tables[component]) continue;
        QuantTable& scaled = owned.scaledQuant[component];
        RETURN_IF_ERROR(ScaleQuantTable(*tables[component], quality, scaled));
        if (stored) {
            // A scaled entry of 400 is stored as 255. Without stored tables it stays 400, because
            // the reader derives the same value from the quality.
            for (uint16_t& entry : scaled) entry = std::min(entry, kMaxStoredQuantizer);
        }
        // The caller's table stays untouched, but `owned` must now outlive this pointer and keep
        // its address.
        tables[component] = &scaled;
    }
    return Result::Ok;
}

Result BuildCodes(TableKind kind, const TablePointers<HuffTable>& tables,
                  DerivedTableSet<HuffTable, HuffCodeTable>& set) {
    return set.Build(tables, [kind](const HuffTable& table, HuffCodeTable& codes) {
        // The length is checked first, so that no codes are made from a table of the wrong size
        // for its kind.
        RETURN_IF_ERROR(CheckTableLength(kind, table));
        MakeHuffCodeTable(table, codes);
        return Result::Ok;
    });
}

}  // namespace

bool StreamCarriesTables(const CJPEGContext& context) {
    return context.container == Container::Jpeg || !context.flags.HasAny({StreamFlag::Motion, StreamFlag::PayloadOnly});
}

Result SelectImageTables(const ComponentTables& requested, CJPEGContext& context, EncoderTables& owned) {
    const bool stored = StreamCarriesTables(context);
    ComponentTables chosen = requested;
    if (!stored) SetDefaultQuantPointers(chosen);
    const ComponentTables& defaults = GetDefaultTables(context.geometry.colorType);
    const int count = context.geometry.layout.componentCount;
    // Lossless coding has neither quantisation nor AC coefficients, so only DC tables remain.
    const int transformedCount = context.flags.Has(StreamFlag::Lossless) ? 0 : count;
    context.tables = {WithDefaults(chosen.quant, defaults.quant, transformedCount),
                      WithDefaults(chosen.dc, defaults.dc, count),
                      WithDefaults(chosen.ac, defaults.ac, transformedCount)};
    return ScaleTables(context.frame.quality, stored, context.tables.quant, owned);
}

Result BuildScanTables(const ComponentTables& tables, EncoderTables& owned) {
    RETURN_IF_ERROR(owned.quant.Build(tables.quant, [](const QuantTable& table, EncoderQuantTable& built) {
        BuildQuantTable(table, built);
        return Result::Ok;
    }));
    RETURN_IF_ERROR(BuildCodes(TableKind::DC, tables.dc, owned.dc));
    return BuildCodes(TableKind::AC, tables.ac, owned.ac);
}

}  // namespace vexa
