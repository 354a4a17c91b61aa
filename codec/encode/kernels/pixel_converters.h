// What each kind of input pixel contributes to the blocks of an MCU. A converter's Convert gives the terms of one
// pixel, for chrominance samples that cover `pixels` pixels.

#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "codec/encode/kernels/fixed_point.h"
#include "codec/encode/kernels/kernel_types.h"
#include "codec/encode/kernels/q15_color.h"
#include "codec/layouts.h"
#include "codec/packed12.h"

namespace vexa {

constexpr int LevelShift8(int sample) {
    return (sample - 128) * 128;
}

constexpr int LevelShift12(int sample) {
    return (sample - 2048) * 8;
}

struct Bgr {
    int blue;
    int green;
    int red;
};

// Two bytes are RGB555, and one is grey.
template <OutputFormat format>
Bgr ReadBgr(const uint8_t* row, ptrdiff_t x) {
    const uint8_t* pixel = row + x * (BitsPerPixel(format) / 8);
    if constexpr (format == OutputFormat::OneByte) {
        return {pixel[0], pixel[0], pixel[0]};
    } else if constexpr (format == OutputFormat::TwoBytes) {
        const int word = pixel[0] | pixel[1] << 8;
        return {(word & 31) * 8, (word >> 5 & 31) * 8, (word >> 10 & 31) * 8};
    } else {
        return {pixel[0], pixel[1], pixel[2]};
    }
}

using ChannelTable = std::array<PixelTerms<int16_t>, 256>;

// The weights are in millionths. Each entry is truncated towards zero.
constexpr ChannelTable MakeChannelTable(int64_t toY, int64_t toCb, int64_t toCr) {
    ChannelTable table{};
    for (int value = 0; value < 256; ++value) {
        const auto share = [&](int64_t weight) {
            return static_cast<int16_t>(weight * LevelShift8(value) / 1'000'000);
        };
        table[value] = {share(toY), share(toCb), share(toCr)};
    }
    return table;
}

// The conversion of JFIF, with the level shift built in.
struct RGBToYCCTable {
    ChannelTable blue = MakeChannelTable(114'000, 500'000, -81'312);
    ChannelTable green = MakeChannelTable(587'000, -331'264, -418'688);
    ChannelTable red = MakeChannelTable(299'000, -168'736, 500'000);
};
inline constexpr RGBToYCCTable kRGBToYCCTable;

template <int pixels>
PixelTerms<int> ConvertByTable(const Bgr& pixel) {
    constexpr int kShift = std::countr_zero(unsigned{pixels});
    const auto& blue = kRGBToYCCTable.blue[pixel.blue];
    const auto& green = kRGBToYCCTable.green[pixel.green];
    const auto& red = kRGBToYCCTable.red[pixel.red];
    return {blue.y + green.y + red.y, (blue.cb >> kShift) + (green.cb >> kShift) + (red.cb >> kShift),
            (blue.cr >> kShift) + (green.cr >> kShift) + (red.cr >> kShift)};
}

// For the converters whose chrominance sample is the plain sum of its terms.
struct SummingConverter {
    template <int pixels>
    static int FinishChroma(int sum) {
        return sum;
    }
};

template <OutputFormat format>
struct TableConverter : SummingConverter {
    template <int pixels>
    static PixelTerms<int> Convert(const uint8_t* row, ptrdiff_t x) {
        return ConvertByTable<pixels>(ReadBgr<format>(row, x));
    }
};

template <OutputFormat format>
struct Q15Converter : SummingConverter {
    template <int pixels>
    static PixelTerms<int> Convert(const uint8_t* row, ptrdiff_t x) {
        const auto [blue, green, red] = ReadBgr<format>(row, x);
        return ConvertQ15<ScalarMath, pixels>(2 * LevelShift8(blue), 2 * LevelShift8(green), 2 * LevelShift8(red));
    }
};

template <OutputFormat format>
struct UntransformedConverter : SummingConverter {
    template <int pixels>
    static PixelTerms<int> Convert(const uint8_t* row, ptrdiff_t x) {
        const auto [blue, green, red] = ReadBgr<format>(row, x);
        return {LevelShift8(red), LevelShift8(green), LevelShift8(blue)};
    }
};

template <int lumaByte>
struct PackedYUVConverter : SummingConverter {
    template <int pixels>
    static PixelTerms<int> Convert(const uint8_t* row, ptrdiff_t x) {
        const uint8_t* chroma = row + x / 2 * 4 + (1 - lumaByte);
        return {LevelShift8(row[2 * x + lumaByte]), LevelShift8(chroma[0]) / pixels, LevelShift8(chroma[2]) / pixels};
    }
};

// The codec's own colour space. The weights of luminance add up to 1024, and saturated colours are clipped.
template <OutputFormat format>
struct AltTransformConverter {
    template <int pixels>
    static PixelTerms<int> Convert(const uint8_t* row, ptrdiff_t x) {
        constexpr int kLumaOffset = 130561;
        const auto [blue, green, red] = ReadBgr<format>(row, x);
        return {std::min((501 * red + 491 * green + 32 * blue - kLumaOffset) >> 3, LevelShift8(255)),
                650 * blue - 359 * green - 291 * red, 1145 * red - 930 * green - 215 * blue};
    }

    template <int pixels>
    static int FinishChroma(int sum) {
        constexpr int kDivisor = 8 * pixels;
        if (sum < kMinFetchedSample * kDivisor) return kMinFetchedSample;
        if (sum > -kMinFetchedSample * kDivisor) return -kMinFetchedSample;
        return (sum + 512 * pixels - 1) >> std::countr_zero(unsigned{kDivisor});
    }
};

// Blue, green and red as YCbCr, and the fourth byte as it is.
struct FourChannelConverter : TableConverter<OutputFormat::BGR32> {
    static int FourthSample(const uint8_t* row, ptrdiff_t x) { return LevelShift8(row[4 * x + 3]); }
};

// A reader of Adobe's YCCK takes the first three components away from the fourth. The fourth is therefore the pixel's
// fourth byte, but no less than any of its colours, so that the picture comes back whatever that byte holds.
struct YcckConverter : SummingConverter {
    static int Key(const uint8_t* row, ptrdiff_t x) { return *std::max_element(row + 4 * x, row + 4 * x + 4); }

    static int FourthSample(const uint8_t* row, ptrdiff_t x) { return LevelShift8(Key(row, x)); }

    template <int pixels>
    static PixelTerms<int> Convert(const uint8_t* row, ptrdiff_t x) {
        const auto [blue, green, red] = ReadBgr<OutputFormat::BGR32>(row, x);
        const int key = Key(row, x);
        return ConvertByTable<pixels>({key - blue, key - green, key - red});
    }
};

template <OutputFormat format>
int ReadGraySample(const uint8_t* row, ptrdiff_t x) {
    if constexpr (format == OutputFormat::OneByte) return LevelShift8(row[x]);
    return ConvertByTable<1>(ReadBgr<format>(row, x)).y;
}

// Two bytes are 16-bit grey here, of which the top twelve count.
template <OutputFormat format>
int ReadGray12Sample(const uint8_t* row, ptrdiff_t x) {
    if constexpr (format == OutputFormat::Packed12) {
        return LevelShift12(ReadPacked12(row, x));
    } else if constexpr (format == OutputFormat::TwoBytes) {
        return LevelShift12(row[2 * x] >> 4 | row[2 * x + 1] << 4);
    } else {
        const auto [blue, green, red] = ReadBgr<format>(row, x);
        return LevelShift8((2 * red + 5 * green + blue + 4) >> 3);
    }
}

}  // namespace vexa
