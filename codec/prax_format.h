// What the readers and the writers of PRAX streams agree on. docs/FORMATS.md draws the layouts.

#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "codec/layouts.h"

namespace vexa {

static_assert(std::endian::native == std::endian::little, "The structures below are copied to and from the stream.");

inline constexpr std::string_view kPRAXShortMagic = "VEXA";
inline constexpr std::string_view kPRAXLongMagic = "Vexa";  // The header has its extension.

inline constexpr uint8_t kPRAXBlockPalette = 0x01;
inline constexpr uint8_t kPRAXBlockThumbnail = 0x10;
inline constexpr uint8_t kPRAXFlagFirstHeaderMode = 0x20;
inline constexpr uint32_t kPRAXExtensionProgressive = 0x04;
inline constexpr uint32_t kPRAXExtensionTables = 0x08;
inline constexpr uint8_t kPRAXSamplingInterlaced = 0x80;
inline constexpr uint8_t kPRAXFieldBit = 0x01;
inline constexpr uint8_t kPRAXFieldEvenFirst = 0x02;
inline constexpr uint8_t kPRAXFieldOddFirst = 0x04;
inline constexpr int kPRAXPaletteSize = 768;

// Marker callbacks know the thumbnail block by this code, which no marker has.
inline constexpr int kPRAXThumbnailCode = 256;

#pragma pack(push, 1)

struct PRAXHeader {
    char magic[4];
    uint8_t reserved4;
    uint8_t blockFlags;
    uint8_t sampling;
    uint16_t xDensity;
    uint16_t yDensity;
    uint8_t reserved11;
    uint16_t headerMode;
    uint16_t reserved14;
    uint16_t width;
    uint16_t height;  // Of the image; with the extension, of the frame.
    uint8_t bitsPerPixel;
    uint8_t flags;
    uint16_t quality;
};
static_assert(sizeof(PRAXHeader) == 24);

struct PRAXHeaderExtension {
    uint32_t flags;
    uint8_t reserved28[6];
    uint32_t payloadOffset;
    uint8_t reserved38[8];
};
static_assert(sizeof(PRAXHeaderExtension) == 22);

// Opens each frame of a stream with a side header. Before version 32 there is only the length.
struct PRAXStreamPrefix {
    uint32_t length;  // Of the frame's data, this prefix included.
    uint8_t fieldFlags;
    uint8_t sampling;
    uint16_t quality;
};
static_assert(sizeof(PRAXStreamPrefix) == 8);

#pragma pack(pop)

// PRAX knows grey, 4:2:2, 4:4:4 and 4:2:0; anything else gives nothing.
std::optional<ColorType> ColorTypeOfSamplingByte(uint8_t sampling);
std::optional<uint8_t> SamplingByteOf(ColorType colorType, bool interlaced);

// The stream positions whose bytes are stored changed. The default range is empty.
struct PayloadRange {
    static constexpr int64_t kToTheEnd = INT64_MAX;

    int64_t start = 0;
    int64_t end = 0;

    bool Empty() const { return start >= end; }
};

// Copies `from` to `to`, which is as long and may be the same memory, and changes on the way those bytes that lie in
// the range; the first is at `position`. The change is an exclusive or with 0x5A, so it also undoes itself.
void CopyWithPayloadTransform(std::span<const uint8_t> from, std::span<uint8_t> to, int64_t position,
                              const PayloadRange& range);

inline void ApplyPayloadTransform(std::span<uint8_t> bytes, int64_t position, const PayloadRange& range) {
    CopyWithPayloadTransform(bytes, bytes, position, range);
}

}  // namespace vexa
