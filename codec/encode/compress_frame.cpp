/*
 * Codes a bitmap into the caller's buffer as one image or as two field images back to back.
 * CompressFrame describes the bitmap, Compress checks the request and fills an EncoderContext, and
 * CompressFields runs CompressImage once or twice with it. The output span shrinks past each
 * finished image, and what is left at the end gives the size. BuildPRAXSideHeader makes the same
 * choice of coding but only describes it in a header.
 */
#include "codec/encode/compress_frame.h"

#include <cstdlib>
#include <optional>
#include <span>

#include "codec/arithmetic.h"
#include "codec/encode/compressor.h"
#include "codec/encode/format_mapping.h"
#include "codec/encode/input_frame.h"

namespace vexa {
namespace {

struct FrameRequest {
    int format = 0;
    int quality = 0;
    uint32_t flags = 0;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

// EvenRowsOnly and TwoImages code images of half the height, one field in each. BothInOneImage
// keeps the full height and holds the rows of both fields.
enum class FieldLayout { WholeFrame, EvenRowsOnly, BothInOneImage, TwoImages };

Result CheckRequest(const FrameRequest& request, const InputFrame& input) {
    const bool lossless = request.quality == kQualityLossless;
    // A depth of 16 is taken only at the lossless quality, and the Exif formats take only depths 8
    // and 24. Both are refused before a context is allocated.
    if (input.depth == 16 && !lossless) return Result::QualityOutOfRange;
    const bool exif = request.format == kFormatExif420 || request.format == kFormatExif422;
    if (exif && input.depth != 8 && input.depth != 24) return Result::DepthMismatch;
    return Result::Ok;
}

Result CheckFormat(const FrameRequest& request, const InputFrame& input, const EncoderFormat& format) {
    const bool takesRGBAsItIs = request.quality == kQualityLossless || format.flags.Has(StreamFlag::Untransformed);
    // These two ways of coding store RGB without a colour transform, so packed YUV input is
    // refused for them.
    if (IsPackedYUV(input.colorMode) && takesRGBAsItIs) return Result::DepthMismatch;
    // Statistics are gathered instead of an image, and this call has nowhere to deliver them.
    const bool heedsStatistics = format.container == Container::Jpeg && !format.flags.Has(StreamFlag::Exif);
    return heedsStatistics && request.Has(kCompressStatistics) ? Result::UnsupportedStream : Result::Ok;
}

void DescribePixels(const InputFrame& input, EncoderContext& context) {
    // BGR32 pixels count as four channels only if the image has four components; otherwise the
    // input's own colour mode stays. The pixel format is looked up from the mode set here, so it
    // has to come last.
    const bool fourChannels = context.frame.componentCount == kMaxComponents && input.colorMode == ColorMode::BGR32;
    context.colorOptions.fourChannelPixels = fourChannels;
    context.options.Set(OptionFlag::Ycck, fourChannels);
    context.geometry.colorMode = fourChannels ? ColorMode::FourChannels : input.colorMode;
    context.geometry.pixelFormat = GetPixelFormat(context.geometry.colorMode).channels;
}

void DescribeStream(const FrameRequest& request, const EncoderFormat& format, EncoderContext& context) {
    context.container = format.container;
    // Replaces the whole set, so the single flags below must be set after it.
    context.flags = format.flags;
    // Four components have no lossless form, and will be refused for their quality.
    context.flags.Set(StreamFlag::Lossless,
                      request.quality == kQualityLossless && context.frame.componentCount < kMaxComponents);
    context.flags.Set(StreamFlag::Motion, request.Has(kCompressMotion));
    context.flags.Set(StreamFlag::NoDHT, request.Has(kCompressNoDHT));
    context.flags.Set(StreamFlag::NoApp0, request.Has(kCompressNoApp0));
    context.headerRequest.fieldBit = request.Has(kCompressFieldBit);
    context.bandRequest.byteBudget = kNoLimit;
}

// Only an AVI1 segment and a PRAX prefix have a place for it.
bool StreamTellsFieldOrder(const CJPEGContext& context) {
    if (!context.flags.Has(StreamFlag::Motion)) return false;
    // A PRAX stream counts whatever its APP0 flags are. Any other container needs the AVI1
    // segment, which either of the two flags rules out.
    return context.container == Container::PRAX ||
           !context.flags.HasAny({StreamFlag::NoApp0, StreamFlag::Untransformed});
}

// Fields that a decoder would not recognise are coded as the frame that they make up.
FieldLayout ChooseFieldLayout(const FrameRequest& request, bool halfHeight, int frameRows, bool orderIsTold) {
    // The order of the tests matters: half height wins over a request for two fields, and a frame
    // of one row has no second field. The PRAX formats never give two images. For the others, a
    // frame of more than kMaxRowsWithoutFields rows is split even if the stream cannot tell the
    // field order.
    if (halfHeight) return FieldLayout::EvenRowsOnly;
    if (!request.Has(kCompressTwoFields) || frameRows == 1) return FieldLayout::WholeFrame;
    if (request.format == kFormatPRAX || request.format == kFormatPRAXAlternate) {
        return orderIsTold ? FieldLayout::BothInOneImage : FieldLayout::WholeFrame;
    }
    return orderIsTold || frameRows > kMaxRowsWithoutFields ? FieldLayout::TwoImages : FieldLayout::WholeFrame;
}

void DescribeImage(const InputFrame& input, int quality, FieldLayout layout, FrameDescription& frame) {
    frame.width = input.width;
    frame.frameRows = input.rows;
    frame.fieldMode = layout == FieldLayout::EvenRowsOnly || layout == FieldLayout::TwoImages;
    // Rounds up so that the last even row is kept: 481 rows give a field of 241. In TwoImages both
    // fields are coded with this height.
    frame.height = frame.fieldMode ? DivideRoundingUp(input.rows, 2) : input.rows;
    frame.quality = quality;
    frame.density = input.density;
}

// Codes an image at the start of `out`, and leaves `out` as what remains behind it.
Result CompressImage(EncoderContext& context, const InputFrame& input, RowFlags rowFlags, std::span<uint8_t>& out) {
    HeapArray<const uint8_t*> rows;
    RETURN_IF_ERROR(BuildInputRowPointers(input, rowFlags, context.frame.height, rows));
    // Each image gets a sink of its own, so its positions count from its own first byte.
    // FinishAVI1Image relies on that, as it is given `out` from the same byte.
    MemorySink memory{out};
    AttachMemorySink(context.sink, memory);
    RETURN_IF_ERROR(BeginCompress(context));
    // No row is long enough to be divided, so every window is as wide as the image.
    for (BandRect window = CurrentWindow(context); !window.Empty();) {
        RETURN_IF_ERROR(CompressRows(context, rows.Span().subspan(window.y0), window));
    }
    size_t size = memory.bytesWritten;
    if (const auto avi1 = context.headerPositions.avi1) {
        // `size` comes back with the padding included, so a second image starts behind the fill
        // bytes.
        RETURN_IF_ERROR(FinishAVI1Image(out, static_cast<size_t>(*avi1), size));
    }
    out = out.subspan(size);
    return Result::Ok;
}

Result CompressFields(EncoderContext& context, const InputFrame& input, FieldLayout layout, std::span<uint8_t>& out) {
    if (layout == FieldLayout::WholeFrame) return CompressImage(context, input, {}, out);
    if (layout == FieldLayout::EvenRowsOnly) return CompressImage(context, input, {RowFlag::OneField}, out);
    // Both flags together stand for two fields in one image. For two images the flags are swapped
    // in between, because Polarity would call the second one even as long as EvenFieldFirst stayed
    // set.
    context.flags.Set(StreamFlag::EvenFieldFirst);
    if (layout == FieldLayout::BothInOneImage) {
        context.flags.Set(StreamFlag::OddFieldFirst);
        return CompressImage(context, input, {RowFlag::BothFields}, out);
    }
    RETURN_IF_ERROR(CompressImage(context, input, {RowFlag::OneField}, out));
    context.flags.Clear(StreamFlag::EvenFieldFirst);
    context.flags.Set(StreamFlag::OddFieldFirst);
    return CompressImage(context, input, {RowFlag::OneField, RowFlag::OddField}, out);
}

Result Compress(const FrameRequest& request, const InputFrame& input, const Processor& processor,
                std::span<uint8_t>& out) {
    RETURN_IF_ERROR(CheckRequest(request, input));
    CodingChoice choice;
    RETURN_IF_ERROR(SelectCompressionColorType(request.format, input.depth, request.quality, input.rows, choice));
    const EncoderFormat& format = *FindEncoderFormat(request.format);
    RETURN_IF_ERROR(CheckFormat(request, input, format));

    const auto context = TryMake<EncoderContext>();
    if (!context) return Result::NoMemory;
    context->processor = processor;
    // The order counts from here on: the two Describe calls below read the component count, the
    // field layout depends on the flags that DescribeStream sets, and DescribeImage needs the
    // layout for the height.
    InitCodecContext(*context, choice.colorType);
    DescribePixels(input, *context);
    DescribeStream(request, format, *context);
    const FieldLayout layout =
        ChooseFieldLayout(request, choice.halfHeight, input.rows, StreamTellsFieldOrder(*context));
    DescribeImage(input, choice.quality, layout, context->frame);
    return CompressFields(*context, input, layout, out);
}

Result FillSideHeader(PRAXSideHeader* out, int width, int height, int depth, int quality, int format, int extra) {
    if (!out || format > UINT8_MAX || extra < 0 || extra > UINT8_MAX) return Result::InvalidArgument;
    // Widened before std::abs, since the lowest int has no positive counterpart. The sign of the
    // height is dropped, so -480 and 480 give the same header.
    const int64_t frameRows = std::abs(int64_t{height});
    CodingChoice choice;
    RETURN_IF_ERROR(SelectCompressionColorType(format, depth, quality, frameRows, choice));
    if (!IsCodableSize(width, frameRows)) return Result::InvalidSize;
    const std::optional<uint8_t> sampling = SamplingByteOf(choice.colorType, choice.halfHeight);
    // Depth 12 is refused even if the colour type has a sampling byte. `out` is written only after
    // all the checks, so a failure leaves it alone.
    if (!sampling || depth == 12) return Result::UnknownFormat;
    *out = {
        .size = sizeof(PRAXSideHeader),
        .width = width,
        .frameRows = static_cast<int32_t>(frameRows),
        .reserved = 0,
        .quality = static_cast<uint16_t>(choice.quality),
        .sampling = *sampling,
        .version = kPRAXSideHeaderVersion,
        .format = static_cast<uint8_t>(format),
        .extra = static_cast<uint8_t>(extra),
    };
    return Result::Ok;
}

}  // namespace

int CompressFrame(const uint8_t* rows, const BitmapInfoHeader* header, uint8_t* out, uint32_t* size, int quality,
                  uint32_t flags, int format, const uint8_t* rows2, int rows2Count, const Processor& processor) {
    if (!rows || !header || !out || !size) return ResultCode(Result::InvalidArgument);
    InputFrame input;
    input.pixels = rows;
    input.topRows = rows2;
    input.topRowCount = rows2Count;
    // Starts as the whole buffer and ends as the part behind the last image: of 10000 bytes with
    // 3000 left, `*size` becomes 7000. After a failure `*size` still holds the capacity, though
    // the buffer may have been written to.
    std::span<uint8_t> unused(out, *size);
    Result result = DescribeBitmap(*header, input);
    if (result == Result::Ok) result = Compress({format, quality, flags}, input, processor, unused);
    if (result == Result::Ok) *size -= static_cast<uint32_t>(unused.size());
    return ResultCode(result);
}

int CompressFrame(const uint8_t* rows, const BitmapInfoHeader* header, uint8_t* out, uint32_t* size, int quality,
                  uint32_t flags, int format, const uint8_t* rows2, int rows2Count) {
    // The processor is looked up on each call; a caller with many frames can detect it once and
    // use the other overload.
    return CompressFrame(rows, header, out, size, quality, flags, format, rows2, rows2Count, DetectProcessor());
}

int BuildPRAXSideHeader(PRAXSideHeader* out, int width, int height, int depth, int quality, int format, int extra) {
    // Returns the number of the Result itself, whereas CompressFrame passes its results through
    // ResultCode.
    return static_cast<int>(FillSideHeader(out, width, height, depth, quality, format, extra));
}

}  // namespace vexa
