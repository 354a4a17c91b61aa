/*
 * Codes the pixels of a lossless row as Huffman categories of differences with their extra bits,
 * or only counts the categories while statistics are gathered. The colour type selects a sample
 * format, and CompressLosslessRow cuts the row into pieces that are differenced, coded and
 * finished in turn. The predictors carry the left neighbour from piece to piece, and the lossless
 * state carries the first column from row to row. Pieces must therefore go from left to right and
 * rows from top to bottom.
 */
#include "codec/encode/lossless_coder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "codec/encode/encoder_context.h"
#include "codec/packed12.h"

namespace vexa {
namespace {

// What the first sample is predicted from (T.81 H.1.2.1).
constexpr int StartValue(int precision) {
    return 1 << (precision - 1);
}

// Each format gives the samples of a pixel, less the start value.
struct Gray8Samples {
    static std::array<int, 1> UnpackLosslessSamples(const uint8_t* row, ptrdiff_t x) {
        return {row[x] - StartValue(8)};
    }
};

struct Gray12Samples {
    static std::array<int, 1> UnpackLosslessSamples(const uint8_t* row, ptrdiff_t x) {
        return {ReadPacked12(row, x) - StartValue(12)};
    }
};

struct Gray16Samples {
    static std::array<int, 1> UnpackLosslessSamples(const uint8_t* row, ptrdiff_t x) {
        return {(row[2 * x] | row[2 * x + 1] << 8) - StartValue(16)};
    }
};

template <int pixelBytes>
struct RGBSamples {
    // The pixel's bytes are blue, green, red, while the components are coded as red, green, blue.
    // With four bytes to a pixel the last is ignored.
    static std::array<int, 3> UnpackLosslessSamples(const uint8_t* row, ptrdiff_t x) {
        const uint8_t* pixel = row + pixelBytes * x;
        return {pixel[2] - StartValue(8), pixel[1] - StartValue(8), pixel[0] - StartValue(8)};
    }
};

// A row is coded in pieces, so that its differences and code words fit on the stack.
constexpr int kPiecePixels = 128;
// Three is the largest number of components that a format here unpacks.
constexpr size_t kPieceSamples = size_t{kPiecePixels} * 3;

// Differences are taken modulo 2^16 (T.81 H.1.2.1).
template <typename Format>
size_t DifferenceLosslessRow(const uint8_t* row, int first, int count, DCPredictors& predictors, int16_t* differences) {
    size_t size = 0;
    for (int x = first; x < first + count; ++x) {
        const auto samples = Format::UnpackLosslessSamples(row, x);
        for (size_t component = 0; component < samples.size(); ++component) {
            const int sample = samples[component];
            // The exchange leaves this sample as the left neighbour of the next pixel. The cast
            // wraps: in 16-bit grey, 32767 after -32768 differs by 65535, which is stored as -1.
            differences[size++] = static_cast<int16_t>(sample - std::exchange(predictors[component], sample));
        }
    }
    return size;
}

// Appends one or two code words.
Result EncodeLosslessSample(int difference, const HuffCodeTable& codes, CodeWord*& words) {
    const int category = CategoryOf(difference);
    const auto [length, code] = codes[category];
    // A length of zero means that the table has no code for this category.
    if (length == 0) return Result::InvalidCode;
    // The remainder is the category itself below kCategoryWithoutBits and zero at it. A difference
    // of 5 has category 3 and extra bits 101, and -5 has the same category and extra bits 010.
    const int extraCount = category % kCategoryWithoutBits;
    const uint32_t extra = ExtraBitsOf(difference) & ((1U << extraCount) - 1);
    if (length + extraCount <= kMaxCodeLength) [[likely]] {
        *words++ = {code << extraCount | extra, length + extraCount};
    } else {
        *words++ = {code, length};
        *words++ = {extra, extraCount};
    }
    return Result::Ok;
}

// The differences of the components alternate.
Result EncodeLosslessDiffRow(EncoderContext& context, std::span<const int16_t> differences, bool counting) {
    if (counting) {
        // The components share one set of counts, and no code table is needed in this pass.
        for (const int difference : differences) CountSymbol(context.statistics.DC(0), CategoryOf(difference));
        return Result::Ok;
    }
    const int componentCount = context.geometry.layout.componentCount;
    // Sized for the worst case, in which every sample needs a second word for its extra bits.
    std::array<CodeWord, 2 * kPieceSamples> words;
    CodeWord* end = words.data();
    // Starting at component 0 is right because a piece holds whole pixels.
    for (int component = 0; const int difference : differences) {
        RETURN_IF_ERROR(EncodeLosslessSample(difference, *context.ownedTables.dc[component], end));
        if (++component == componentCount) component = 0;
    }
    return PutCodeWords(context.entropy.writer, {words.data(), end});
}

// At the start of an interval the predictors stay as they are, so the first sample is not
// predicted from above. The old column must be taken before the new one replaces it, or the row's
// first differences would all be zero.
template <size_t components>
void PredictFromAbove(const std::array<int, components>& samples, LosslessState& state, DCPredictors& predictors) {
    if (!state.startsInterval) predictors = state.firstColumn;
    std::copy(samples.begin(), samples.end(), state.firstColumn.begin());
}

// Every pixel is an MCU, and a piece never passes the end of a restart interval.
Result FinishPiece(EncoderContext& context, int pixels, bool counting) {
    EntropyCoder& entropy = context.entropy;
    // The last pixel is left for FinishScanMcu to account for: a countdown of 100 and a piece of
    // 100 pixels leave 1. Whether the interval ends must be asked before that call, while the
    // countdown still describes this pixel.
    if (entropy.restart.interval != 0) entropy.restart.countdown -= pixels - 1;
    context.lossless.startsInterval = entropy.IntervalEndsWithThisMcu();
    return FinishScanMcu(entropy, counting);
}

template <typename Format>
Result CompressLosslessRow(EncoderContext& context, const uint8_t* row, int count) {
    EntropyCoder& entropy = context.entropy;
    const bool counting = context.options.Has(OptionFlag::GatherStatistics);
    if (context.lossless.startsRow) {
        PredictFromAbove(Format::UnpackLosslessSamples(row, 0), context.lossless, entropy.predictors);
    }
    std::array<int16_t, kPieceSamples> differences;
    for (int x = 0; x < count;) {
        // Without restarts, `count` stands in as a limit that never binds. With an interval of 200
        // that begins at this row, 300 pixels are coded in pieces of 128, 72 and 100.
        const int untilRestart = entropy.restart.interval != 0 ? entropy.restart.countdown : count;
        const int pixels = std::min({kPiecePixels, count - x, untilRestart});
        const size_t size = DifferenceLosslessRow<Format>(row, x, pixels, entropy.predictors, differences.data());
        RETURN_IF_ERROR(EncodeLosslessDiffRow(context, std::span(differences).first(size), counting));
        RETURN_IF_ERROR(FinishPiece(context, pixels, counting));
        x += pixels;
    }
    return Result::Ok;
}

constexpr auto CompressLosslessGray8Row = CompressLosslessRow<Gray8Samples>;
constexpr auto CompressLosslessGray12Row = CompressLosslessRow<Gray12Samples>;
constexpr auto CompressLosslessGray16Row = CompressLosslessRow<Gray16Samples>;

Result CompressLosslessRGB24Row(EncoderContext& context, const uint8_t* row, int count) {
    return context.geometry.outputFormat == OutputFormat::BGR32
               ? CompressLosslessRow<RGBSamples<4>>(context, row, count)
               : CompressLosslessRow<RGBSamples<3>>(context, row, count);
}

}  // namespace

Result CompressLosslessRows(EncoderContext& context, const uint8_t* row, int count) {
    switch (context.geometry.colorType) {
        case ColorType::LosslessGray8: return CompressLosslessGray8Row(context, row, count);
        case ColorType::LosslessGray12: return CompressLosslessGray12Row(context, row, count);
        case ColorType::LosslessGray16: return CompressLosslessGray16Row(context, row, count);
        case ColorType::LosslessRGB24: return CompressLosslessRGB24Row(context, row, count);
        default: return Result::UnknownFormat;
    }
}

}  // namespace vexa
