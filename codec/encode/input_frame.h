// The caller's bitmap as the encoder reads it.

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/codec.h"
#include "codec/frame.h"
#include "codec/layouts.h"
#include "codec/row_pointers.h"

namespace vexa {

// The values of biCompression that the encoder tells apart; any other is read as an uncompressed bitmap.
inline constexpr uint32_t kCompressionYUY2 = 0x32595559;
inline constexpr uint32_t kCompressionUYVY = 0x59565955;
inline constexpr uint32_t kCompressionVGRY = 0x59524756;

struct InputFrame {
    const uint8_t* pixels = nullptr;
    const uint8_t* topRows = nullptr;  // Stands in for the first topRowCount rows, and is always stored top-down.
    int topRowCount = 0;

    int width = 0;
    int rows = 0;
    int depth = 0;  // Packed YUV counts as the 24 bits that it stands for.
    ColorMode colorMode = ColorMode::Gray8;
    ptrdiff_t stride = 0;
    bool bottomUp = false;
    Density density;
};

constexpr bool IsCodableSize(int64_t width, int64_t rows) {
    return width >= 1 && width <= kMaxImageSide && rows >= 1 && rows <= kMaxImageSide;
}

// Sets everything but the pixels.
Result DescribeBitmap(const BitmapInfoHeader& header, InputFrame& input);

// The addresses of an image's rows. The odd field of a frame of odd height, which is a row short, repeats its last.
Result BuildInputRowPointers(const InputFrame& input, RowFlags flags, int imageRows, HeapArray<const uint8_t*>& rows);

}  // namespace vexa
