/*
 * Tests the kernels that turn the samples of an MCU into packed output pixels. Samples are signed
 * 16-bit values with 256 units to a level and zero at level 128, and they lie block after block,
 * component after component. The colour tests recompute each pixel with a scalar model and count
 * differences, the format tests compare the first bytes of a row with literals, and the sampling
 * test builds its expected rows from random planes. Each of them goes through Convert, which
 * allocates the rows and calls the kernel.
 */
#include "codec/decode/kernels/converters.h"

#include <doctest/doctest.h>

#include "tests/codec/decode/kernels/fixtures.h"

namespace vexa::test {
namespace {

// One row of an MCU that has one flat block for each component.
Bytes FlatRow(OutputConverter converter, OutputFormat format, std::initializer_list<int> components, int y = 0) {
    // Components that are not listed keep a factor of 0, which MakeLayout takes as absent. With
    // all used factors at 1, the MCU is a single block in size and the row has 8 pixels.
    SamplingFactors factors;
    std::fill_n(factors.h.begin(), components.size(), 1);
    factors.v = factors.h;
    Samples samples;
    for (const int sample : components) samples.insert(samples.end(), kBlockSize, static_cast<int16_t>(sample));
    return Convert(converter, MakeConverterSetup(MakeLayout(factors), format), samples)[y];
}

// Gives the sample for an 8-bit level: 128 becomes 0, 0 becomes -32768, and 130 becomes 512.
constexpr int Level(int level) {
    return (level - 128) * 256;
}

// Sixteen times the JFIF coefficients, rounded towards zero, with five entries one lower.
Bytes TablePixel(int y, int cb, int cr) {
    // Works on the upper ten bits of the chroma, a step from -512 to 511, and in integers, so that
    // the model itself has no rounding error. For blue at step -1, 16 * 1.772 gives -28.352, cut
    // to -28 and then lowered to -29.
    const auto term = [](int64_t millionths, int chroma, int lowered, int alsoLowered = 0) {
        const int step = chroma >> 6;
        // An unused `alsoLowered` is 0, so without the test for step 0 that entry would be lowered
        // as well.
        const bool lower = step != 0 && (step == lowered || step == alsoLowered);
        return static_cast<int>(16 * millionths * step / 1'000'000) - (lower ? 1 : 0);
    };
    const auto byte = [&](int sum) {
        // The luminance becomes 0 to 16383, in sixty-fourths of a level, the same unit as `sum`.
        // Adding 32 before the shift rounds to nearest: y = 0 gives (8192 + 32) >> 6 = 128.
        return static_cast<uint8_t>(std::clamp(((y + 32768) / 4 + sum + 32) >> 6, 0, 255));
    };
    return {byte(term(1'772'000, cb, -1)), byte(term(-344'136, cb, 1, 2) + term(-714'136, cr, 1)),
            byte(term(1'402'000, cr, -1))};
}

Bytes MmxPixel(int y, int cb, int cr) {
    const auto byte = [&](int sum) {
        return static_cast<uint8_t>(std::clamp(((y + 32768) / 4 + sum + 32) >> 6, 0, 255));
    };
    // Uses the whole chroma value, not its step of 64. The shift rounds down and the green terms
    // are negated only afterwards, so the order matters: cb = -1 gives -5638 >> 16 = -1 and adds
    // 1, whereas cb = 1 adds 0.
    return {byte(cb * 29028 >> 16), byte(-(cb * 5638 >> 16) - (cr * 11700 >> 16)), byte(cr * 22890 >> 16)};
}

// Each block's luminance runs through the 64 fractions of a level, so an error of one in any term shows in a pixel.
int CountWrongPixels(OutputConverter converter, Bytes (*expected)(int, int, int)) {
    const ConverterSetup setup = MakeConverterSetup(GetSamplingLayout(ColorType::YCC444), OutputFormat::BGR24);
    int wrong = 0;
    for (int chroma = INT16_MIN; chroma <= INT16_MAX; chroma += 64) {
        // Negative chroma pulls blue and red down, so it gets the bright level: 240 - 1.772 * 128
        // is still about 13. Green moves the other way, which is what the negated luminance is
        // for.
        const int luminance = chroma < 0 ? Level(240) : Level(15);
        // Fills the low six bits with varying values without leaving the step: 64 becomes 65 and
        // -64 becomes -1. The table form has to ignore these bits, and the MMX form has to use
        // them.
        const int value = chroma + (chroma >> 6 & 63);
        // Luminances that keep blue and red, and then green, clear of the clamp.
        for (const int base : {luminance, -luminance}) {
            // Two MCUs of three blocks each. The first has `value` in Cb and zero in Cr, the
            // second the reverse, so a wrong pixel points to one chroma.
            Samples samples(6 * size_t{kBlockSize});
            for (int k = 0; k < kBlockSize; ++k) {
                // 4 * k runs from 0 to 252, less than one level, and the division by 4 in the
                // models turns it into the fractions 0 to 63.
                samples[k] = samples[3 * kBlockSize + k] = static_cast<int16_t>(base + 4 * k);
                samples[kBlockSize + k] = samples[5 * kBlockSize + k] = static_cast<int16_t>(value);
            }
            const std::vector<Bytes> rows = Convert(converter, setup, samples);
            for (int k = 0; k < kBlockSize; ++k) {
                const auto pixel = rows[k / 8].begin() + ptrdiff_t{3} * (k % 8);
                wrong += !std::ranges::equal(expected(samples[k], value, 0), std::span(pixel, 3));
                // The second MCU starts 8 pixels, or 24 bytes, further along the same row.
                wrong += !std::ranges::equal(expected(samples[k], 0, value), std::span(pixel + 24, 3));
            }
        }
    }
    return wrong;
}

TEST_CASE("Both colour arithmetics are exact for all 1024 steps of each chroma, with every instruction set") {
    for (const InstructionSet instructions : UsableInstructionSets()) {
        CAPTURE(instructions);
        const DecodeKernelTable kernels = GetDecodeKernelTable(instructions);
        CHECK(CountWrongPixels(kernels.ConvertYCC444MCU, TablePixel) == 0);
        CHECK(CountWrongPixels(kernels.ConvertYCC444MCU_MMX, MmxPixel) == 0);
    }
}

TEST_CASE("Grey is rounded, except by the MMX and the generic converter") {
    CHECK(FlatRow(ConvertGrayMCU, OutputFormat::OneByte, {-32768})[0] == 0);
    CHECK(FlatRow(ConvertGrayMCU, OutputFormat::OneByte, {32760})[0] == 255);
    // Sample 128 is level 128.5, so rounding gives 129 and cutting off gives 128. The 32760 above
    // would round to 256 and has to be clamped to 255.
    CHECK(FlatRow(ConvertGrayMCU, OutputFormat::OneByte, {128})[0] == 129);
    CHECK(FlatRow(ConvertGrayMCU_MMX, OutputFormat::OneByte, {128})[0] == 128);
    CHECK(FlatRow(ConvertGenericMCU, OutputFormat::BGR24, {128}) == Bytes(24, 128));
    CHECK(FlatRow(ConvertGray12MCU, OutputFormat::OneByte, {0})[0] == 128);
}

TEST_CASE("Each output format packs and dithers its pixels") {
    struct Case {
        OutputConverter converter;
        OutputFormat format;
        std::initializer_list<int> components;
        int y;
        Bytes start;
    };
    // A copied initializer_list still refers to the original numbers. These lists are named so
    // that the numbers last as long as the cases that use them.
    const std::initializer_list<int> orange{Level(250), Level(130), Level(60)};
    const std::initializer_list<int> gray{Level(100)};
    // The -8 makes this the lowest sample that still rounds to 0xABC, so a converter that only
    // cuts off the low four bits would give 0xABB.
    const std::initializer_list<int> gray12{(0xABC - 2048) * 16 - 8};
    const std::initializer_list<int> white{32767};
    // In two bytes, orange is 250 / 8 = 31, 130 / 8 = 16 and 60 / 8 = 7, five bits each, together
    // 0x7E07 with the low byte first. Packed12 widens 100, or 0x64, to 0x646 by repeating its
    // upper digit, and two such pixels share the bytes 46 66 64. The fourth byte of a BGR32 pixel
    // has to stay untouched.
    const std::vector<Case> cases{
        {ConvertUntransformedMCU, OutputFormat::BGR24, orange, 0, {60, 130, 250, 60}},
        {ConvertUntransformedMCU, OutputFormat::BGR32, orange, 0, {60, 130, 250, kUnwritten, 60}},
        {ConvertUntransformedMCU, OutputFormat::TwoBytes, orange, 0, {0x07, 0x7E}},
        {ConvertUntransformedMCU, OutputFormat::OneByte, orange, 0, {0xEC, 0xF0, 0xEC, 0xF1}},
        {ConvertUntransformedMCU, OutputFormat::Nibble, orange, 0, {0xBF, 0x9F, 0x9F, 0x9F}},
        {ConvertUntransformedMCU, OutputFormat::Nibble, orange, 6, {0x9B, 0x9F, 0x9F, 0x9F}},
        {ConvertGrayMCU, OutputFormat::Nibble, gray, 1, {0xF0, 0xF0, 0xF0, 0x00}},
        {ConvertGrayMCU, OutputFormat::TwoBytes, gray, 0, {0x8C, 0x31}},
        {ConvertGrayMCU, OutputFormat::Packed12, gray, 0, {0x46, 0x66, 0x64}},
        {ConvertGenericMCU, OutputFormat::OneByte, gray, 0, {0x49, 0x6D}},
        {ConvertGray12MCU, OutputFormat::TwoBytes, gray12, 0, {0xBC, 0x0A}},
        {ConvertGray12MCU, OutputFormat::Packed12, gray12, 0, {0xBC, 0xCA, 0xAB}},
        {ConvertGray12MCU, OutputFormat::TwoBytes, white, 0, {0xFF, 0x0F}},
    };
    for (const Case& test : cases) {
        CAPTURE(&test - cases.data());
        Bytes row = FlatRow(test.converter, test.format, test.components, test.y);
        // Only as many bytes as the case lists are compared; the shortest row, 8 pixels of 4 bits,
        // still has the 4 bytes listed for it.
        row.resize(test.start.size());
        CHECK(row == test.start);
    }
}

TEST_CASE("Every pixel takes its own component's sample, also at ratios of 3:2 and 4:3") {
    const std::vector<SamplingFactors> layouts{
        {{2, 1, 1}, {2, 1, 1}}, {{1, 2, 2}, {1, 2, 2}}, {{3, 2, 1}, {3, 1, 2}}, {{4, 3, 2}, {4, 2, 3}}};
    Random random(1);
    for (const SamplingFactors& factors : layouts) {
        const ConverterSetup setup = MakeConverterSetup(MakeLayout(factors), OutputFormat::BGR24);
        Samples samples;
        PixelRows expected(setup.format, setup.mcuWidth, setup.mcuHeight);
        for (int component = 0; component < 3; ++component) {
            const int width = 8 * factors.h[component];
            const int height = 8 * factors.v[component];
            const auto plane = RandomValues(random, 0, 255, Bytes(static_cast<size_t>(width) * height));
            for (int k = 0; k < width * height; ++k) {
                // Turns the position in the block-by-block sample order into plane coordinates. In
                // a plane 16 wide, k = 70 is item 6 of block 1, at x = 14 and y = 0, and k = 130
                // is item 2 of block 2, at x = 2 and y = 8.
                const int x = k / 64 % (width / 8) * 8 + k % 8;
                const int y = k / 64 / (width / 8) * 8 + k % 64 / 8;
                samples.push_back(static_cast<int16_t>(Level(plane[y * width + x])));
            }
            for (int y = 0; y < setup.mcuHeight; ++y) {
                for (int x = 0; x < setup.mcuWidth; ++x) {
                    // Component 0 goes to the last byte of the pixel. The nearest sample at or
                    // before the pixel is taken, without blending: at 16 samples for 24 pixels, x
                    // = 0 to 5 read samples 0, 0, 1, 2, 2, 3. The row division has to come before
                    // the multiplication by `width`.
                    expected.bytes[y][3 * x + 2 - component] =
                        plane[y * height / setup.mcuHeight * width + x * width / setup.mcuWidth];
                }
            }
        }
        CHECK(Convert(ConvertUntransformedMCU, setup, samples) == expected.bytes);
    }
}

}  // namespace
}  // namespace vexa::test
