/*
 * Holds two constant tables, one of sampling layouts and one of pixel formats, and looks them up
 * by enum value. The returned references stay valid for the life of the program.
 */
#include "codec/layouts.h"

namespace vexa {
namespace {

constexpr SamplingFactors kOne{{1}, {1}};
constexpr SamplingFactors kThree{{1, 1, 1}, {1, 1, 1}};

// Rows must stay in the order of the ColorType values. Where a DCT layout gives factors, its MCU
// is 8 times the largest factor each way: YCC420 has 2 and 2, hence 16 by 16. Lossless MCUs are
// one sample, and Generic and StandardTables leave the size at zero.
constexpr std::array<SamplingLayout, kColorTypeCount> kSamplingLayouts{{
    {kOne, 1, 8, 8},                            // Gray
    {{{2, 1, 1}, {1, 1, 1}}, 3, 16, 8},         // YCC422
    {kThree, 3, 8, 8},                          // YCC444
    {{{2, 1, 1}, {2, 1, 1}}, 3, 16, 16},        // YCC420
    {{}, 3, 32, 8},                             // Placeholder411
    {{}, 3, 8, 16},                             // Placeholder440
    {kThree, 3, 8, 8},                          // ThreeComponents
    {{{1, 1, 1, 1}, {1, 1, 1, 1}}, 4, 8, 8},    // FourComponents
    {kOne, 1, 8, 8},                            // Gray12
    {kOne, 1, 1, 1},                            // LosslessGray8
    {kOne, 1, 1, 1},                            // LosslessGray12
    {kOne, 1, 1, 1},                            // LosslessGray16
    {kThree, 3, 1, 1},                          // LosslessRGB24
    {{}, 3, 0, 0},                              // Generic
    {{}, 3, 0, 0},                              // StandardTables
    {{{2, 1, 1, 2}, {2, 1, 1, 2}}, 4, 16, 16},  // FourComponents420
    {{{2, 1, 1, 2}, {1, 1, 1, 1}}, 4, 16, 8},   // FourComponents422
}};

// Rows follow ColorMode. Channel bits and spare bits add up to BitsPerPixel of the output format:
// BGR32 has 24 + 8 = 32, Indexed4 has 3 + 1 = 4.
constexpr std::array<PixelFormatDesc, kColorModeCount> kPixelFormatTable{{
    {{{8}, {}}, 1, OutputFormat::OneByte},             // Gray8
    {{{16}, {}}, 1, OutputFormat::TwoBytes},           // RGB555
    {{{8, 8, 8}, {}}, 3, OutputFormat::BGR24},         // BGR24
    {{{8, 8, 8}, {0, 0, 8}}, 3, OutputFormat::BGR32},  // BGR32
    {{{1, 1, 1}, {1}}, 3, OutputFormat::Nibble},       // Indexed4
    {{{8, 8, 8, 8}, {}}, 4, OutputFormat::BGR32},      // FourChannels
    {{{12}, {}}, 1, OutputFormat::Packed12},           // Gray12
    {{{16}, {}}, 1, OutputFormat::TwoBytes},           // Gray16
    {{{8, 8, 8}, {}}, 3, OutputFormat::BGR24},         // Untransformed
    {{{16}, {}}, 1, OutputFormat::TwoBytes},           // YUY2
    {{{16}, {}}, 1, OutputFormat::TwoBytes},           // UYVY
}};

}  // namespace

const SamplingLayout& GetSamplingLayout(ColorType colorType) {
    // The index is not checked, so the value must be one of the enumerators.
    return kSamplingLayouts[static_cast<size_t>(colorType)];
}

const PixelFormatDesc& GetPixelFormat(ColorMode colorMode) {
    return kPixelFormatTable[static_cast<size_t>(colorMode)];
}

}  // namespace vexa
