/*
 * Decodes one image from memory into the caller's bitmap, or two that each fill alternate rows.
 * OpenMemorySource has to run first, because it sets the container and the flags that FrameDecoder
 * copies when it is built. Decode then plans the image, checks it against the bitmap, settles
 * which rows it fills and decodes bands until an empty one comes back. A second image takes the
 * same path with the odd-row flag turned over, while a field on its own has its missing rows made
 * from their neighbours.
 */
#include "codec/decode/frame_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "codec/arithmetic.h"
#include "codec/decode/decoder_context.h"
#include "codec/decode/kernels/average_lines.h"
#include "codec/decode/marker_search.h"
#include "codec/result.h"
#include "codec/row_pointers.h"

namespace vexa {
namespace {

bool HasSideHeader(int format) {
    return format == kFormatPRAXSide || format == kFormatPRAXSideAlternate;
}

bool HasHeaderInStream(int format) {
    return format == kFormatPRAX || format == kFormatPRAXAlternate || format == kFormatPRAXPayload;
}

// Two bytes of either magic are enough here. Without a match `format` stays kFormatDetect, for
// which OpenMemorySource takes the container to be plain JPEG.
Result DetectFormat(ByteView input, int& format) {
    if (input.StartsWith("II") || input.StartsWith("MM")) return Result::UnsupportedStream;  // TIFF.
    if (input.StartsWith(kPRAXShortMagic.substr(0, 2)) || input.StartsWith(kPRAXLongMagic.substr(0, 2))) {
        format = kFormatPRAX;
    }
    return Result::Ok;
}

// A depth that no format has is refused later, once the stream has shown which one it needs.
int64_t StrideOf(const OutputFrame& output) {
    // The clamp keeps a negative or huge depth from giving a negative or overflowing stride, which
    // CheckOutputFrame could not judge.
    return BitmapStride(output.width, std::clamp(output.bitsPerPixel, 0, BitsPerPixel(OutputFormat::BGR32)));
}

// The same limit in every build, so that no offset into the frame overflows 32 bits.
Result CheckOutputFrame(const OutputFrame& output) {
    // INT_MIN has no positive counterpart, so std::abs below and in FrameDecoder's constructor
    // would be undefined for it.
    if (output.width < 0 || output.height == INT_MIN) return Result::InvalidSize;
    // Dividing avoids a product that could overflow, and the max avoids a division by a height of
    // zero. A stride of 3000 passes with 715827 rows, where the quotient is 3000, and fails with
    // 715828, where it is 2999.
    return StrideOf(output) <= INT32_MAX / std::max(std::abs(output.height), 1) ? Result::Ok : Result::InvalidSize;
}

// Each missing row lies `toNextRow` bytes from a decoded one and is averaged from that and the
// next decoded one. The last has no second neighbour and becomes a copy. The distance is negative
// for bottom-up bitmaps, so its magnitude serves as the row size.
void InterpolateMissingLines(std::span<uint8_t* const> lines, ptrdiff_t toNextRow, SimdLevel level) {
    const auto average = level == SimdLevel::Plain ? AverageLines : AverageLinesMMX;
    const auto size = static_cast<size_t>(std::abs(toNextRow));
    for (size_t line = 0; line + 1 < lines.size(); ++line) {
        average(lines[line] + toNextRow, lines[line], lines[line + 1], size);
    }
    if (!lines.empty()) std::memcpy(lines.back() + toNextRow, lines.back(), size);
}

// Serves one call of Decode. It keeps references to the context and the output, which must outlive
// it, and leaves the last EndDecode to DecodeFrame.
class FrameDecoder {
public:
    FrameDecoder(DecoderContext& context, const OutputFrame& output)
        : context_(context),
          output_(output),
          frameRows_(std::abs(output.height)),
          stride_(static_cast<ptrdiff_t>(StrideOf(output))),
          input_(context.input.memory.bytes),
          requestedFlags_(context.flags) {
        rowFlags_.Set(RowFlag::BottomUp, output.height < 0);
    }

    Result Decode() {
        RETURN_IF_ERROR(PlanImageThatFits());
        RETURN_IF_ERROR(AnalyzeFields());
        RETURN_IF_ERROR(DecodeImage());
        if (hasSecondImage_) return DecodeSecondImage();
        if (rowFlags_.Has(RowFlag::OneField)) {
            // Of 5 rows, 1 and 3 are missing when 0, 2 and 4 are decoded, so two lines are passed:
            // row 1 averages rows 0 and 2, and row 3 copies row 2.
            const auto lines = static_cast<size_t>(std::min(frameRows_ / 2, context_.frame.height));
            InterpolateMissingLines(rows_.Span().first(lines), output_.height < 0 ? -stride_ : stride_,
                                    context_.processor.simdLevel);
        }
        return Result::Ok;
    }

private:
    bool IsPRAXWithHeader() const {
        return context_.container == Container::PRAX &&
               !requestedFlags_.HasAny({StreamFlag::Motion, StreamFlag::PayloadOnly});
    }

    Result PlanImageThatFits() {
        RETURN_IF_ERROR(PlanImage(context_));
        if (output_.width < context_.frame.width || context_.frame.frameRows > frameRows_) return Result::InvalidSize;
        return output_.bitsPerPixel == context_.bands.image.bitsPerPixel ? Result::Ok : Result::DepthMismatch;
    }

    // Settles which rows the first image fills, and whether a second follows.
    Result AnalyzeFields() {
        const StreamFlags flags = context_.flags;
        // The even field gets the extra row of an odd height: 481 rows give 241.
        const int evenRows = frameRows_ - frameRows_ / 2;
        const bool looksLikeField =
            frameRows_ > kMaxRowsWithoutFields && context_.frame.height <= RoundUp(evenRows, kBlockSide);
        // Both order flags together mean that the fields share one image, whereas one of them
        // alone announces a second image.
        if (flags.HasAll(kFieldOrderFlags)) {
            rowFlags_.Set(RowFlag::BothFields);
            return Result::Ok;
        }
        hasSecondImage_ = flags.HasAny(kFieldOrderFlags);
        if (!hasSecondImage_ && !looksLikeField && !context_.frame.fieldMode) return Result::Ok;

        context_.frame.fieldMode = true;
        rowFlags_.Set(RowFlag::OneField);
        rowFlags_.Set(RowFlag::OddField, flags.Has(StreamFlag::OddFieldFirst));
        // The first image's size is also the second's offset. It is capped at the input's end
        // because subspan allows no offset beyond that, and zero makes the last step below search
        // for the image's end instead.
        secondImageOffset_ = std::min<int64_t>(context_.conventions.firstImageSize, std::ssize(input_));
        if (!hasSecondImage_) RETURN_IF_ERROR(GuessWhetherSecondImageFollows(looksLikeField));
        return hasSecondImage_ && secondImageOffset_ == 0 ? FindImageEnd(context_.input, secondImageOffset_)
                                                          : Result::Ok;
    }

    // The stream has not said. A version 32 prefix would have.
    Result GuessWhetherSecondImageFollows(bool looksLikeField) {
        // A stream with its own PRAX header shows a second image by another magic behind the
        // first. Elsewhere a field-like height and remaining bytes have to do, and an offset still
        // at zero passes that test as well.
        if (IsPRAXWithHeader()) {
            RETURN_IF_ERROR(FindImageEnd(context_.input, secondImageOffset_));
            hasSecondImage_ = IsPRAXHeaderAt(secondImageOffset_);
        } else {
            hasSecondImage_ = looksLikeField && secondImageOffset_ < std::ssize(input_) &&
                              !context_.flags.Has(StreamFlag::SideHeaderVersion32);
        }
        // Without a second image this clears the flag, as InterpolateMissingLines writes the row
        // after each decoded one and so needs decoding to begin on the even rows.
        rowFlags_.Set(RowFlag::OddField, hasSecondImage_ && context_.options.Has(OptionFlag::AvidComment));
        return Result::Ok;
    }

    // The first image's payload range covers these bytes too, so they are looked at as they are stored.
    bool IsPRAXHeaderAt(int64_t offset) const {
        if (std::ssize(input_) - offset < std::ssize(kPRAXShortMagic)) return false;
        const ByteView magic(input_.subspan(static_cast<size_t>(offset), kPRAXShortMagic.size()));
        return magic.StartsWith(kPRAXShortMagic) || magic.StartsWith(kPRAXLongMagic);
    }

    Result DecodeImage() {
        // Where both fields are in one image, it is that image's height that says where the odd rows begin.
        const int rows = rowFlags_.Has(RowFlag::BothFields) ? context_.frame.frameRows : frameRows_;
        // Bottom-up rows start in memory with the lowest one. If the image has 470 rows and the
        // bitmap 480, skipping 10 strides puts the image at the top of the picture and leaves the
        // spare rows at the bottom.
        uint8_t* const base = output_.pixels + (output_.height < 0 ? (frameRows_ - rows) * stride_ : 0);
        RETURN_IF_ERROR(BuildRowPointers(base, rows, stride_, rowFlags_, rows_));
        LimitImageHeight(context_, static_cast<int>(rows_.Size()));
        RETURN_IF_ERROR(StartImage(context_));
        BandRect finished;
        do {
            RETURN_IF_ERROR(DecodeRows(context_, rows_.Span(), finished));
        } while (!finished.Empty());
        return Result::Ok;
    }

    // It is read like the first, except that a JPEG field may always leave out its DHT.
    Result DecodeSecondImage() {
        EndDecode(context_);
        SetMemorySource(context_.input, input_.subspan(static_cast<size_t>(secondImageOffset_)));
        rowFlags_.Set(RowFlag::OddField, !rowFlags_.Has(RowFlag::OddField));
        // Flags that the first header set, such as Progressive or Lossless, must not govern the
        // second image.
        context_.flags = requestedFlags_;
        // Motion is what lets SupplyMissingTables load the default DHT.
        if (context_.container == Container::Jpeg) context_.flags.Set(StreamFlag::Motion);
        context_.header.isSecondField = true;
        context_.frame.restartInterval = 0;  // A new image starts without restarts (T.81 B.2.4.4).
        // SetFrameSize compares the next header's height with this value, and may have replaced it
        // while reading the first.
        context_.frame.frameRows = frameRows_;
        context_.frame.height = CountImageRows(frameRows_, rowFlags_);
        RETURN_IF_ERROR(PlanImageThatFits());
        return DecodeImage();
    }

    DecoderContext& context_;
    const OutputFrame& output_;
    const int frameRows_;
    const ptrdiff_t stride_;
    const std::span<const uint8_t> input_;
    const StreamFlags requestedFlags_;
    RowFlags rowFlags_;
    HeapArray<uint8_t*> rows_;
    bool hasSecondImage_ = false;
    int64_t secondImageOffset_ = 0;
};

}  // namespace

Result OpenMemorySource(DecoderContext& context, std::span<const uint8_t> input, int format, int frameRows,
                        const PRAXSideHeader* sideHeader) {
    // Both checks come before the context is touched, so a refused format leaves it as it was.
    if (format == kFormatDetect) RETURN_IF_ERROR(DetectFormat(ByteView(input), format));
    if (HasSideHeader(format) && !sideHeader) return Result::UnsupportedStream;
    InitCodecContext(context, ColorType::Gray);
    SetMemorySource(context.input, input);
    context.container = HasSideHeader(format) || HasHeaderInStream(format) ? Container::PRAX : Container::Jpeg;
    context.flags.Set(StreamFlag::Motion, HasSideHeader(format) || format == kFormatMotionJpeg);
    context.header.sideHeader = sideHeader;
    context.frame.density.units = DensityUnits::Unknown;
    context.frame.frameRows = frameRows;
    context.bandRequest.byteBudget = kNoLimit;
    return Result::Ok;
}

Result DecodeFrame(DecoderContext& context, const OutputFrame& output) {
    RETURN_IF_ERROR(CheckOutputFrame(output));
    if (!output.pixels) return Result::InvalidArgument;
    context.frame.frameRows = std::abs(output.height);
    context.flags.Set(StreamFlag::Output16Bit, output.bitsPerPixel == 16);
    context.options.Set(OptionFlag::AllowWorkers);
    // A depth that matches neither format leaves the request unchanged, and PlanImageThatFits
    // compares the depths once the image is planned.
    for (const OutputFormat format : {OutputFormat::BGR24, OutputFormat::BGR32}) {
        if (output.bitsPerPixel == BitsPerPixel(format)) context.colorOptions.requestedFormat = format;
    }
    const Result result = FrameDecoder(context, output).Decode();
    // Runs after a failure too, since Decode returns from wherever the failure occurred.
    EndDecode(context);
    return result == Result::RestartLost && context.options.Has(OptionFlag::AcceptResync) ? Result::Ok : result;
}

Result DecompressFrame(const Processor& processor, std::span<const uint8_t> input, int format,
                       const PRAXSideHeader* sideHeader, const OutputFrame& output) {
    const auto context = TryMake<DecoderContext>();
    if (!context) return Result::NoMemory;
    context->processor = processor;
    RETURN_IF_ERROR(OpenMemorySource(*context, input, format, 0, sideHeader));
    return DecodeFrame(*context, output);
}

int DecompressFrame(uint8_t* input, uint32_t inputSize, uint8_t* output, int format, int width, int height,
                    int bitsPerPixel, const PRAXSideHeader* sideHeader) {
    if (!input && inputSize != 0) return ResultCode(Result::InvalidArgument);
    return ResultCode(DecompressFrame(DetectProcessor(), {input, inputSize}, format, sideHeader,
                                      {output, width, height, bitsPerPixel}));
}

}  // namespace vexa
