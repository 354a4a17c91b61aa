/*
 * Encodes rows of colours or 12-bit grays in the output formats, and copies stretches of pixels
 * between rows. The formats of reduced depth turn each pixel into a small number, with ordered
 * dithering for the 8-bit and 4-bit ones, and PackPairs joins these numbers into bytes. Copying
 * counts in half bytes, so that one routine serves every pixel size, and takes whole bytes where
 * both windows start on one.
 */
#include "codec/decode/kernels/pixel_rows.h"

#include <cstddef>
#include <cstring>

namespace vexa {
namespace {

using Thresholds = std::array<uint8_t, kBlockSide>;

// Indexed by y and x modulo 8, so the pattern repeats every 8 pixels.
constexpr std::array<Thresholds, kBlockSide> kDitherMatrix{{
    {0, 128, 32, 160, 8, 136, 40, 168},
    {192, 64, 224, 96, 200, 72, 232, 104},
    {48, 176, 16, 144, 56, 184, 24, 152},
    {236, 112, 208, 80, 244, 120, 216, 88},
    {12, 140, 44, 172, 4, 132, 36, 164},
    {204, 76, 232, 108, 196, 68, 228, 100},
    {60, 188, 28, 156, 52, 180, 20, 148},
    {248, 124, 220, 92, 240, 116, 212, 84},
}};

int Dithered332(Color color, int threshold) {
    // The noise runs from -16 to 15, half a step of red and green either way. A red of 90 becomes
    // 64 at threshold 0 and 96 at threshold 248.
    const int noise = (threshold >> 3) - 16;
    return (ClampByte(color.red + noise) & 0xE0) | (ClampByte(color.green + noise) & 0xE0) >> 3 |
           ClampByte(color.blue + noise) >> 6;
}

// An index into the 16 standard colours: black or one of the bright seven.
int DitheredNibble(Color color, int threshold) {
    // The comparison is strict and the highest threshold is 248, so a channel of 0 is never lit
    // and one of 255 always is.
    const int lit =
        (threshold < color.red ? 1 : 0) | (threshold < color.green ? 2 : 0) | (threshold < color.blue ? 4 : 0);
    return lit != 0 ? lit + 8 : 0;
}

int Rgb555(Color color) {
    return (color.red >> 3) << 10 | (color.green >> 3) << 5 | color.blue >> 3;
}

int Brightness12(Color color) {
    // The weights add up to 256, so white stays 255. Repeating the high bits below then stretches
    // 255 to 4095, where a plain shift would stop at 4080.
    const int gray = (77 * color.red + 150 * color.green + 29 * color.blue + 128) >> 8;
    return gray << 4 | gray >> 4;
}

// Packs valueAt(0) to valueAt(count - 1), lowest bits first. The count is even, so each pair ends at a byte.
template <int bits>
void PackPairs(size_t count, uint8_t* row, auto valueAt) {
    // An odd count would read one value past the end.
    for (size_t x = 0; x < count; x += 2) {
        // With 12 bits, 0xABC and 0x123 make 0x123ABC, stored as the bytes BC 3A 12.
        const uint32_t pair = static_cast<uint32_t>(valueAt(x)) | static_cast<uint32_t>(valueAt(x + 1)) << bits;
        for (int shift = 0; shift < 2 * bits; shift += 8) *row++ = static_cast<uint8_t>(pair >> shift);
    }
}

void WriteBgr32(std::span<const Color> colors, uint8_t* row) {
    // Copies three bytes of every four, which leaves the fourth as it was.
    for (size_t x = 0; x < colors.size(); ++x) std::memcpy(row + 4 * x, &colors[x], sizeof(Color));
}

// Positions count half bytes, the low half first.
void CopyNibbles(uint8_t* destination, int to, const uint8_t* source, int from, int count) {
    for (const int end = to + count; to < end; ++to, ++from) {
        const int nibble = source[from / 2] >> (from % 2 * 4) & 0x0F;
        uint8_t& byte = destination[to / 2];
        // The other half of the byte is kept, as it may belong to a neighbouring pixel.
        byte = static_cast<uint8_t>(to % 2 == 0 ? (byte & 0xF0) | nibble : (byte & 0x0F) | nibble << 4);
    }
}

}  // namespace

void WriteColors(OutputFormat format, std::span<const Color> colors, int y, uint8_t* row) {
    const Thresholds& thresholds = kDitherMatrix[y % kBlockSide];
    const size_t count = colors.size();
    switch (format) {
        case OutputFormat::OneByte:
            PackPairs<8>(count, row, [&](size_t x) { return Dithered332(colors[x], thresholds[x % kBlockSide]); });
            break;
        case OutputFormat::Nibble:
            PackPairs<4>(count, row, [&](size_t x) { return DitheredNibble(colors[x], thresholds[x % kBlockSide]); });
            break;
        case OutputFormat::TwoBytes: PackPairs<16>(count, row, [&](size_t x) { return Rgb555(colors[x]); }); break;
        case OutputFormat::Packed12:
            PackPairs<12>(count, row, [&](size_t x) { return Brightness12(colors[x]); });
            break;
        // Color has the byte order of the format, so the array is copied as it is.
        case OutputFormat::BGR24: std::memcpy(row, colors.data(), colors.size_bytes()); break;
        case OutputFormat::BGR32: WriteBgr32(colors, row); break;
        case OutputFormat::FromStream: break;
    }
}

void WriteGray12(OutputFormat format, std::span<const uint16_t> values, uint8_t* row) {
    const auto valueAt = [&](size_t x) { return values[x]; };
    if (format == OutputFormat::Packed12) return PackPairs<12>(values.size(), row, valueAt);
    PackPairs<16>(values.size(), row, valueAt);
}

void CopyOutputRows(OutputFormat format, RowWindow destination, RowWindow source, int width, int height) {
    // A negative width would turn into a huge size in memcpy.
    if (width <= 0) return;
    const int nibbles = BitsPerPixel(format) / 4;
    const int to = destination.x * nibbles;
    const int from = source.x * nibbles;
    const int count = width * nibbles;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = destination.rows[y];
        if (to % 2 == 0 && from % 2 == 0) {
            // An odd count is rounded up, so the unused half of the last byte is copied from the
            // source too.
            std::memcpy(row + to / 2, source.rows[y] + from / 2, (count + 1) / 2);
            continue;
        }
        CopyNibbles(row, to, source.rows[y], from, count);
        // As in the converters, a 4-bit pixel at an even position clears the rest of its byte.
        if (format == OutputFormat::Nibble && (to + count) % 2 != 0) row[(to + count) / 2] &= 0x0F;
    }
}

}  // namespace vexa
