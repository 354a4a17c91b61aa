// How pixels lie in a row of each OutputFormat: writing them, dithering included, and copying them.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "codec/layouts.h"

namespace vexa {

struct Color {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};

// Cyan, magenta, yellow and black.
using Inks = std::array<uint8_t, 4>;

constexpr uint8_t ClampByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Writes row `y` of an MCU. The fourth byte of a BGR32 pixel stays as it is, and Packed12 gets the brightness.
void WriteColors(OutputFormat format, std::span<const Color> colors, int y, uint8_t* row);

// Writes an even number of values as Packed12 or TwoBytes.
void WriteGray12(OutputFormat format, std::span<const uint16_t> values, uint8_t* row);

// The pixels of some rows from column `x` on.
struct RowWindow {
    uint8_t* const* rows;
    int x;
};

// Either window may start in the middle of a byte. Only bytes that hold a part of a copied pixel are touched.
void CopyOutputRows(OutputFormat format, RowWindow destination, RowWindow source, int width, int height);

}  // namespace vexa
