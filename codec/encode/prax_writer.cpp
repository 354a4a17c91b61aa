/*
 * Writes what stands before and after the entropy-coded data of a PRAX image. An image starts with
 * a long header and its extension, a 14-byte header, or a stream prefix. Both headers continue
 * with the user block and the JPEG segments, and set the flag by which WriteEndOfStream later
 * chooses an EOI marker. With a prefix, the end goes back to enter the stream's length instead. In
 * all three cases StartPayload marks where the sink's payload range begins.
 */
#include "codec/encode/prax_writer.h"

#include <algorithm>
#include <cstdint>

#include "codec/arithmetic.h"
#include "codec/encode/encoder_context.h"
#include "codec/prax_format.h"

namespace vexa {
namespace {

#pragma pack(push, 1)
// Goes into the stream byte for byte, hence the packing: with natural alignment payloadOffset
// would move from byte 10 to byte 12 and the size would grow to 16.
struct CompactPRAXHeader {
    uint32_t size;
    uint8_t blockFlags;
    uint8_t sampling;
    uint16_t flags;  // Those of the long header's extension.
    uint16_t quality;
    uint32_t payloadOffset;
};
#pragma pack(pop)
static_assert(sizeof(CompactPRAXHeader) == 14);

bool HasPrefix(StreamFlags flags) {
    return flags.Has(StreamFlag::Motion) && !flags.Has(StreamFlag::PayloadOnly);
}

uint8_t SamplingByte(const CJPEGContext& context) {
    return SamplingByteOf(context.geometry.colorType, context.frame.fieldMode).value_or(0);
}

uint8_t BlockFlags(const HeapArray<uint8_t>& userBlock) {
    return userBlock.Empty() ? 0 : kPRAXBlockThumbnail;
}

uint16_t ExtensionFlags(const ScanScript& script) {
    return kPRAXExtensionTables | (script.level == 1 ? 0 : kPRAXExtensionProgressive);
}

uint16_t DotsPerInch(DensityUnits units, int64_t density) {
    if (units == DensityUnits::PerCentimeter) {
        // Multiplied before dividing to keep precision: 28 dots per centimetre give 7112 / 100,
        // which is 71 per inch.
        density = DivideRounding(density * kCentimetersPerHundredInches, 100);
    } else if (units != DensityUnits::PerInch) {
        // Without a physical unit the density is a mere aspect ratio, which a value in dots per
        // inch cannot express.
        return 0;
    }
    return static_cast<uint16_t>(std::clamp<int64_t>(density, 0, UINT16_MAX));
}

PRAXHeader MakeHeader(const CJPEGContext& context, uint8_t blockFlags) {
    const FrameDescription& frame = context.frame;
    PRAXHeader header{};
    kPRAXLongMagic.copy(header.magic, sizeof header.magic);
    header.blockFlags = blockFlags;
    header.sampling = SamplingByte(context);
    header.xDensity = DotsPerInch(frame.density.units, frame.density.x);
    header.yDensity = DotsPerInch(frame.density.units, frame.density.y);
    header.width = static_cast<uint16_t>(frame.width);
    header.height = static_cast<uint16_t>(frame.fieldMode ? frame.frameRows : frame.height);
    header.bitsPerPixel = static_cast<uint8_t>(8 * context.geometry.layout.componentCount);
    header.flags = kPRAXFlagFirstHeaderMode;
    header.quality = static_cast<uint16_t>(frame.quality);
    return header;
}

Result StartPayload(OutputSink& sink) {
    // Hands over the header bytes while the old range still applies, so that the payload starts at
    // the beginning of a chunk.
    RETURN_IF_ERROR(CommitOutputChunk(sink));
    sink.payloadRange = {GetOutputPosition(sink), PayloadRange::kToTheEnd};
    return Result::Ok;
}

Result WritePRAXTableSegments(EncoderContext& context) {
    OutputSink& sink = context.sink;
    // The tables and the SOS here are those of the first scan.
    const ScanScriptEntry& scan = context.script.entries[0];
    RETURN_IF_ERROR(WriteAPPnSegment(context, Marker::COM));
    if (context.entropy.restart.interval != 0) RETURN_IF_ERROR(WriteDRI(sink, context.entropy.restart.interval));
    RETURN_IF_ERROR(WriteDHT(sink, context, scan));
    RETURN_IF_ERROR(WriteDQT(sink, context));
    RETURN_IF_ERROR(WriteSOF(sink, context));
    return WriteSOS(context, scan);
}

Result WriteUserBlockAndTables(EncoderContext& context, const HeapArray<uint8_t>& userBlock) {
    // Set for the 14-byte header too, whatever the name says, since WriteEndOfStream depends on
    // it.
    context.flags.Set(StreamFlag::LongPRAXHeader);
    // Written ahead of StartPayload, so the user block stays outside the payload range, as
    // payloadOffset tells the reader.
    RETURN_IF_ERROR(WriteOutputBytes(context.sink, userBlock.Span()));
    RETURN_IF_ERROR(StartPayload(context.sink));
    return WritePRAXTableSegments(context);
}

}  // namespace

Result CheckPRAXImage(const EncoderContext& context) {
    if (!SamplingByteOf(context.geometry.colorType, false)) return Result::UnknownFormat;
    // A stream with a prefix gets no DRI segment, so its reader could not learn the restart
    // interval.
    const bool restartsUntold = HasPrefix(context.flags) && context.entropy.restart.interval != 0;
    return restartsUntold ? Result::UnsupportedStream : Result::Ok;
}

Result WritePRAXHeader(EncoderContext& context) {
    HeapArray<uint8_t> userBlock;
    // Requested before anything is written, because the header in front of the block already
    // states its presence and, through payloadOffset, its size.
    RETURN_IF_ERROR(RequestUserBlock(context.headerRequest, Marker::APP0, userBlock));
    PRAXHeaderExtension extension{};
    extension.flags = ExtensionFlags(context.script);
    extension.payloadOffset = static_cast<uint32_t>(sizeof(PRAXHeader) + sizeof extension + userBlock.Size());
    RETURN_IF_ERROR(WriteOutputRecord(context.sink, MakeHeader(context, BlockFlags(userBlock))));
    RETURN_IF_ERROR(WriteOutputRecord(context.sink, extension));
    return WriteUserBlockAndTables(context, userBlock);
}

Result WritePRAXHeader14(EncoderContext& context) {
    HeapArray<uint8_t> userBlock;
    RETURN_IF_ERROR(RequestUserBlock(context.headerRequest, Marker::APP0, userBlock));
    const CompactPRAXHeader header{
        .size = sizeof header,
        .blockFlags = BlockFlags(userBlock),
        .sampling = SamplingByte(context),
        .flags = ExtensionFlags(context.script),
        .quality = static_cast<uint16_t>(context.frame.quality),
        .payloadOffset = static_cast<uint32_t>(sizeof header + userBlock.Size()),
    };
    RETURN_IF_ERROR(WriteOutputRecord(context.sink, header));
    return WriteUserBlockAndTables(context, userBlock);
}

Result WritePRAXStreamPrefix(EncoderContext& context) {
    PRAXStreamPrefix prefix{};
    if (context.headerRequest.fieldBit) prefix.fieldFlags |= kPRAXFieldBit;
    if (context.flags.Has(StreamFlag::EvenFieldFirst)) prefix.fieldFlags |= kPRAXFieldEvenFirst;
    if (context.flags.Has(StreamFlag::OddFieldFirst)) prefix.fieldFlags |= kPRAXFieldOddFirst;
    prefix.sampling = SamplingByte(context);
    prefix.quality = static_cast<uint16_t>(context.frame.quality);
    // The stream's length is not known yet. WriteEndOfStream enters it in the first four bytes.
    RETURN_IF_ERROR(WriteOutputRecord(context.sink, prefix));
    return StartPayload(context.sink);
}

Result WriteEndOfStream(EncoderContext& context) {
    if (context.flags.Has(StreamFlag::LongPRAXHeader)) return WriteEOI(context.entropy.writer);
    RETURN_IF_ERROR(FinishBitWriter(context.entropy.writer));
    if (!HasPrefix(context.flags)) return Result::Ok;
    // Taken after FinishBitWriter so that the last bits count. The position runs from the start of
    // the stream, so the length includes the prefix.
    const int64_t length = GetOutputPosition(context.sink);
    RETURN_IF_ERROR(PatchStreamLength(context.sink, static_cast<uint32_t>(length)));
    // Patching leaves the position behind the length field. Going back to the end commits the
    // patched bytes and lets later output follow the image.
    return SeekOutput(context.sink, length);
}

}  // namespace vexa
