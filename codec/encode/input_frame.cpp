/*
 * Turns a bitmap header into an InputFrame, and that into one source pointer for each image row.
 * DescribeBitmap must have succeeded first, because BuildInputRowPointers relies on its row count,
 * stride and orientation. The pointers lead straight into the caller's pixels, which have to
 * outlive them.
 */
#include "codec/encode/input_frame.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "codec/arithmetic.h"

namespace vexa {
namespace {

constexpr int kPackedYUVBits = 16;

std::optional<ColorMode> ColorModeOf(const BitmapInfoHeader& header) {
    if (header.biCompression == kCompressionYUY2 || header.biCompression == kCompressionUYVY) {
        // The bit count gives the stride, which must leave room for the pixels.
        if (header.biBitCount < kPackedYUVBits) return std::nullopt;
        return header.biCompression == kCompressionYUY2 ? ColorMode::YUY2 : ColorMode::UYVY;
    }
    switch (header.biBitCount) {
        case 8: return ColorMode::Gray8;
        case 12: return ColorMode::Gray12;
        case 16: return ColorMode::Gray16;
        case 24: return ColorMode::BGR24;
        case 32: return ColorMode::BGR32;
        default: return std::nullopt;
    }
}

int DotsPerInch(int64_t pixelsPerMeter) {
    // 3937 pixels a metre give 99.9998, rounded to 100. A negative density counts as zero.
    return static_cast<int>(DivideRounding(std::max<int64_t>(pixelsPerMeter, 0) * kCentimetersPerHundredInches, 10000));
}

}  // namespace

Result DescribeBitmap(const BitmapInfoHeader& header, InputFrame& input) {
    const std::optional<ColorMode> colorMode = ColorModeOf(header);
    if (!colorMode) return Result::DepthMismatch;
    const int64_t rows = std::abs(int64_t{header.biHeight});
    const int64_t stride = BitmapStride(header.biWidth, header.biBitCount);
    // The second test keeps stride times rows within ptrdiff_t, for the pointer arithmetic on
    // rows.
    if (!IsCodableSize(header.biWidth, rows) || stride > PTRDIFF_MAX / rows) return Result::InvalidSize;

    input.width = header.biWidth;
    input.rows = static_cast<int>(rows);
    input.colorMode = *colorMode;
    input.depth = IsPackedYUV(input.colorMode) ? 24 : header.biBitCount;
    input.stride = static_cast<ptrdiff_t>(stride);
    // Formats that have a FOURCC read the height's sign the other way round.
    const bool hasFourCC = IsPackedYUV(input.colorMode) || header.biCompression == kCompressionVGRY;
    // A plain bitmap of positive height is bottom-up, and so is a FOURCC one of negative height;
    // the other two cases are top-down.
    input.bottomUp = hasFourCC == (header.biHeight < 0);
    input.density = {DensityUnits::PerInch, DotsPerInch(header.biXPelsPerMeter), DotsPerInch(header.biYPelsPerMeter)};
    return Result::Ok;
}

Result BuildInputRowPointers(const InputFrame& input, RowFlags flags, int imageRows, HeapArray<const uint8_t*>& rows) {
    flags.Set(RowFlag::BottomUp, input.bottomUp);
    HeapArray<const uint8_t*> bitmapRows;
    RETURN_IF_ERROR(BuildRowPointers(input.pixels, input.rows, input.stride, flags, bitmapRows));
    RETURN_IF_ERROR(rows.Allocate(imageRows));
    for (int index = 0; index < imageRows; ++index) {
        // Rows past the end repeat the last one: with 5 available and 8 wanted, 5 to 7 all use row
        // 4.
        const int imageRow = std::min(index, CountImageRows(input.rows, flags) - 1);
        const int frameRow = FrameRowOf(imageRow, input.rows, flags);
        const bool replaced = input.topRows && frameRow < input.topRowCount;
        // Replacement goes by the row's place in the full frame, not in the image, and `topRows`
        // must share the bitmap's stride.
        rows[index] = replaced ? input.topRows + frameRow * input.stride : bitmapRows[imageRow];
    }
    return Result::Ok;
}

}  // namespace vexa
