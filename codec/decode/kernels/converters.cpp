/*
 * Turns decoded MCU samples into rows of output pixels. MakeConverterSetup works out once where
 * each pixel finds its samples; the Convert functions then pick a pixel function, which
 * ConvertPixels applies to the MCUs of a run, and the type it returns decides how a row is
 * written. Samples are signed 16-bit numbers in units of 1/256 level around the middle of the
 * range, while the colour arithmetic works in 1/64 level.
 */
#include "codec/decode/kernels/converters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "codec/app_formats.h"
#include "codec/decode/kernels/color_constants.h"
#include "codec/decode/kernels/pixel_rows.h"

namespace vexa {
namespace {

constexpr int kChromaSteps = 1 << (16 - kChromaIndexShift);
constexpr int kHighestLevel = 255 << kLevelShift;
constexpr int kHighestGray12 = 4095;

// The product needs 64 bits, as 28,352,000 times 512 overflows 32. For blue, one quarter level
// below neutral gives -28.352, cut to -28 and then floored to -29; two below gives -56.704 and
// stays at -56, being past flooredSteps.
constexpr int16_t ChromaTerm(ChromaFactor factor, int quarters) {
    const int64_t product = int64_t{factor.millionths} * quarters;
    const bool floored = product < 0 && std::max(quarters, -quarters) <= factor.flooredSteps;
    return static_cast<int16_t>(product / kMillion - (floored ? 1 : 0));
}

struct ChromaTerms {
    int16_t cbToBlue;
    int16_t cbToGreen;
    int16_t crToGreen;
    int16_t crToRed;
};

// From the lowest chroma to the highest. The terms leave the rounding of the final shift to the luminance.
constexpr auto kChromaToRGBTable = [] {
    std::array<ChromaTerms, kChromaSteps> table{};
    for (int index = 0; index < kChromaSteps; ++index) {
        const int quarters = index - kChromaSteps / 2;
        table[index] = {ChromaTerm(kCbToBlue, quarters), ChromaTerm(kCbToGreen, quarters),
                        ChromaTerm(kCrToGreen, quarters), ChromaTerm(kCrToRed, quarters)};
    }
    return table;
}();

// The samples of one pixel, by component.
struct Pixel {
    const ConverterSetup& setup;
    const int16_t* mcu;
    int x;
    int y;

    int operator[](int component) const { return mcu[setup.maps[component].row[y] + setup.maps[component].column[x]]; }
};

// In units of 1/64 level, with the rounding of the final shift, and not yet clamped.
struct Levels {
    int blue;
    int green;
    int red;
};

// A 16-bit sample gives 0 to 16383, so gray cannot fall below zero, but with the rounding added
// the top reaches level 256 and needs the clamp.
int Luminance(int sample) {
    return (sample >> kSampleToLevelShift) + kMidLevel;
}

uint8_t ClampLevel(int level) {
    return ClampByte(level >> kLevelShift);
}

Color ClampLevels(Levels levels) {
    return {ClampLevel(levels.blue), ClampLevel(levels.green), ClampLevel(levels.red)};
}

// Cuts the fraction off: a sample of 255 gives 128 here but 129 in RoundedGray. A 16-bit sample
// ends up within 0 to 255 without a clamp.
uint8_t TopByte(int sample) {
    return static_cast<uint8_t>((sample >> 8) + 128);
}

uint8_t Inverted(uint8_t value) {
    return static_cast<uint8_t>(~value);
}

uint8_t RoundedGray(Pixel pixel) {
    return ClampLevel(Luminance(pixel[0]) + kLevelRounding);
}

uint8_t TruncatedGray(Pixel pixel) {
    return TopByte(pixel[0]);
}

uint16_t Gray12(Pixel pixel) {
    // From 1/64 to 1/16 level, rounded. The highest sample gives (16383 + 2) >> 2 = 4096, one too
    // many for twelve bits, hence the limit.
    return static_cast<uint16_t>(std::min((Luminance(pixel[0]) + 2) >> 2, kHighestGray12));
}

template <auto grayOf>
Color GrayAsColor(Pixel pixel) {
    const uint8_t gray = grayOf(pixel);
    return {gray, gray, gray};
}

Levels TableLevels(Pixel pixel) {
    const int luminance = Luminance(pixel[0]) + kLevelRounding;
    // The shift takes a 16-bit sample to between -512 and 511, so the index stays within the
    // table. A Cb of 6400 is 100 quarter levels and adds 2835 to blue, about 44 levels.
    const ChromaTerms& cb = kChromaToRGBTable[(pixel[1] >> kChromaIndexShift) + kChromaSteps / 2];
    const ChromaTerms& cr = kChromaToRGBTable[(pixel[2] >> kChromaIndexShift) + kChromaSteps / 2];
    return {luminance + cb.cbToBlue, luminance + cb.cbToGreen + cr.crToGreen, luminance + cr.crToRed};
}

Color TableColor(Pixel pixel) {
    return ClampLevels(TableLevels(pixel));
}

Color MmxColor(Pixel pixel) {
    const int luminance = Luminance(pixel[0]) + kLevelRounding;
    const int cb = pixel[1];
    const int cr = pixel[2];
    // The shift rounds down, so green's terms, being subtracted, end up rounded up. Folding them
    // into one sum or negating the factors would change some results.
    return ClampLevels({luminance + (cb * kMmxCbToBlue >> 16),
                        luminance - (cb * kMmxCbToGreen >> 16) - (cr * kMmxCrToGreen >> 16),
                        luminance + (cr * kMmxCrToRed >> 16)});
}

Color AltTransformColor(Pixel pixel) {
    constexpr int kWeightShift = 13;
    const Levels levels = TableLevels(pixel);
    // The clamp comes before the mix, whose weights add up to 8192 or 8193 and whose result is
    // cast to a byte unclamped. For full white the first mix gives 16320 * 8193 >> 19 = 255.
    const int blue = std::clamp(levels.blue, 0, kHighestLevel);
    const int green = std::clamp(levels.green, 0, kHighestLevel);
    const int red = std::clamp(levels.red, 0, kHighestLevel);
    const auto mix = [&](int ofRed, int ofGreen, int ofBlue) {
        return static_cast<uint8_t>((ofRed * red + ofGreen * green + ofBlue * blue) >> (kWeightShift + kLevelShift));
    };
    return {mix(145, 897, 7151), mix(731, 7067, 394), mix(4284, 2841, 1067)};
}

Color UntransformedColor(Pixel pixel) {
    const auto& [red, green, blue] = pixel.setup.rgbComponents;
    return {TopByte(pixel[blue]), TopByte(pixel[green]), TopByte(pixel[red])};
}

uint8_t StoredBlack(Pixel pixel) {
    return pixel.setup.componentCount > 3 ? TopByte(pixel[3]) : UINT8_MAX;
}

// What the coloured inks leave of the light that the black ink lets through.
Color Subtract(int light, uint8_t cyan, uint8_t magenta, uint8_t yellow) {
    // In Color's order of blue, green, red: yellow takes from blue, magenta from green and cyan
    // from red. Light of 200 and cyan of 30 leave a red of 170; more ink than light leaves 0.
    return {ClampByte(light - yellow), ClampByte(light - magenta), ClampByte(light - cyan)};
}

Color CmykColor(Pixel pixel) {
    return Subtract(Inverted(StoredBlack(pixel)), TopByte(pixel[0]), TopByte(pixel[1]), TopByte(pixel[2]));
}

// Adobe stores all four inks inverted.
Color AdobeCmykColor(Pixel pixel) {
    const auto ink = [&](int component) { return Inverted(TopByte(pixel[component])); };
    return Subtract(StoredBlack(pixel), ink(0), ink(1), ink(2));
}

// In Adobe's YCCK the transform yields the coloured inks, and only black is inverted.
Color AdobeYcckColor(Pixel pixel) {
    const Color inks = TableColor(pixel);
    return Subtract(StoredBlack(pixel), inks.red, inks.green, inks.blue);
}

// The functions that yield Inks read component 3 whatever componentCount says, so they are for
// images with four components.
Inks AdobeYcckInks(Pixel pixel) {
    const Color inks = TableColor(pixel);
    return {inks.red, inks.green, inks.blue, Inverted(TopByte(pixel[3]))};
}

Inks StoredInks(Pixel pixel) {
    return {TopByte(pixel[0]), TopByte(pixel[1]), TopByte(pixel[2]), TopByte(pixel[3])};
}

Inks InvertedInks(Pixel pixel) {
    Inks inks = StoredInks(pixel);
    for (uint8_t& ink : inks) ink = Inverted(ink);
    return inks;
}

// Only Color and uint16_t values are fitted to setup.format. Single bytes and inks are copied as
// they are, so the caller has to choose a valueOf that matches the format.
template <auto valueOf>
[[gnu::flatten]] void ConvertPixels(const ConverterSetup& setup, const McuRun& run) {
    using Value = decltype(valueOf(std::declval<Pixel>()));
    const ptrdiff_t mcuSamples = ptrdiff_t{setup.blocksPerMcu} * kBlockSize;
    // Multiplied before it is divided, so that 16 pixels of 12 bits come to 24 bytes.
    const ptrdiff_t mcuBytes = setup.mcuWidth * BitsPerPixel(setup.format) / 8;
    std::array<Value, kMaxMcuSide> values;
    // Samples and rows are addressed from MCU 0, not from run.begin, so a band can be converted in
    // several runs with the same pointers.
    for (int mcu = run.begin; mcu < run.end; ++mcu) {
        for (int y = 0; y < setup.mcuHeight; ++y) {
            for (int x = 0; x < setup.mcuWidth; ++x) values[x] = valueOf({setup, run.samples + mcu * mcuSamples, x, y});
            const std::span<const Value> row(values.data(), setup.mcuWidth);
            uint8_t* destination = run.rows[y] + mcu * mcuBytes;
            if constexpr (std::is_same_v<Value, Color>) {
                WriteColors(setup.format, row, y, destination);
            } else if constexpr (std::is_same_v<Value, uint16_t>) {
                WriteGray12(setup.format, row, destination);
            } else {
                std::memcpy(destination, row.data(), row.size_bytes());
            }
        }
    }
}

// Coarser components are repeated, not smoothed. In a 16 by 16 MCU, a first component with factors
// 2 by 2 gives pixel (9, 9) the row offset 2 * 64 + 8 and the column offset 64 + 1: sample 201, in
// its fourth block. A 1 by 1 component starting at block 4 gives 4 * 64 + 32 and 4: sample 292,
// which pixel (8, 8) shares.
SampleMap MapSamples(const SamplingLayout& layout, int component, int firstBlock) {
    const int h = layout.factors.h[component];
    const int v = layout.factors.v[component];
    SampleMap map;
    for (int y = 0; y < layout.mcuHeight; ++y) {
        const int row = y * v * kBlockSide / layout.mcuHeight;
        map.row[y] =
            static_cast<uint16_t>((firstBlock + row / kBlockSide * h) * kBlockSize + row % kBlockSide * kBlockSide);
    }
    for (int x = 0; x < layout.mcuWidth; ++x) {
        const int column = x * h * kBlockSide / layout.mcuWidth;
        map.column[x] = static_cast<uint16_t>(column / kBlockSide * kBlockSize + column % kBlockSide);
    }
    return map;
}

}  // namespace

// The flags, options, adobeTransform and rgbComponents are not set here, although the CMYK and
// untransformed converters read them.
ConverterSetup MakeConverterSetup(const SamplingLayout& layout, OutputFormat format) {
    ConverterSetup setup;
    setup.format = format;
    setup.mcuWidth = layout.mcuWidth;
    setup.mcuHeight = layout.mcuHeight;
    setup.componentCount = layout.componentCount;
    for (int component = 0; component < layout.componentCount; ++component) {
        // Until the loop ends, blocksPerMcu is the number of the component's first block: for
        // factors 2 by 2, 1 by 1 and 1 by 1 it runs 0, 4, 5 and ends at 6.
        setup.maps[component] = MapSamples(layout, component, setup.blocksPerMcu);
        setup.blocksPerMcu += layout.factors.h[component] * layout.factors.v[component];
    }
    return setup;
}

void ConvertGrayMCU(const ConverterSetup& setup, const McuRun& run) {
    if (setup.format == OutputFormat::OneByte) return ConvertPixels<RoundedGray>(setup, run);
    ConvertPixels<GrayAsColor<RoundedGray>>(setup, run);
}

// Writes one byte for each pixel whatever setup.format says, so it suits one-byte gray only.
void ConvertGrayMCU_MMX(const ConverterSetup& setup, const McuRun& run) {
    ConvertPixels<TruncatedGray>(setup, run);
}

void ConvertGray12MCU(const ConverterSetup& setup, const McuRun& run) {
    const bool keepsTwelveBits = setup.format == OutputFormat::TwoBytes || setup.format == OutputFormat::Packed12;
    if (keepsTwelveBits) return ConvertPixels<Gray12>(setup, run);
    ConvertGrayMCU(setup, run);
}

void ConvertYCCMCU(const ConverterSetup& setup, const McuRun& run) {
    ConvertPixels<TableColor>(setup, run);
}

void ConvertYCCMCU_MMX(const ConverterSetup& setup, const McuRun& run) {
    ConvertPixels<MmxColor>(setup, run);
}

void ConvertGenericMCU(const ConverterSetup& setup, const McuRun& run) {
    if (setup.componentCount < 3) return ConvertPixels<GrayAsColor<TruncatedGray>>(setup, run);
    ConvertYCCMCU(setup, run);
}

void ConvertAltTransformMCU(const ConverterSetup& setup, const McuRun& run) {
    // With another component count the rows keep what they held.
    if (setup.componentCount == 3) ConvertPixels<AltTransformColor>(setup, run);
}

void ConvertUntransformedMCU(const ConverterSetup& setup, const McuRun& run) {
    if (setup.componentCount < 3) return ConvertGenericMCU(setup, run);
    ConvertPixels<UntransformedColor>(setup, run);
}

void ConvertCMYKToBGRMCU(const ConverterSetup& setup, const McuRun& run) {
    const bool adobe = setup.flags.Has(StreamFlag::Adobe);
    if (setup.options.Has(OptionFlag::Ycck)) {
        return adobe ? ConvertPixels<AdobeYcckColor>(setup, run) : ConvertYCCMCU(setup, run);
    }
    return adobe ? ConvertPixels<AdobeCmykColor>(setup, run) : ConvertPixels<CmykColor>(setup, run);
}

void ConvertCMYKMCU(const ConverterSetup& setup, const McuRun& run) {
    // Tested before Indexed, because these samples become inks only through the colour transform.
    // The choice goes by adobeTransform here, but by the Ycck option in ConvertCMYKToBGRMCU.
    if (setup.flags.Has(StreamFlag::Adobe) && setup.adobeTransform != kAdobeNoTransform) {
        return ConvertPixels<AdobeYcckInks>(setup, run);
    }
    if (setup.flags.Has(StreamFlag::Indexed)) return ConvertPixels<StoredInks>(setup, run);
    ConvertPixels<InvertedInks>(setup, run);
}

void ConvertNothingMCU(const ConverterSetup& /*setup*/, const McuRun& /*run*/) {}

}  // namespace vexa
