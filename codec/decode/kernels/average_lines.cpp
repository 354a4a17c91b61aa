/*
 * Averages two lines eight bytes at a time, treating a 64-bit word as eight separate bytes, and
 * finishes the line singly. The two public functions differ only in the carry mask they pass.
 */
#include "codec/decode/kernels/average_lines.h"

#include <cstring>

namespace vexa {
namespace {

constexpr uint64_t kLowBits = 0x0101010101010101;

uint64_t LoadWord(const uint8_t* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// Clearing the low bits first keeps the shift from pushing them into the top of the neighbouring
// byte.
uint64_t HalveBytes(uint64_t word) {
    return (word & ~kLowBits) >> 1;
}

// `carries` selects the bytes of a word in which two odd values make up for their lost halves.
void Average(uint8_t* destination, const uint8_t* a, const uint8_t* b, size_t count, uint64_t carries) {
    size_t index = 0;
    for (; count - index >= sizeof(uint64_t); index += sizeof(uint64_t)) {
        const uint64_t first = LoadWord(a + index);
        const uint64_t second = LoadWord(b + index);
        // For 7 and 9 this is 3 + 4 + 1 = 8, or 7 without carries. The highest sum, 127 + 127 + 1,
        // still fits its byte.
        const uint64_t mean = HalveBytes(first) + HalveBytes(second) + (first & second & carries);
        std::memcpy(destination + index, &mean, sizeof(mean));
    }
    for (; index < count; ++index) destination[index] = static_cast<uint8_t>((a[index] + b[index]) / 2);
}

}  // namespace

void AverageLines(uint8_t* destination, const uint8_t* a, const uint8_t* b, size_t count) {
    Average(destination, a, b, count, kLowBits);
}

void AverageLinesMMX(uint8_t* destination, const uint8_t* a, const uint8_t* b, size_t count) {
    Average(destination, a, b, count, 0);
}

}  // namespace vexa
