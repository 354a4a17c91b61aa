// The codes that describe an image: how its components are sampled, and what the caller's pixels look like.

#pragma once

#include <array>
#include <cstddef>

#include "codec/block.h"

namespace vexa {

// Indexes the sampling layouts.
enum class ColorType {
    Gray = 0,
    YCC422 = 1,
    YCC444 = 2,
    YCC420 = 3,
    Placeholder411 = 4,
    Placeholder440 = 5,
    ThreeComponents = 6,  // Untransformed RGB, or a sampling that has no code of its own.
    FourComponents = 7,
    Gray12 = 8,  // Only the encoder tells 12-bit grey apart.
    LosslessGray8 = 9,
    LosslessGray12 = 10,
    LosslessGray16 = 11,
    LosslessRGB24 = 12,
    Generic = 13,
    StandardTables = 14,
    FourComponents420 = 15,
    FourComponents422 = 16,
};
inline constexpr int kColorTypeCount = 17;

// Indexes the pixel format table.
enum class ColorMode {
    Gray8 = 0,
    RGB555 = 1,
    BGR24 = 2,
    BGR32 = 3,
    Indexed4 = 4,
    FourChannels = 5,
    Gray12 = 6,
    Gray16 = 7,
    Untransformed = 8,
    YUY2 = 9,
    UYVY = 10,
};
inline constexpr int kColorModeCount = 11;

constexpr bool IsPackedYUV(ColorMode colorMode) {
    return colorMode == ColorMode::YUY2 || colorMode == ColorMode::UYVY;
}

// The pixels of the rows that the decoder writes or the encoder reads. The values 1 to 4 are bytes for each pixel.
enum class OutputFormat {
    FromStream = 0,
    OneByte = 1,
    TwoBytes = 2,
    BGR24 = 3,
    BGR32 = 4,
    Nibble = 10,
    Packed12 = 11,  // Samples 2k and 2k + 1 are the 24-bit little-endian value s(2k) | s(2k + 1) << 12.
};

// Zero for a value that names no pixel format.
constexpr int BitsPerPixel(OutputFormat format) {
    if (format == OutputFormat::Nibble) return 4;
    if (format == OutputFormat::Packed12) return 12;
    return format >= OutputFormat::OneByte && format <= OutputFormat::BGR32 ? 8 * static_cast<int>(format) : 0;
}

// Zero for the components that a frame does not have.
struct SamplingFactors {
    std::array<int, kMaxComponents> h{};
    std::array<int, kMaxComponents> v{};

    bool operator==(const SamplingFactors&) const = default;
};

struct SamplingLayout {
    SamplingFactors factors;
    int componentCount = 0;
    int mcuWidth = 0;
    int mcuHeight = 0;
};

struct ChannelBits {
    std::array<int, kMaxComponents> bits{};
    std::array<int, kMaxComponents> spare{};  // Unused bits behind each channel.

    bool operator==(const ChannelBits&) const = default;
};

struct PixelFormatDesc {
    ChannelBits channels;
    int channelCount = 0;
    OutputFormat outputFormat = OutputFormat::FromStream;
};

const SamplingLayout& GetSamplingLayout(ColorType colorType);
const PixelFormatDesc& GetPixelFormat(ColorMode colorMode);

}  // namespace vexa
