// Reading rows of OutputFormat::Packed12.

#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

// Reads only the two bytes that hold the sample, so a row of odd width need not end in a whole pair.
constexpr int ReadPacked12(const uint8_t* row, ptrdiff_t x) {
    const uint8_t* bytes = row + x * 3 / 2;
    const int word = bytes[0] | bytes[1] << 8;
    return x % 2 == 0 ? word & 0xFFF : word >> 4;
}

}  // namespace vexa
