// Checks for frames whose images are fields, shared by the JPEG and the PRAX tests.

#pragma once

#include "tests/codec/decode/decode_checks.h"

namespace vexa::test {

// Decodes into top-down and into bottom-up rows, which must show the same picture.
inline Picture DecodeBothWaysUp(std::span<const uint8_t> stream, DecodeOptions options) {
    Picture topDown = DecodeFrame(stream, options).ToPicture();
    options.height = -options.height;
    CHECK(DecodeFrame(stream, options).ToPicture() == topDown);
    return topDown;
}

// The frame that the vector arithmetic makes of its even rows, for rows that are a multiple of eight bytes long. The
// last odd row is a copy even when an even row follows it.
inline Picture Interpolated(const Picture& even, int rows) {
    Picture odd = TopRows(even, rows / 2);
    const size_t rowSize = even.Index(0, 1, 0);
    for (size_t i = 0; i + rowSize < odd.samples.size(); ++i) {
        odd.samples[i] = even.samples[i] / 2 + even.samples[i + rowSize] / 2;
    }
    return Weave(even, odd);
}

}  // namespace vexa::test
