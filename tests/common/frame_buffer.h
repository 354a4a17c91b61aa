// The rows of a device-independent bitmap, in a heap block of exactly their size so that a sanitizer sees any overrun.

#pragma once

#include <span>

#include "tests/common/picture.h"

namespace vexa::test {

// 8, 12 (packed) and 16 bits a pixel hold grey; 24 and 32 hold blue, green and red. Rows are numbered from the top of
// the picture, however they are stored.
class FrameBuffer {
public:
    // What every byte holds until something is written to it.
    static constexpr uint8_t kUnwritten = 0xCD;

    // As for DecompressFrame, a negative height stores the rows bottom-up.
    FrameBuffer(int width, int height, int bitsPerPixel);

    // With 32 bits a pixel, a fourth channel goes to the fourth byte.
    static FrameBuffer FromPicture(const Picture& picture, int bitsPerPixel, bool bottomUp);

    int Rows() const { return rows_; }
    size_t Stride() const { return stride_; }
    std::span<uint8_t> Data() { return bytes_; }
    std::span<const uint8_t> Data() const { return bytes_; }
    std::span<const uint8_t> Row(int y) const { return Data().subspan(RowOffset(y), stride_); }

    Picture ToPicture() const;

    // The rows in which any byte has changed.
    int WrittenRows() const;
    // Whether the bits behind each row's last pixel, and the fourth byte of each 32-bit pixel, are still unwritten.
    bool PaddingIsIntact() const;

    bool operator==(const FrameBuffer&) const = default;

private:
    size_t RowOffset(int y) const { return stride_ * (bottomUp_ ? rows_ - 1 - y : y); }

    int width_;
    int rows_;
    bool bottomUp_;
    int bitsPerPixel_;
    size_t stride_;
    Bytes bytes_;
};

}  // namespace vexa::test
