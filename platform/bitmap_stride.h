// The length of a row of a device-independent bitmap, which is padded to a multiple of four bytes.

#pragma once

#include <cstdint>

namespace vexa {

// In 64 bits, so that the caller can tell a stride that does not fit in 32.
constexpr int64_t BitmapStride(int64_t width, uint32_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace vexa
