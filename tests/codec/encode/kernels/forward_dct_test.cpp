/*
 * Measures the forward DCT kernels against a direct floating-point evaluation of the transform.
 * Transformed runs one kernel on a copy of a block, and the tests compare the quantised result
 * with the exact coefficient, with a flat block's DC, or with the limits at which rounding
 * changes. Kernels for 8 and 12 bits differ in the scale of their samples, so each comparison
 * first divides by that scale.
 */
#include "codec/encode/kernels/forward_dct.h"

#include <doctest/doctest.h>

#include <cmath>
#include <numbers>

#include "tests/codec/encode/kernels/fixtures.h"

namespace vexa::test {
namespace {

// T.81 A.3.3.
double ExactCoefficient(const Block& samples, int position) {
    // The factors make the transform orthonormal: a flat block of value s gives 64 * s * 0.125 = 8
    // * s as its DC.
    const auto basis = [](int frequency, int x) {
        return std::cos((2 * x + 1) * frequency * std::numbers::pi / 16) * (frequency == 0 ? std::sqrt(0.125) : 0.5);
    };
    double sum = 0;
    for (int i = 0; i < kBlockSize; ++i) sum += samples[i] * basis(position % 8, i % 8) * basis(position / 8, i / 8);
    return sum;
}

Block Transformed(ForwardDCTRoutine transform, const Block& samples, const EncoderQuantTable& table) {
    // The kernels work in place, and the caller needs the same samples for the next one.
    Block block = samples;
    transform(&block, 1, 1, table);
    return block;
}

TEST_CASE("Every forward DCT gives the exact transform divided by the quantisers, in zigzag order") {
    struct Kernel {
        ForwardDCTRoutine transform;
        int sampleScale;
        double tolerance;  // In steps, on top of what the rounding of a multiplier explains.
    };
    const Kernel kernels[] = {{ForwardDCT<8>, 128, 1}, {ForwardDCT_MMX<8>, 128, 1.5}, {ForwardDCT_SSE<8>, 128, 1.5},
                              {ForwardDCT<12>, 8, 6},  {ForwardDCT_MMX<12>, 8, 18},   {ForwardDCT_SSE<12>, 8, 11}};
    QuantTable quantizers;
    for (int index = 0; index < kBlockSize; ++index) quantizers[index] = static_cast<uint16_t>(2 + index % 5);
    EncoderQuantTable table;
    BuildQuantTable(quantizers, table);
    std::mt19937 random(1);
    double worst[std::size(kernels)]{};
    // Four kinds of block for each of the 64 frequencies.
    for (int number = 0; number < 4 * kBlockSize; ++number) {
        const Block samples = HardSamples(number, random);
        std::vector<Block> results;
        for (const Kernel& kernel : kernels) results.push_back(Transformed(kernel.transform, samples, table));
        for (int index = 0; index < kBlockSize; ++index) {
            // Results and quantisers are in zigzag order, but the multipliers and the exact
            // transform use natural order.
            const int position = kZigzagToNatural[index];
            const double exact = ExactCoefficient(samples, position) / quantizers[index];
            for (size_t k = 0; k < results.size(); ++k) {
                const double expected = exact / kernels[k].sampleScale;
                // A multiplier is rounded to a whole number and so is off by up to one half. With
                // a multiplier of 64, an expected value of 128 may be off by 128 * 0.5 / 64 = 1.
                const double allowed = std::abs(expected) * 0.5 / table.multipliers[position];
                worst[k] = std::max(worst[k], std::abs(results[k][index] - expected) - allowed);
            }
        }
    }
    // Checking only the worst error gives one message for each kernel instead of one for each
    // coefficient.
    for (size_t k = 0; k < std::size(kernels); ++k) CHECK_MESSAGE(worst[k] <= kernels[k].tolerance, "kernel ", k);
}

TEST_CASE("A flat block has a DC coefficient and nothing else") {
    const EncoderQuantTable table = UniformQuantTable(2);
    for (const ForwardDCTRoutine transform : {ForwardDCT<8>, ForwardDCT_MMX<8>, ForwardDCT_SSE<8>}) {
        for (const int level : {0, 127, 128, 129, 255}) {
            Block samples;
            samples.fill(static_cast<int16_t>((level - 128) * 128));
            Block expected{};
            // For level 255 the samples are 127 * 128 and the DC is 127 * 8 / 2 = 508; levels 127
            // and 129 must give -4 and 4, equally far from zero.
            expected[0] = static_cast<int16_t>((level - 128) * 8 / 2);
            CHECK(Transformed(transform, samples, table) == expected);
        }
    }
}

TEST_CASE("The dead zone is half a step wide at either precision") {
    const EncoderQuantTable table = UniformQuantTable(16);
    // The limits below hold for this multiplier only. One step is then 512 units in
    // QuantizeBlockQ15 and 32 in QuantizeBlock, so results leave zero at 256 and at 16, and -255 /
    // 32 = -7.97 rounds to -8.
    REQUIRE(table.multipliers[0] == 64);
    const auto quantized = [&](auto quantize, int value) {
        Block zigzag;
        quantize({value}, table, zigzag);
        // Index 0 is the DC in both natural and zigzag order, so the reordering does not matter
        // here.
        return zigzag[0];
    };
    CHECK(quantized(QuantizeBlockQ15, 255) == 0);
    CHECK(quantized(QuantizeBlockQ15, -255) == 0);
    CHECK(quantized(QuantizeBlockQ15, 256) == 1);
    CHECK(quantized(QuantizeBlockQ15, -257) == -1);
    CHECK(quantized(QuantizeBlock, 15) == 0);
    CHECK(quantized(QuantizeBlock, 16) == 1);
    CHECK(quantized(QuantizeBlock, -255) == -8);
}

}  // namespace
}  // namespace vexa::test
