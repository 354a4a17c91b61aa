/*
 * Builds the fixed fields of each application segment in a SegmentBody and passes it to
 * WriteSegment, with any caller's data behind it. WriteAPPnSegment picks the segment from the
 * marker, and the first error on the way ends the call. Thumbnails and Exif data come from the
 * caller's callback by way of RequestUserBlock, and an empty block leaves its segment out. AVI1
 * takes two steps: WriteAVI1Segment writes zeros for the sizes and notes where the payload starts,
 * and FinishAVI1Image fills them in once the image's length is known.
 */
#include "codec/encode/app_segments.h"

#include <algorithm>
#include <array>

#include "codec/app_formats.h"
#include "codec/arithmetic.h"
#include "codec/encode/encoder_context.h"
#include "codec/encode/segment_writer.h"

namespace vexa {
namespace {

using namespace std::string_view_literals;

// The sv literal counts the written-out zero at its end, so the zero goes into the stream as well.
constexpr std::string_view kVersionCommentText = "MORVANTIX v21.0\0"sv;
constexpr int kJFIFVersion = 0x0102;
constexpr int kNitfVersion = 0x0200;
constexpr int kAdobeVersion = 100;
constexpr int kAdobeBlendFlag = 0x8000;
constexpr size_t kAVI1Alignment = 8;

Result WriteJFIFSegment(OutputSink& sink, const Density& density) {
    SegmentBody body;
    body.Text(kJFIFName).Word(kJFIFVersion).Byte(static_cast<int>(density.units)).Word(density.x).Word(density.y);
    body.Byte(0).Byte(0);  // The size of a thumbnail.
    return WriteSegment(sink, Marker::APP0, body);
}

// Three bytes tell the kind of thumbnail: the start of a JPEG stream, or a width, a height and the bits a pixel.
void WriteJFXXHeader(SegmentBody& body, std::span<const uint8_t> thumbnail) {
    body.Text(kJFXXName);
    // A raw thumbnail is not taken for a JPEG stream here, since its third byte would have to
    // claim 255 bits a pixel. WriteJFXXSegment has made sure that three bytes exist.
    if (thumbnail[0] == kMarkerPrefix && Marker{thumbnail[1]} == Marker::SOI && thumbnail[2] == kMarkerPrefix) {
        body.Byte(kJFXXJpeg);
    } else {
        body.Byte(thumbnail[2] == 24 ? kJFXXRGB : kJFXXPalette).Bytes(thumbnail.first(2));
    }
}

Result WriteJFXXSegment(OutputSink& sink, std::span<const uint8_t> thumbnail) {
    if (thumbnail.empty()) return Result::Ok;
    if (thumbnail.size() < 3) return Result::InvalidArgument;
    SegmentBody body;
    WriteJFXXHeader(body, thumbnail);
    return WriteSegment(sink, Marker::APP0, body, thumbnail);
}

Result WriteStillImageAPP0(EncoderContext& context) {
    // The density must go through ComputeJFIFDensity first, because each value is written as a
    // 16-bit word. The callback is asked only after the JFIF segment is out, so if it fails, that
    // segment is already in the sink.
    RETURN_IF_ERROR(WriteJFIFSegment(context.sink, ComputeJFIFDensity(context.frame.density)));
    if (!context.headerRequest.jfxxThumbnail) return Result::Ok;
    HeapArray<uint8_t> thumbnail;
    RETURN_IF_ERROR(RequestUserBlock(context.headerRequest, Marker::APP0, thumbnail));
    return WriteJFXXSegment(context.sink, thumbnail.Span());
}

int Polarity(StreamFlags flags) {
    // The even field wins if both flags are set, so whoever codes the odd field as its own image
    // has to clear EvenFieldFirst.
    if (flags.Has(StreamFlag::EvenFieldFirst)) return kAVI1EvenField;
    return flags.Has(StreamFlag::OddFieldFirst) ? kAVI1OddField : kAVI1WholeFrame;
}

Result WriteAVI1Segment(OutputSink& sink, StreamFlags flags, HeaderPositions& positions) {
    constexpr std::array<uint8_t, kAVI1PayloadSize - kAVI1PaddedSizeOffset> kSizesToCome{};
    RETURN_IF_ERROR(
        WriteSegment(sink, Marker::APP0, SegmentBody().Text(kAVI1Name).Byte(Polarity(flags)).Byte(0), kSizesToCome));
    // The position now lies just behind the payload, so taking off the payload's size gives its
    // start. This holds only while the name, the polarity, the zero byte and the placeholder add
    // up to kAVI1PayloadSize.
    positions.avi1 = GetOutputPosition(sink) - int64_t{kAVI1PayloadSize};
    return Result::Ok;
}

Result WriteExifSegment(OutputSink& sink, const HeaderRequest& request) {
    HeapArray<uint8_t> exif;
    RETURN_IF_ERROR(RequestUserBlock(request, Marker::APP1, exif));
    return exif.Empty() ? Result::Ok : WriteSegment(sink, Marker::APP1, SegmentBody().Text("Exif\0\0"sv), exif.Span());
}

// The layout of MIL-STD-188-198A.
Result WriteNitfSegment(OutputSink& sink, const ColorGeometry& geometry) {
    const bool color = geometry.layout.componentCount > 1;
    const bool twelveBits = geometry.colorMode == ColorMode::Gray12;
    // A grey image gets 2 here too, but the colour space byte below is then written as 0.
    const int colorSpace = geometry.colorType == ColorType::ThreeComponents ? 1 : 2;  // RGB or YCbCr.
    SegmentBody body;
    body.Text("NITF\0"sv).Word(kNitfVersion);
    body.Byte(color ? 'P' : 'B');           // Interleaved by pixel or by block.
    body.Word(1).Word(1);                   // Image blocks across and down.
    body.Byte(color ? 1 : 0).Byte(8);       // Colour and bits before coding.
    body.Byte(0).Byte(twelveBits ? 4 : 1);  // Image class and JPEG process.
    body.Byte(0);                           // No predefined quantisation table.
    body.Byte(color ? colorSpace : 0).Byte(twelveBits ? 12 : 8);
    body.Byte(1).Byte(1).Word(0);  // Horizontal and vertical filtering, and flags.
    return WriteSegment(sink, Marker::APP6, body);
}

Result WriteAdobeSegment(OutputSink& sink, OptionFlags options, int componentCount) {
    // Used only with the Ycck option: four components give kAdobeYcck, fewer give kAdobeYCC.
    // Without the option the segment says that there is no transform.
    const uint8_t transformed = componentCount == kMaxComponents ? kAdobeYcck : kAdobeYCC;
    SegmentBody body;
    body.Text("Adobe").Word(kAdobeVersion).Word(kAdobeBlendFlag).Word(0);
    body.Byte(options.Has(OptionFlag::Ycck) ? transformed : kAdobeNoTransform);
    return WriteSegment(sink, Marker::APP14, body);
}

Result WriteComment(OutputSink& sink, std::string_view text) {
    return text.empty() ? Result::Ok : WriteSegment(sink, Marker::COM, {}, BytesOf(text.substr(0, kMaxSegmentPayload)));
}

int PerInchToPerCentimeter(int density) {
    // Multiplied in 64 bits, as an int would overflow from about 21.5 million dots an inch. For
    // example, 70000 an inch becomes 27559 a centimetre.
    return static_cast<int>(DivideRounding(int64_t{density} * 100, kCentimetersPerHundredInches));
}

void StoreBigEndian32(std::span<uint8_t> bytes, size_t value) {
    // The highest byte goes first: 0x12345 is stored as 00 01 23 45. Bits above the 32nd are
    // dropped.
    for (size_t index = 0; index < 4; ++index) bytes[index] = static_cast<uint8_t>(value >> (24 - 8 * index));
}

}  // namespace

Result RequestUserBlock(const HeaderRequest& request, Marker marker, HeapArray<uint8_t>& block) {
    return request.markerCallback ? request.markerCallback(marker, block) : Result::Ok;
}

Result WriteAPPnSegment(EncoderContext& context, Marker marker) {
    OutputSink& sink = context.sink;
    switch (marker) {
        case Marker::APP0:
            // A motion stream gets AVI1 in place of JFIF and JFXX, never both.
            if (!context.flags.Has(StreamFlag::Motion)) return WriteStillImageAPP0(context);
            return WriteAVI1Segment(sink, context.flags, context.headerPositions);
        case Marker::APP1: return WriteExifSegment(sink, context.headerRequest);
        case Marker::APP6: return WriteNitfSegment(sink, context.geometry);
        case Marker::APP14: return WriteAdobeSegment(sink, context.options, context.geometry.layout.componentCount);
        case Marker::COM: return WriteComment(sink, context.headerRequest.comment);
        default: return Result::InvalidArgument;
    }
}

Result WriteVersionComment(OutputSink& sink) {
    return WriteComment(sink, kVersionCommentText);
}

Density ComputeJFIFDensity(Density density) {
    // Both axes share one unit, so they change together even if only one is too large: 100000 by
    // 72 an inch becomes 39370 by 28 a centimetre. What is still too large is cut, as 200000 an
    // inch gives 78740 and then 65535, and a negative value becomes 0.
    if (density.units == DensityUnits::PerInch && std::max(density.x, density.y) > UINT16_MAX) {
        density = {DensityUnits::PerCentimeter, PerInchToPerCentimeter(density.x), PerInchToPerCentimeter(density.y)};
    }
    return {density.units, std::clamp<int>(density.x, 0, UINT16_MAX), std::clamp<int>(density.y, 0, UINT16_MAX)};
}

Result FinishAVI1Image(std::span<uint8_t> buffer, size_t payloadPosition, size_t& size) {
    // An image of 1001 bytes is padded to 1008 with seven fill bytes. The check comes before any
    // write, so a buffer that is too short leaves both the image and `size` as they were.
    const size_t paddedSize = RoundUp(size, kAVI1Alignment);
    if (paddedSize > buffer.size()) return Result::BytesMissing;
    std::fill_n(buffer.data() + size, paddedSize - size, static_cast<uint8_t>(Marker::Fill));
    StoreBigEndian32(buffer.subspan(payloadPosition + kAVI1SizeOffset), size);
    StoreBigEndian32(buffer.subspan(payloadPosition + kAVI1PaddedSizeOffset), paddedSize);
    size = paddedSize;
    return Result::Ok;
}

}  // namespace vexa
