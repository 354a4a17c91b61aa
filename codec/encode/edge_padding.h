// Completes an MCU that reaches past the right or the bottom edge of the image.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/color_geometry.h"

namespace vexa {

// Room for the largest MCU at four bytes a pixel.
using PaddingRows = std::array<std::array<uint8_t, 4 * size_t{kMaxMcuSide}>, kMaxMcuSide>;

// Copies the first `width` pixels of each row, and repeats the last pixel and the last row up to the MCU's size. Packed
// YUV is read and repeated in whole pairs. An MCU without any pixel becomes mid grey.
void PadInputRows(const ColorGeometry& geometry, std::span<const uint8_t* const> rows, int width, PaddingRows& padded);

// Copies in steps of 32 bytes that are aligned in the destination. The two areas must not overlap.
void CopyMemoryMMX(uint8_t* destination, const uint8_t* source, size_t count);

}  // namespace vexa
