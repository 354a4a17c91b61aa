/*
 * Resolves the tables that the scan's components select and derives from them the lookup and
 * quantisation records that decoding uses. Binding comes first, because the later steps read the
 * pointers it leaves in the context. A lossless scan stops after its DC tables. Otherwise the
 * quantisation records are rebuilt for the whole frame, not just for this scan.
 */
#include "codec/decode/scan_tables.h"

#include "codec/decode/decoder_context.h"
#include "codec/result.h"

namespace vexa {
namespace {

// A component that no scan has reached has only zeros to dequantise.
constexpr QuantTable kUnusedQuantTable{};

Result BindScanTables(const StreamTables& stream, const ScanHeader& scan, bool lossless, ScanTables& working,
                      ComponentTables& bound) {
    // Drops the pointers of the previous scan, so components outside this one have no Huffman
    // tables bound.
    bound = {};
    for (const int component : scan.Components()) {
        const TableSelectors& selectors = stream.selectors[component];
        bound.dc[component] = &stream.dc[selectors.dc];
        bound.ac[component] = &stream.ac[selectors.ac];
        std::optional<QuantTable>& quant = working.fixedQuant[component];
        // Copied rather than pointed to, so a later DQT with the same id cannot change it. If the
        // id has no table yet, the slot stays empty and the next scan of the component tries
        // again.
        if (!quant) quant = stream.quant[selectors.quant];
        if (!quant && !lossless) return Result::InvalidQuantTable;
    }
    return Result::Ok;
}

Result BuildHuffTables(TableKind kind, const TablePointers<HuffTable>& tables,
                       DerivedTableSet<HuffTable, HuffLookupTable>& set) {
    return set.Build(tables, [kind](const HuffTable& table, HuffLookupTable& lookup) {
        return MakeHuffLookupTable(kind, table, lookup);
    });
}

Result BuildQuantTables(DecoderContext& context) {
    ScanTables& working = context.scanTables;
    for (int component = 0; component < context.frame.componentCount; ++component) {
        const std::optional<QuantTable>& fixed = working.fixedQuant[component];
        context.tables.quant[component] = fixed ? &*fixed : &kUnusedQuantTable;
    }
    RETURN_IF_ERROR(working.quant.Build(context.tables.quant, [](const QuantTable& table, QuantRecord& record) {
        BuildQuantTable(table, record);
        return Result::Ok;
    }));
    for (int component = 0; component < kMaxComponents; ++component) {
        context.reconstruction.quant[component] = working.quant[component];
    }
    return Result::Ok;
}

}  // namespace

Result BuildScanTables(DecoderContext& context) {
    const ScanHeader& scan = context.scan;
    const bool lossless = context.flags.Has(StreamFlag::Lossless);
    ScanTables& working = context.scanTables;
    RETURN_IF_ERROR(BindScanTables(context.streamTables, scan, lossless, working, context.tables));
    // Only the tables that the band needs are built: a scan of coefficients 1 to 5 builds just AC,
    // one of 0 to 0 just DC, and one of 0 to 63 both.
    if (lossless || scan.ss == 0) RETURN_IF_ERROR(BuildHuffTables(TableKind::DC, context.tables.dc, working.dc));
    if (lossless) return Result::Ok;
    if (scan.se > 0) RETURN_IF_ERROR(BuildHuffTables(TableKind::AC, context.tables.ac, working.ac));
    return BuildQuantTables(context);
}

}  // namespace vexa
