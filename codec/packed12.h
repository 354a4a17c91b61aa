// Reading and writing rows of OutputFormat::Packed12.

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

// Stores the sample's low twelve bits, and leaves alone the half byte that belongs to the other sample of the pair.
constexpr void WritePacked12(uint8_t* row, ptrdiff_t x, unsigned sample) {
    uint8_t* bytes = row + x * 3 / 2;
    if (x % 2 == 0) {
        bytes[0] = static_cast<uint8_t>(sample);
        bytes[1] = static_cast<uint8_t>((bytes[1] & 0xF0) | (sample >> 8 & 0x0F));
    } else {
        bytes[0] = static_cast<uint8_t>((bytes[0] & 0x0F) | sample << 4);
        bytes[1] = static_cast<uint8_t>(sample >> 4);
    }
}

}  // namespace vexa
