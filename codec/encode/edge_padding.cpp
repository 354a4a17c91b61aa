/*
 * Fills a whole MCU from an input area that may be too narrow, too short or empty. PadInputRows
 * completes each existing row through PadRow, which picks the method by pixel layout, and then
 * copies the last finished row downwards. `width` must not exceed the MCU's width, since the
 * padded row has no room for more.
 */
#include "codec/encode/edge_padding.h"

#include <algorithm>
#include <cstring>

#include "codec/arithmetic.h"
#include "codec/encode/kernels/kernel_types.h"
#include "codec/packed12.h"

namespace vexa {
namespace {

constexpr std::array<uint8_t, 4> kMidGray{0x80, 0x80, 0x80, 0x80};
constexpr std::array<uint8_t, 2> kMidGrayPacked12{0x00, 0x08};

// Each byte is taken from one unit back, so the copies feed one another. For 5 pixels of 3 bytes,
// byte 15 comes from 12, and byte 18 from the new 15. At least one unit must be valid.
void RepeatLastUnit(std::span<uint8_t> row, size_t validSize, size_t unitSize) {
    for (size_t index = validSize; index < row.size(); ++index) row[index] = row[index - unitSize];
}

// A 12-bit pixel is no whole number of bytes, so pixels are repeated by index: with 5 of 8
// present, the last three all read pixel 4.
void PadPacked12Row(const uint8_t* source, int width, int mcuWidth, std::span<uint8_t> row) {
    std::ranges::fill(row, 0);
    for (int x = 0; x < mcuWidth; ++x) WritePacked12(row.data(), x, ReadPacked12(source, std::min(x, width - 1)));
}

void PadPackedYUVRow(const uint8_t* source, size_t width, size_t lumaByte, std::span<uint8_t> row) {
    constexpr size_t kPairSize = 4;
    const size_t validSize = DivideRoundingUp(width, 2) * kPairSize;
    CopyMemoryMMX(row.data(), source, validSize);
    // At an odd width the last pair's second Y is no part of the picture.
    if (width % 2 != 0) row[2 * width + lumaByte] = row[2 * (width - 1) + lumaByte];
    // At width 5 three pairs, or 12 bytes, are valid. The Y replaced above must be in place by
    // now, or the stray one would be repeated.
    RepeatLastUnit(row, validSize, kPairSize);
}

void PadRow(const ColorGeometry& geometry, const uint8_t* source, int width, std::span<uint8_t> row) {
    if (geometry.outputFormat == OutputFormat::Packed12) {
        PadPacked12Row(source, width, geometry.layout.mcuWidth, row);
    } else if (IsPackedYUV(geometry.colorMode)) {
        PadPackedYUVRow(source, width, geometry.colorMode == ColorMode::YUY2 ? kLumaByteOfYUY2 : kLumaByteOfUYVY, row);
    } else {
        const size_t pixelSize = BitsPerPixel(geometry.outputFormat) / 8;
        CopyMemoryMMX(row.data(), source, width * pixelSize);
        RepeatLastUnit(row, width * pixelSize, pixelSize);
    }
}

}  // namespace

void PadInputRows(const ColorGeometry& geometry, std::span<const uint8_t* const> rows, int width, PaddingRows& padded) {
    const uint8_t* gray = geometry.outputFormat == OutputFormat::Packed12 ? kMidGrayPacked12.data() : kMidGray.data();
    if (width <= 0 || rows.empty()) {
        // One grey pixel stands for the missing area, and the normal padding spreads it. Packed
        // YUV reads a full pair even at width 1, which is why kMidGray has four bytes.
        rows = {&gray, 1};
        width = 1;
    }
    const size_t rowSize = geometry.layout.mcuWidth * BitsPerPixel(geometry.outputFormat) / 8;
    for (size_t y = 0; y < static_cast<size_t>(geometry.layout.mcuHeight); ++y) {
        if (y < rows.size()) {
            PadRow(geometry, rows[y], width, std::span(padded[y]).first(rowSize));
        } else {
            // `rows` is not empty here, so row 0 has been padded from input and y - 1 is valid.
            padded[y] = padded[y - 1];
        }
    }
}

void CopyMemoryMMX(uint8_t* destination, const uint8_t* source, size_t count) {
    constexpr size_t kStep = 32;
    // Bytes up to the next 32-byte boundary: an address 5 past one gives 27. For 100 bytes that
    // leaves two full steps and a tail of 9.
    size_t done = std::min(count, -reinterpret_cast<uintptr_t>(destination) % kStep);
    std::copy_n(source, done, destination);
    for (; count - done >= kStep; done += kStep) std::memcpy(destination + done, source + done, kStep);
    std::copy_n(source + done, count - done, destination + done);
}

}  // namespace vexa
