/*
 * Measures the inverse DCT kernels against a floating-point transform and pins their exact integer
 * results. Basis supplies the reference weights, LargestError quantises a picture and compares the
 * two inverse transforms, and FlatBlock covers blocks with nothing but a DC coefficient. Closeness
 * alone would let a change of rounding through, so the last test also compares checksums of the
 * samples. Results are 16-bit, with 256 units to a level for the 8-bit kernels and 16 for the
 * 12-bit one.
 */
#include "codec/decode/kernels/inverse_dct.h"

#include <doctest/doctest.h>

#include <cmath>
#include <numbers>

#include "tests/codec/decode/kernels/fixtures.h"

namespace vexa::test {
namespace {

using Values = std::array<double, kBlockSize>;

// The weight of a coefficient in a sample (T.81 A.3.3).
double Basis(int coefficient, int sample) {
    // Built once, and indexed by frequency * 8 + position. The divisors make the transform
    // orthonormal, so the same weights serve both directions; the DC weight of a sample is 1/8.
    static const Values kCosines = [] {
        Values cosines{};
        for (int k = 0; k < kBlockSize; ++k) {
            const int frequency = k / 8;
            cosines[k] =
                std::cos((2 * (k % 8) + 1) * frequency * std::numbers::pi / 16) / std::sqrt(frequency == 0 ? 8 : 4);
        }
        return cosines;
    }();
    return kCosines[coefficient / 8 * 8 + sample / 8] * kCosines[coefficient % 8 * 8 + sample % 8];
}

// Quantises a picture's block, and gives the kernel's largest distance in levels from the exact inverse transform.
double LargestError(InverseDCTRoutine kernel, int precision, const Values& picture, const QuantTable& table) {
    Block block{};
    Values exact{};
    for (int k = 0; k < kBlockSize; ++k) {
        // The table is in zigzag order and the block in natural order, hence the lookup.
        const int quantizer = table[kNaturalToZigzag[k]];
        double sum = 0;
        for (int sample = 0; sample < kBlockSize; ++sample) sum += picture[sample] * Basis(k, sample);
        block[k] = static_cast<int16_t>(std::lround(sum / quantizer));
        // The reference is built from the rounded coefficients, so the loss from quantising does
        // not count as an error of the kernel.
        for (int sample = 0; sample < kBlockSize; ++sample) exact[sample] += block[k] * quantizer * Basis(k, sample);
    }
    const Samples samples = Transform(kernel, block, MakeRecord(table));
    const double unit = 1 << (16 - precision);
    double largest = 0;
    for (int k = 0; k < kBlockSize; ++k) {
        // The reference is clamped like a 16-bit sample, because quantised noise can overshoot the
        // range. Dividing by `unit`, 256 or 16, turns the distance into levels.
        largest = std::max(largest, std::abs(samples[k] - std::clamp(exact[k] * unit, -32768.0, 32767.0)) / unit);
    }
    return largest;
}

Samples FlatBlock(InverseDCTRoutine kernel, int dc, uint16_t quantizer = 1) {
    return Transform(kernel, {{static_cast<int16_t>(dc)}}, UniformRecord(quantizer));
}

Samples All(int sample) {
    // Written with parentheses, as braces would choose the list constructor and make a vector of
    // two elements.
    Samples samples(kBlockSize, static_cast<int16_t>(sample));
    return samples;
}

TEST_CASE("Dequantisers carry the scale factors for every quantiser up to 65535") {
    CHECK(UniformRecord(1).dequant[0] == 131072);
    CHECK(UniformRecord(0).dequant[0] == 0);
    for (const uint16_t quantizer : std::initializer_list<uint16_t>{1, 3, 255, 256, 32767, 32768, 65535}) {
        const QuantRecord record = UniformRecord(quantizer);
        for (int k = 0; k < kBlockSize; ++k) {
            // For k = 0 and quantiser 1 this is 2^20 / 8 = 131072, as checked above. At k = 9 and
            // 65535 it reaches about 1.65e10, more than 32 bits can hold.
            const double exact = quantizer * Basis(k, 0) * (1 << 20);
            CHECK(static_cast<double>(record.dequant[k]) == doctest::Approx(exact).epsilon(0.001));
        }
    }
}

TEST_CASE("A block with only a DC coefficient is flat, and clamped to the range of a sample") {
    for (const InverseDCTRoutine kernel : {InverseDCT, InverseDCT_MMX, InverseDCT_SSE}) {
        for (const int dc : {0, 127, 1023, 1024, -1024, -1025}) {
            // One DC unit is an eighth of a level, or 32 units of a sample. 1023 gives 32736 and
            // fits, while 1024 would give 32768 and stops at 32760, the upper limit of these
            // kernels. -1024 lands exactly on -32768.
            CHECK(FlatBlock(kernel, dc) == All(std::clamp(32 * dc, -32768, 32760)));
        }
    }
    for (const int dc : {0, 16383, 16384, -16384, -16385}) {
        CHECK(FlatBlock(InverseDCT12, dc) == All(std::clamp(2 * dc, -32768, 32767)));
    }
    CHECK(FlatBlock(InverseDCT12, 1, 32768) == All(32767));
    // The unclamped value, 2 * -32768 * 65535 = -4294901760, does not fit in 32 bits, and still
    // has to end at the lower limit.
    CHECK(FlatBlock(InverseDCT12, -32768, 65535) == All(-32768));
}

TEST_CASE("A dequantised value beyond 16 bits is kept, saturated or wrapped, as the level has it") {
    CHECK(FlatBlock(InverseDCT, 16383) == All(32760));
    CHECK(FlatBlock(InverseDCT_MMX, 16383) == All(32760));
    // 32 * 16383 is 524256, and its low 16 bits read as a signed number are -32. The other two
    // kernels stop at their upper limit.
    CHECK(FlatBlock(InverseDCT_SSE, 16383) == All(-32));
}

TEST_CASE("Every kernel stays close to the exact transform, on noise and on black and white patterns") {
    struct Case {
        InverseDCTRoutine kernel;
        int precision;
        double tolerance;
    };
    for (const Case& test :
         {Case{InverseDCT, 8, 1.5}, {InverseDCT_MMX, 8, 2.5}, {InverseDCT_SSE, 8, 1.5}, {InverseDCT12, 12, 2}}) {
        // Seeded anew for each kernel, so the three 8-bit kernels meet the same tables and noise.
        Random random(1);
        const int half = 1 << (test.precision - 1);
        double largest = 0;
        for (int pattern = 0; pattern < 256; ++pattern) {
            const auto table = RandomValues<QuantTable>(random, 1, 30);
            Values stripes{};
            // Bit k % 8 of `pattern` decides whether a column is white or black, so the 256
            // patterns cover every arrangement of vertical stripes.
            for (int k = 0; k < kBlockSize; ++k) stripes[k] = (pattern >> k % 8 & 1) != 0 ? half - 1 : -half;
            for (const Values& picture : {stripes, RandomValues<Values>(random, -half, half - 1)}) {
                largest = std::max(largest, LargestError(test.kernel, test.precision, picture, table));
            }
        }
        CHECK(largest < test.tolerance);
    }
}

// The checksums come from a separate model of the four arithmetics in unbounded integers.
TEST_CASE("Each kernel keeps its own rounding and wrapping to the last bit") {
    struct Case {
        InverseDCTRoutine kernel;
        int largestQuantizer;
        int amplitude;
        uint32_t checksum;
    };
    // Small quantisers and amplitudes exercise the rounding; those up to 32767 drive the values
    // far out of range, where clamping and wrapping show.
    const std::vector<Case> cases{
        {InverseDCT, 20, 12, 0x9C1AEDD0},           {InverseDCT_MMX, 20, 12, 0x74B34D28},
        {InverseDCT_SSE, 20, 12, 0x96A7B1B8},       {InverseDCT12, 20, 100, 0x6484B30B},
        {InverseDCT, 32767, 32767, 0x9B3C0470},     {InverseDCT_MMX, 32767, 32767, 0xD4303C80},
        {InverseDCT_SSE, 32767, 32767, 0x5C0362F8},
    };
    for (const Case& test : cases) {
        Random random(1);
        uint32_t checksum = 0;
        for (int round = 0; round < 100; ++round) {
            // The table is drawn before the block, from a generator restarted for each case.
            // Another order or number of draws would change every checksum. A quantiser may be 0
            // here.
            const QuantRecord record = MakeRecord(RandomValues<QuantTable>(random, 0, test.largestQuantizer));
            const auto block = RandomValues<Block>(random, -test.amplitude, test.amplitude);
            // Unsigned arithmetic wraps modulo 2^32, also for negative samples, and the factor 31
            // makes the order of the samples count.
            for (const int sample : Transform(test.kernel, block, record)) checksum = checksum * 31 + sample;
        }
        CHECK(checksum == test.checksum);
    }
}

}  // namespace
}  // namespace vexa::test
