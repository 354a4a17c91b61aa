/*
 * Writes the marker segments that surround the entropy-coded data, from SOI through the tables and
 * the frame and scan headers to EOI. Table numbers are not stored but worked out anew by the
 * segments that define tables and those that refer to them. DQT and SOF agree, as do DHT and SOS,
 * because they use the same numbering functions, so the tables and flags must not change between
 * them. Segments are built in a SegmentBody first and then written whole to the sink.
 */
#include "codec/encode/marker_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "codec/encode/encoder_context.h"
#include "codec/encode/segment_writer.h"

namespace vexa {
namespace {

constexpr std::string_view kRGBComponentIds = "RGB";
constexpr int kBaselineHuffTables = 2;

// Distinct tables are numbered in the order of their first use.
struct TableNumbers {
    std::array<int, kMaxComponents> ofComponent{};
    std::array<int, kMaxComponents> firstUser{};  // By number.
    int count = 0;

    void AddTableFor(int component) {
        firstUser[count] = component;
        ofComponent[component] = count++;
    }
};

// Components that share a table get one number. If the second and third of three components share,
// ofComponent is 0, 1, 1 and firstUser begins 0, 1. A component's first user has its number by the
// time the component is reached. Without a table for component 0 the count stays zero, and so do
// the numbers.
template <typename Table>
TableNumbers NumberTables(const TablePointers<Table>& tables, int componentCount) {
    TableNumbers numbers;
    if (!tables[0]) return numbers;
    const TableSharing sharing = MapComponentTables(tables, componentCount);
    for (int component = 0; component < componentCount; ++component) {
        if (sharing.firstUser[component] == component) numbers.AddTableFor(component);
        numbers.ofComponent[component] = numbers.ofComponent[sharing.firstUser[component]];
    }
    return numbers;
}

// NITF wants a table for each of red, green and blue, or separate ones for luminance and colour, even if they are
// equal.
TableNumbers NumberQuantTables(const CJPEGContext& context) {
    const int componentCount = context.geometry.layout.componentCount;
    TableNumbers numbers = NumberTables(context.tables.quant, componentCount);
    if (!context.flags.Has(StreamFlag::Nitf) || componentCount == 1 || numbers.count == 0) return numbers;
    if (context.flags.Has(StreamFlag::Untransformed)) {
        // Shared numbers are dropped, so that every component has its own even when the tables are
        // equal.
        numbers = {};
        for (int component = 0; component < componentCount; ++component) numbers.AddTableFor(component);
    } else if (numbers.count == 1) {
        // The one table is then written twice, as number 0 for luminance and number 1 for both
        // chrominance components.
        numbers.AddTableFor(1);
        numbers.ofComponent[2] = numbers.ofComponent[1];
    }
    return numbers;
}

// A scan that codes no DC coefficients is numbered as if it had no components. It then adds
// nothing to DHT, and its selectors in SOS are zero.
TableNumbers NumberDCTables(const ComponentTables& tables, const ScanScriptEntry& scan) {
    return NumberTables(tables.dc, scan.UsesDCTables() ? scan.componentCount : 0);
}

TableNumbers NumberACTables(const ComponentTables& tables, const ScanScriptEntry& scan) {
    return NumberTables(tables.ac, scan.UsesACTables() ? scan.componentCount : 0);
}

void AddHuffTables(SegmentBody& body, int tableClass, const TablePointers<HuffTable>& tables,
                   const TableNumbers& numbers) {
    for (int number = 0; number < numbers.count; ++number) {
        const HuffTable& table = *tables[numbers.firstUser[number]];
        body.Nibbles(tableClass, number).Bytes(table.counts);
        // Only the symbols that have codes belong in the segment, and their number is the sum of
        // the counts before them.
        body.Bytes(std::span(table.symbols).first(CountHuffmanCodes(table)));
    }
}

// Untransformed components are named by the letters R, G and B. A fourth has no letter and falls
// through to a number, which counts from 0 in NITF and from 1 elsewhere.
int ComponentId(const CJPEGContext& context, int component) {
    if (context.flags.Has(StreamFlag::Untransformed) && component < std::ssize(kRGBComponentIds)) {
        return kRGBComponentIds[component];
    }
    return context.flags.Has(StreamFlag::Nitf) ? component : component + 1;
}

// Baseline allows 8-bit samples and two Huffman tables of each class.
bool NeedsExtendedSOF(const CJPEGContext& context) {
    const int componentCount = context.geometry.layout.componentCount;
    return context.frame.precision > 8 || NumberTables(context.tables.dc, componentCount).count > kBaselineHuffTables ||
           NumberTables(context.tables.ac, componentCount).count > kBaselineHuffTables;
}

Marker FrameMarker(const CJPEGContext& context) {
    // With MultiScan set, a progressive flag does not make the frame SOF2, and the choice falls to
    // the tests below.
    if (context.flags.Has(StreamFlag::Progressive) && !context.flags.Has(StreamFlag::MultiScan)) return Marker::SOF2;
    if (context.flags.Has(StreamFlag::Lossless)) return Marker::SOF3;
    return NeedsExtendedSOF(context) ? Marker::SOF1 : Marker::SOF0;
}

Result WriteIdentification(EncoderContext& context) {
    const StreamFlags flags = context.flags;
    if (flags.Has(StreamFlag::Nitf)) return WriteAPPnSegment(context, Marker::APP6);
    // This return also leaves out the Exif segment and the version comment.
    if (flags.Has(StreamFlag::NoApp0)) return Result::Ok;
    // An APP0 segment would declare the components to be YCbCr.
    if (!flags.Has(StreamFlag::Untransformed)) RETURN_IF_ERROR(WriteAPPnSegment(context, Marker::APP0));
    if (flags.Has(StreamFlag::Exif)) return WriteAPPnSegment(context, Marker::APP1);
    return flags.Has(StreamFlag::Motion) ? Result::Ok : WriteVersionComment(context.sink);
}

}  // namespace

Result WriteFrameHeaders(EncoderContext& context) {
    OutputSink& sink = context.sink;
    RETURN_IF_ERROR(WriteMarker(sink, Marker::SOI));
    RETURN_IF_ERROR(WriteIdentification(context));
    // Nothing else tells a reader what four components mean.
    if (context.geometry.layout.componentCount == kMaxComponents) {
        RETURN_IF_ERROR(WriteAPPnSegment(context, Marker::APP14));
    }
    // With fields, the segment is written even for an interval of zero, which means no restarts.
    if (context.entropy.restart.interval != 0 || context.flags.HasAny(kFieldOrderFlags)) {
        RETURN_IF_ERROR(WriteDRI(sink, context.entropy.restart.interval));
    }
    if (!context.flags.Has(StreamFlag::Lossless)) RETURN_IF_ERROR(WriteDQT(sink, context));
    if (!context.flags.Has(StreamFlag::Exif)) RETURN_IF_ERROR(WriteAPPnSegment(context, Marker::COM));
    return WriteDHT(sink, context, context.script.entries[0]);
}

// Without headers, the image has no tables of its own, and its reader must already have them.
Result WriteImageStart(EncoderContext& context, bool withHeaders) {
    RETURN_IF_ERROR(withHeaders ? WriteFrameHeaders(context) : WriteMarker(context.sink, Marker::SOI));
    RETURN_IF_ERROR(WriteSOF(context.sink, context));
    return WriteSOS(context, context.script.entries[0]);
}

Result WriteDRI(OutputSink& sink, int interval) {
    return WriteSegment(sink, Marker::DRI, SegmentBody().Word(interval));
}

Result WriteDQT(OutputSink& sink, const CJPEGContext& context) {
    const TableNumbers numbers = NumberQuantTables(context);
    SegmentBody body;
    for (int number = 0; number < numbers.count; ++number) {
        // The zero nibble declares entries of one byte, so an entry must not exceed 255.
        body.Nibbles(0, number);
        for (const uint16_t entry : *context.tables.quant[numbers.firstUser[number]]) body.Byte(entry);
    }
    return WriteSegment(sink, Marker::DQT, body);
}

Result WriteDHT(OutputSink& sink, const CJPEGContext& context, const ScanScriptEntry& scan) {
    // NoDHT is heeded only where a reader can fall back on the usual tables, which serve 8-bit
    // lossy data. Otherwise the tables are written despite the flag.
    const bool readerHasDefaults = !context.flags.Has(StreamFlag::Lossless) && context.frame.precision == 8;
    if (context.flags.Has(StreamFlag::NoDHT) && readerHasDefaults) return Result::Ok;
    SegmentBody body;
    AddHuffTables(body, 0, context.tables.dc, NumberDCTables(context.tables, scan));
    AddHuffTables(body, 1, context.tables.ac, NumberACTables(context.tables, scan));
    return body.View().empty() ? Result::Ok : WriteSegment(sink, Marker::DHT, body);
}

Result WriteSOF(OutputSink& sink, const CJPEGContext& context) {
    const FrameDescription& frame = context.frame;
    const SamplingLayout& layout = context.geometry.layout;
    const BandRect tile = ClipToImage(CurrentCell(context.bands), context.bands.image);
    const TableNumbers quantNumbers = NumberQuantTables(context);
    SegmentBody body;
    // The size is that of the current tile clipped to the image, so tiles at the right and bottom
    // edges can be smaller. With fields, the height is that of the whole frame instead.
    body.Byte(frame.precision).Word(context.flags.HasAny(kFieldOrderFlags) ? frame.height : tile.Height());
    body.Word(tile.Width()).Byte(layout.componentCount);
    for (int component = 0; component < layout.componentCount; ++component) {
        body.Byte(ComponentId(context, component)).Nibbles(layout.factors.h[component], layout.factors.v[component]);
        body.Byte(quantNumbers.ofComponent[component]);
    }
    return WriteSegment(sink, FrameMarker(context), body);
}

Result WriteSOS(EncoderContext& context, const ScanScriptEntry& scan) {
    const TableNumbers dcNumbers = NumberDCTables(context.tables, scan);
    const TableNumbers acNumbers = NumberACTables(context.tables, scan);
    SegmentBody body;
    body.Byte(scan.componentCount);
    for (int position = 0; position < scan.componentCount; ++position) {
        body.Byte(ComponentId(context, scan.components[position]));
        // The numbers are looked up by position in the scan, whereas the id above comes from the
        // component at that position.
        body.Nibbles(dcNumbers.ofComponent[position], acNumbers.ofComponent[position]);
    }
    body.Byte(scan.ss).Byte(scan.se).Nibbles(scan.ah, scan.al);
    // Taken before the segment is written, so that it is where the SOS marker begins.
    context.headerPositions.sos = GetOutputPosition(context.sink);
    return WriteSegment(context.sink, Marker::SOS, body);
}

// EOI goes through the bit writer and not straight to the sink, so that it follows the scan data
// the writer still holds.
Result WriteEOI(BitWriter& writer) {
    RETURN_IF_ERROR(EmitMarker(writer, Marker::EOI));
    return FinishBitWriter(writer);
}

}  // namespace vexa
