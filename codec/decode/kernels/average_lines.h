// The line between two lines of a field.

#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa {

// The mean of each pair of bytes, rounded down.
void AverageLines(uint8_t* destination, const uint8_t* a, const uint8_t* b, size_t count);

// The arithmetic above SimdLevel::Plain. In each whole group of eight it halves the bytes before it adds them, which
// gives one less where both are odd.
void AverageLinesMMX(uint8_t* destination, const uint8_t* a, const uint8_t* b, size_t count);

}  // namespace vexa
