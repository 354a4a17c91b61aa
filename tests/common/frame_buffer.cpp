/*
 * Converts between pictures and the rows of a bitmap, and tells which bytes a decoder has touched.
 * The constructor fills the buffer with kUnwritten, and WrittenRows and PaddingIsIntact look for
 * departures from that. RowOffset alone deals with bottom-up storage, so the loops count rows from
 * the top.
 */
#include "tests/common/frame_buffer.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::test {
namespace {

constexpr int kByteOfChannel[] = {2, 1, 0, 3};

// A grey sample is a little-endian bit field that touches at most two bytes.
uint16_t ReadGray(const uint8_t* row, int x, int bits) {
    if (bits == 8) return row[x];
    const uint8_t* bytes = row + x * bits / 8;
    return ((bytes[0] | bytes[1] << 8) >> (x * bits % 8)) & ((1 << bits) - 1);
}

void WriteGray(uint8_t* row, int x, int bits, int value) {
    uint8_t* bytes = row + x * bits / 8;
    const int shift = x * bits % 8;
    const int mask = ((1 << bits) - 1) << shift;
    // Bits outside the mask keep their value, so packed neighbours survive. With 12 bits, x = 1
    // and value 0xABC, the shift is 4: the first byte gets 0xC in its high nibble and the next
    // becomes 0xAB.
    for (int i = 0; 8 * i < bits; ++i) bytes[i] = (bytes[i] & ~(mask >> 8 * i)) | ((value << shift & mask) >> 8 * i);
}

}  // namespace

// Rows are padded to 4 bytes: 3 pixels of 24 bits take 72 bits, so the stride is 103 / 32 * 4 =
// 12. bytes_ is sized from stride_ and rows_, which must stay declared before it.
FrameBuffer::FrameBuffer(int width, int height, int bitsPerPixel)
    : width_(width),
      rows_(std::abs(height)),
      bottomUp_(height < 0),
      bitsPerPixel_(bitsPerPixel),
      stride_((static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4),
      bytes_(stride_ * rows_, kUnwritten) {}

FrameBuffer FrameBuffer::FromPicture(const Picture& picture, int bitsPerPixel, bool bottomUp) {
    FrameBuffer frame(picture.width, bottomUp ? -picture.height : picture.height, bitsPerPixel);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = frame.bytes_.data() + frame.RowOffset(y);
        for (int x = 0; x < picture.width; ++x) {
            if (bitsPerPixel < 24) {
                WriteGray(row, x, bitsPerPixel, picture.At(x, y));
                continue;
            }
            uint8_t* pixel = row + x * bitsPerPixel / 8;
            for (int c = 0; c < picture.channels; ++c) pixel[kByteOfChannel[c]] = picture.At(x, y, c);
        }
    }
    return frame;
}

Picture FrameBuffer::ToPicture() const {
    const bool gray = bitsPerPixel_ < 24;
    Picture picture = BlankPicture(width_, rows_, gray ? 1 : 3, gray ? bitsPerPixel_ : 8);
    uint16_t* out = picture.samples.data();
    for (int y = 0; y < rows_; ++y) {
        const uint8_t* row = Row(y).data();
        for (int x = 0; x < width_; ++x) {
            if (gray) {
                *out++ = ReadGray(row, x, bitsPerPixel_);
                continue;
            }
            const uint8_t* pixel = row + x * bitsPerPixel_ / 8;
            out = std::reverse_copy(pixel, pixel + 3, out);
        }
    }
    return picture;
}

int FrameBuffer::WrittenRows() const {
    int written = 0;
    for (int y = 0; y < rows_; ++y) {
        if (std::ranges::any_of(Row(y), [](uint8_t byte) { return byte != kUnwritten; })) ++written;
    }
    return written;
}

bool FrameBuffer::PaddingIsIntact() const {
    // The rebuilt frame has the same pixels but fresh padding, so any difference lies in the
    // padding.
    return *this == FromPicture(ToPicture(), bitsPerPixel_, bottomUp_);
}

}  // namespace vexa::test
