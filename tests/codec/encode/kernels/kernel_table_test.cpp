/*
 * Holds the vector kernels to bit-exact agreement with the portable ones. CompareWithPortable
 * calls a function once for each kernel table that can run and compares the outputs, so the
 * function must build the same input on every call. The tests therefore draw their random data
 * beforehand and let the function create fresh output buffers. They cover the pixel fetchers, the
 * forward DCTs and the Huffman coder.
 */
#include <doctest/doctest.h>

#include "codec/encode/sequential_coder.h"
#include "tests/codec/encode/kernels/fixtures.h"

namespace vexa::test {
namespace {

// Runs `kernelOutput` on each vector table that the processor can run, and on the portable one.
void CompareWithPortable(auto kernelOutput) {
    const auto expected = kernelOutput(GetEncodeKernelTable(InstructionSet::Portable));
    for (const InstructionSet instructions : {InstructionSet::Sse2, InstructionSet::Avx2}) {
        CAPTURE(instructions);
        // The comparison relies on the instruction sets being declared from least to most capable.
        // A warning does not fail the test; it only shows that a table was left out.
        WARN_MESSAGE(instructions <= GetInstructionSet(), "Not checked: this processor lacks the instructions.");
        // Running a table above the processor's level could stop the whole program with an illegal
        // instruction.
        if (instructions > GetInstructionSet()) continue;
        CHECK(kernelOutput(GetEncodeKernelTable(instructions)) == expected);
    }
}

void CompareFetchers(ColorType type, ColorMode mode, auto select) {
    CAPTURE(type);
    CAPTURE(mode);
    const ColorGeometry geometry = PlanSource({type, mode}).geometry;
    std::mt19937 random(4);
    // One or two MCUs leave little for a wide loop, while 41 and 42 give long rows that end at
    // different places. Even counts use only the bytes 0 and 255, odd counts use any byte.
    for (const int mcuCount : {1, 2, 41, 42}) {
        const size_t rowSize = RowSize(geometry, mcuCount * geometry.layout.mcuWidth);
        const InputRows pixels = RandomRows(rowSize, geometry.layout.mcuHeight, random, mcuCount % 2 == 0);
        CompareWithPortable([&](const EncodeKernelTable& table) {
            std::vector<Block> blocks(static_cast<size_t>(mcuCount) * geometry.blocksPerMcu);
            select(table.fetch)(pixels.Addresses().data(), mcuCount, blocks.data());
            return blocks;
        });
    }
}

TEST_CASE("The vector fetchers equal the portable ones") {
    CompareFetchers(ColorType::Gray, ColorMode::Gray8, [](const FetchKernels& kernels) { return kernels.gray; });
    // Pointers to members name a kernel without binding it to a table, so the same choice can be
    // made from each table in turn.
    const std::pair<ColorMode, ColorFetchers FetchKernels::*> inputs[] = {{ColorMode::BGR24, &FetchKernels::bgr24},
                                                                          {ColorMode::BGR32, &FetchKernels::bgr32},
                                                                          {ColorMode::YUY2, &FetchKernels::yuy2},
                                                                          {ColorMode::UYVY, &FetchKernels::uyvy}};
    const std::pair<ColorType, BlockFetchRoutine ColorFetchers::*> samplings[] = {
        {ColorType::YCC444, &ColorFetchers::to444},
        {ColorType::YCC422, &ColorFetchers::to422},
        {ColorType::YCC420, &ColorFetchers::to420}};
    for (const auto& input : inputs) {
        for (const auto& sampling : samplings) {
            // The first member pointer picks the routines for the input format, the second picks
            // the one for the sampling, which makes 4 * 3 = 12 combinations.
            CompareFetchers(sampling.first, input.first,
                            [&](const FetchKernels& kernels) { return (kernels.*input.second).*sampling.second; });
        }
    }
}

TEST_CASE("The vector forward DCTs equal the portable ones") {
    constexpr int kCount = 1001;
    std::mt19937 random(5);
    std::vector<Block> samples(kCount);
    for (int number = 0; number < kCount; ++number) samples[number] = HardSamples(number, random);
    for (const unsigned largest : {1, 2, 40, 32767}) {
        QuantTable quantizers;
        // The range is 1 to `largest`, so the first round divides by 1 throughout and the last
        // goes up to 32767.
        for (uint16_t& quantizer : quantizers) quantizer = static_cast<uint16_t>(1 + random() % largest);
        EncoderQuantTable quant;
        BuildQuantTable(quantizers, quant);
        CompareWithPortable([&](const EncodeKernelTable& table) {
            std::vector<std::vector<Block>> results;
            for (const auto transform :
                 {table.mmx.precision8, table.mmx.precision12, table.sse.precision8, table.sse.precision12}) {
                // Each call transforms its own copy in place, since it would otherwise start from
                // the previous kernel's coefficients.
                transform(results.emplace_back(samples).data(), kCount, 1, quant);
                // This takes 250 blocks at a distance of four, the last at index 996. The whole
                // array is compared, so the blocks in between must match as well.
                transform(results.emplace_back(samples).data(), kCount / 4, 4, quant);
            }
            return results;
        });
    }
}

TEST_CASE("The vector Huffman coders equal the portable one, and the longest codes stay within their room") {
    constexpr int kCount = 500;
    std::mt19937 random(6);
    std::uniform_int_distribution shift(0, 15);
    HuffCodeTable codes;
    // Every symbol gets a code of the greatest length with random bits. They need not form a valid
    // prefix code, because nothing is decoded.
    for (SymbolCode& code : codes) code = {kMaxCodeLength, static_cast<uint16_t>(random())};
    std::vector<Block> blocks(kCount);
    for (unsigned number = 0; number < kCount; ++number) {
        for (int16_t& value : blocks[number]) {
            // Block 0 of every fifty has all its values drawn, and block 49 about one in fifty, so
            // the zero runs go from none to long ones.
            if (random() % (1 + number % 50) == 0) {
                // The shift spreads the magnitudes over all sizes; a shift of 15 leaves only 0 or
                // -1.
                value = static_cast<int16_t>(static_cast<int16_t>(random()) >> shift(random));
            }
        }
    }
    // These two blocks reach both ends of the 16-bit range, and the DC falls by 65535 from the
    // first to the second, which no longer fits in 16 bits.
    blocks[0].fill(INT16_MAX);
    blocks[1].fill(INT16_MIN);
    for (const int count : {1, kCount}) {
        CompareWithPortable([&](const EncodeKernelTable& table) {
            // The predictor is reached through a pointer, so it starts from zero again for each
            // table.
            int predictor = 0;
            const BlockEncoder coder{codes.data(), codes.data(), &predictor};
            Bytes bits(static_cast<size_t>(count) * kMaxCodedBlockSize + kCodedBitsSlack);
            const int bitCount = table.encodeMcus(blocks.data(), count, &coder, 1, bits.data());
            // The whole buffer is returned, so the bytes after the last bit must agree too.
            return std::pair(bitCount, bits);
        });
    }
}

}  // namespace
}  // namespace vexa::test
