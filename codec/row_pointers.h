// The addresses of an image's rows inside the caller's frame: top-down or bottom-up, a whole frame or its fields.

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/flags.h"
#include "codec/memory.h"
#include "codec/result.h"

namespace vexa {

enum class RowFlag : uint32_t {
    OneField = 1,
    BottomUp = 2,
    OddField = 4,
    BothFields = 8,  // The even rows, and then the odd rows.
};
using RowFlags = FlagSet<RowFlag>;

// The bytes from one row of a device-independent bitmap to the next.
constexpr int64_t BitmapStride(int64_t width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// How many of a frame's rows the image has.
constexpr int CountImageRows(int frameRows, RowFlags flags) {
    if (!flags.Has(RowFlag::OneField)) return frameRows;
    return flags.Has(RowFlag::OddField) ? frameRows / 2 : frameRows - frameRows / 2;
}

// The frame row, counted from the top, that holds a row of the image.
constexpr int FrameRowOf(int imageRow, int frameRows, RowFlags flags) {
    if (flags.Has(RowFlag::OneField)) return 2 * imageRow + (flags.Has(RowFlag::OddField) ? 1 : 0);
    if (!flags.Has(RowFlag::BothFields)) return imageRow;
    const int evenRows = frameRows - frameRows / 2;
    return imageRow < evenRows ? 2 * imageRow : 2 * (imageRow - evenRows) + 1;
}

// Gives exactly one address for each row of the image, all of them inside the frame. The other field's addresses come
// from a second call with RowFlag::OddField inverted, since at an odd height the two fields differ in length.
template <typename Byte>
Result BuildRowPointers(Byte* base, int frameRows, ptrdiff_t stride, RowFlags flags, HeapArray<Byte*>& rows) {
    const int count = CountImageRows(frameRows, flags);
    RETURN_IF_ERROR(rows.Allocate(count));
    for (int imageRow = 0; imageRow < count; ++imageRow) {
        const int row = FrameRowOf(imageRow, frameRows, flags);
        rows[imageRow] = base + (flags.Has(RowFlag::BottomUp) ? frameRows - 1 - row : row) * stride;
    }
    return Result::Ok;
}

}  // namespace vexa
