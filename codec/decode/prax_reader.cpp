/*
 * Fills the decoder context from a PRAX description: the frame's size, sampling and quality
 * tables, the stream flags and the range of the payload transform. ReadPRAXHeader takes it all
 * from the stream, whereas ReadPRAXSideHeader combines a record from the caller with a short
 * prefix in the frame. Both adopt the sampling before the size, because the sampling byte decides
 * whether the rows are split into fields. The order of the reads follows the layout of the stream.
 */
#include "codec/decode/prax_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codec/decode/decoder_context.h"
#include "codec/result.h"

namespace vexa {
namespace {

using ThumbnailPrefix = std::array<uint8_t, 3>;

// Reading into this view fills the record's bytes directly, so its layout in memory has to be that
// of the stream. The view must not outlive the record.
template <typename Record>
std::span<uint8_t> BytesOf(Record& record) {
    return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

Result AdoptSamplingAndQuality(DecoderContext& context, uint8_t sampling, int quality) {
    const std::optional<ColorType> colorType = ColorTypeOfSamplingByte(sampling);
    if (!colorType) return Result::UnsupportedStream;
    AdoptColorType(*colorType, context.frame, context.geometry);
    context.frame.precision = 8;
    context.frame.fieldMode = (sampling & kPRAXSamplingInterlaced) != 0;
    context.frame.quality = quality;
    SetDefaultTablesFromQuality(quality, context.streamTables);
    return Result::Ok;
}

size_t GetThumbnailSize(const ThumbnailPrefix& prefix) {
    const auto [width, height, bitsPerPixel] = prefix;
    // Counts the prefix as well: 10 by 8 pixels at 24 bits take 3 + 240 = 243 bytes. At 8 bits, a
    // palette comes on top.
    return prefix.size() + size_t{width} * height * (bitsPerPixel / 8) + (bitsPerPixel == 8 ? kPRAXPaletteSize : 0);
}

Result ReadPRAXThumbnail(InputSource& input, const MarkerCallback& callback) {
    ThumbnailPrefix prefix{};
    RETURN_IF_ERROR(ReadInputExact(input, prefix));
    const size_t size = GetThumbnailSize(prefix);
    if (!callback) return SkipInput(input, static_cast<int64_t>(size - prefix.size()));
    HeapArray<uint8_t> block;
    RETURN_IF_ERROR(block.Allocate(size));
    std::ranges::copy(prefix, block.Data());
    RETURN_IF_ERROR(ReadInputExact(input, block.Span().subspan(prefix.size())));
    // The view ends with `block`, so the callback has to copy what it wants to keep.
    return callback(kPRAXThumbnailCode, ByteView(block.Span()));
}

Result ReadPRAXBlocks(DecoderContext& context, uint8_t blockFlags) {
    if ((blockFlags & kPRAXBlockThumbnail) != 0) {
        context.flags.Set(StreamFlag::Thumbnail);
        RETURN_IF_ERROR(ReadPRAXThumbnail(context.input, context.header.markerCallback));
    }
    return (blockFlags & kPRAXBlockPalette) != 0 ? SkipInput(context.input, kPRAXPaletteSize) : Result::Ok;
}

// A mode from 1 to 8 is taken as it stands. With 0 or 9, the flag decides between mode 1 and
// kMakerHeaderMode.
int HeaderModeOf(const PRAXHeader& header) {
    constexpr int kLastHeaderMode = 8;
    if (header.headerMode >= 1 && header.headerMode <= kLastHeaderMode) return header.headerMode;
    return (header.flags & kPRAXFlagFirstHeaderMode) != 0 ? 1 : kMakerHeaderMode;
}

void AdoptSize(const PRAXHeader& header, bool isLong, FrameDescription& frame) {
    frame.width = header.width;
    frame.height = frame.frameRows = header.height;
    // A long header gives the rows of the frame, a short one those of a field: 481 long rows make
    // fields of 241, and 240 short ones make a frame of 480.
    if (frame.fieldMode && isLong) frame.height = (header.height + 1) / 2;
    if (frame.fieldMode && !isLong) frame.frameRows = 2 * header.height;
}

Result AdoptExtension(DecoderContext& context, const PRAXHeaderExtension& extension) {
    // Set before the tables are read, so that the range already holds for those reads.
    RETURN_IF_ERROR(SetPayloadTransformRange(context.input, extension.payloadOffset));
    context.flags.Set(StreamFlag::LongPRAXHeader);
    if ((extension.flags & kPRAXExtensionProgressive) != 0) context.flags.Set(StreamFlag::Progressive);
    return (extension.flags & kPRAXExtensionTables) != 0 ? ReadTableSegments(context) : Result::Ok;
}

// Older streams have only the length in each frame, and the rest in the side header.
Result ReadPrefix(InputSource& input, const PRAXSideHeader& side, PRAXStreamPrefix& prefix) {
    prefix = {0, 0, side.sampling, side.quality};
    // Only version kPRAXSideHeaderVersion has the whole prefix; for others the values from the
    // side header stay, and the field flags are zero.
    const size_t size = side.version == kPRAXSideHeaderVersion ? sizeof prefix : sizeof prefix.length;
    RETURN_IF_ERROR(ReadInputExact(input, BytesOf(prefix).first(size)));
    // The length counts the prefix itself, so one shorter than what was just read is refused, as
    // are higher versions.
    return side.version <= kPRAXSideHeaderVersion && prefix.length >= size ? Result::Ok : Result::UnsupportedStream;
}

// What lies behind the frame's length is another image's, and is neither read nor changed.
Result OpenSidePayload(InputSource& input, uint32_t length, int version) {
    constexpr int kVersionWithWholePayload = 16;
    input.budgetEnd = length;
    if (length < input.memory.bytes.size()) {
        input.memory.bytes = input.memory.bytes.first(length);
        RETURN_IF_ERROR(RefreshChunk(input));
    }
    // In version 16 the range begins right behind the length, at byte 4. Otherwise it begins a
    // whole prefix in, even for older streams, of which just the length was read.
    return SetPayloadTransformRange(input,
                                    version == kVersionWithWholePayload ? sizeof length : sizeof(PRAXStreamPrefix));
}

}  // namespace

Result ReadPRAXHeader(DecoderContext& context) {
    PRAXHeader header{};
    PRAXHeaderExtension extension{};
    RETURN_IF_ERROR(ReadInputExact(context.input, BytesOf(header)));
    const std::string_view magic(header.magic, sizeof header.magic);
    const bool isLong = magic == kPRAXLongMagic;
    if (!isLong && magic != kPRAXShortMagic) return Result::UnsupportedStream;
    // Read here, as it lies right behind the header, but used last.
    if (isLong) RETURN_IF_ERROR(ReadInputExact(context.input, BytesOf(extension)));
    if (header.bitsPerPixel == 1) return Result::UnsupportedStream;

    RETURN_IF_ERROR(AdoptSamplingAndQuality(context, header.sampling, header.quality));
    AdoptSize(header, isLong, context.frame);
    context.conventions.headerMode = HeaderModeOf(header);
    if (header.xDensity != 0 && header.yDensity != 0) {
        context.frame.density = {DensityUnits::PerInch, header.xDensity, header.yDensity};
    }
    RETURN_IF_ERROR(ReadPRAXBlocks(context, header.blockFlags));
    if (isLong) return AdoptExtension(context, extension);
    // Without an offset in the header, the payload begins where the blocks end, so they must have
    // been read by now.
    return SetPayloadTransformRange(context.input, InputPosition(context.input));
}

Result ReadPRAXSideHeader(DecoderContext& context) {
    if (!context.header.sideHeader) return Result::UnsupportedStream;
    // It lies wherever a format block put it.
    PRAXSideHeader side{};
    std::memcpy(&side, static_cast<const void*>(context.header.sideHeader), sizeof side);
    // A larger record passes, and its extra bytes are ignored.
    if (side.size < sizeof side) return Result::UnsupportedStream;

    PRAXStreamPrefix prefix{};
    RETURN_IF_ERROR(ReadPrefix(context.input, side, prefix));
    RETURN_IF_ERROR(AdoptSamplingAndQuality(context, prefix.sampling, prefix.quality));
    StreamFlags& flags = context.flags;
    flags.Set(StreamFlag::Motion);
    flags.Set(StreamFlag::SideHeaderVersion32, side.version == kPRAXSideHeaderVersion);
    flags.Set(StreamFlag::EvenFieldFirst, (prefix.fieldFlags & kPRAXFieldEvenFirst) != 0);
    flags.Set(StreamFlag::OddFieldFirst, (prefix.fieldFlags & kPRAXFieldOddFirst) != 0);
    context.conventions.fieldFlags = prefix.fieldFlags;
    context.conventions.firstImageSize = context.conventions.secondImageSize = prefix.length;
    RETURN_IF_ERROR(OpenSidePayload(context.input, prefix.length, side.version));

    if (std::min(side.width, side.frameRows) < 0 || std::max(side.width, side.frameRows) > kMaxImageSide) {
        return Result::InvalidSize;
    }
    FrameDescription& frame = context.frame;
    frame.width = side.width;
    frame.height = frame.frameRows = side.frameRows;
    // The frame's driver cuts a second field to the rows that the first has left.
    const bool holdsOddRows = flags.Has(StreamFlag::OddFieldFirst) && !context.header.isSecondField;
    // Of 481 rows, a field gets 241, or 240 if it holds the odd ones.
    if (frame.fieldMode) frame.height = (side.frameRows + (holdsOddRows ? 0 : 1)) / 2;
    return Result::Ok;
}

}  // namespace vexa
