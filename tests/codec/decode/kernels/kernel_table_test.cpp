/*
 * Checks vector kernels against the portable ones, byte for byte, on pseudo-random input.
 * ForEachTrial walks the instruction sets, the kinds of input and the run lengths, and passes each
 * combination to a test's lambda, which draws its data through MakeInput. The lambda then runs
 * both kernels on the same data and compares their output. Before that it requires that the
 * table's entry is not the portable function itself, since the comparison would otherwise pass
 * without testing anything.
 */
#include "codec/decode/kernels/kernel_table.h"

#include <doctest/doctest.h>

#include "tests/codec/decode/kernels/fixtures.h"

namespace vexa::test {
namespace {

enum class Input { Small, Any, Extreme };

// The shape supplies the length for containers that have none in their type; for fixed-size ones
// the default is enough.
template <typename Values>
Values MakeInput(Random& random, Input input, const Values& shape = {}) {
    if (input == Input::Small) return RandomValues(random, 0, 12, shape);
    if (input == Input::Any) return RandomValues(random, 0, UINT16_MAX, shape);
    // In a signed 16-bit element the cast turns 0x8000 into -32768 and 0xFFFF into -1, so both
    // ends of the range and the values around zero occur.
    constexpr std::array kExtremes{0, 1, 0x7FFF, 0x8000, 0x8001, 0xFFFF};
    Values values = shape;
    for (auto& value : values) value = static_cast<typename Values::value_type>(kExtremes[random.Between(0, 5)]);
    return values;
}

// Calls check(kernels, random, input, count) for each set of vector kernels, kind of input and length of run.
void ForEachTrial(auto check) {
    // The first set is skipped below, so the list must not be empty, and a list of one runs no
    // check at all.
    const std::vector<InstructionSet> sets = UsableInstructionSets();
    WARN_MESSAGE(sets.back() == InstructionSet::Avx2, "This processor cannot run all the vector kernels.");
    for (const InstructionSet instructions : std::span(sets).subspan(1)) {
        CAPTURE(instructions);
        // Seeding anew for each instruction set gives them the same sequence of inputs.
        Random random(1);
        for (const Input input : {Input::Small, Input::Any, Input::Extreme}) {
            CAPTURE(input);
            for (int count = 1; count <= 9; ++count) check(GetDecodeKernelTable(instructions), random, input, count);
        }
    }
}

TEST_CASE("The vector inverse DCTs give the bytes of the portable one") {
    ForEachTrial([](const DecodeKernelTable& kernels, Random& random, Input input, int count) {
        // The inner parentheses keep doctest from taking the comparison apart to print function
        // pointers.
        REQUIRE((kernels.InverseDCT_SSE != InverseDCT_SSE));
        for (int round = 0; round < 20; ++round) {
            const QuantRecord first = MakeRecord(MakeInput<QuantTable>(random, input));
            const QuantRecord second = MakeRecord(MakeInput<QuantTable>(random, Input::Small));
            const std::array quant{&first, &second};
            // Each block picks one of the two tables, so a run can change tables between
            // neighbouring blocks.
            const Bytes components = RandomValues(random, 0, 1, Bytes(count));
            std::vector<Block> blocks(count);
            for (Block& block : blocks) block = MakeInput<Block>(random, input);
            Samples expected(blocks.size() * kBlockSize);
            Samples actual = expected;
            InverseDCT_SSE({blocks.data(), components.data(), quant.data(), count}, expected.data());
            kernels.InverseDCT_SSE({blocks.data(), components.data(), quant.data(), count}, actual.data());
            CHECK(actual == expected);
        }
    });
}

TEST_CASE("The vector converters give the bytes of the portable ones") {
    struct Case {
        OutputConverter DecodeKernelTable::*entry;
        ColorType colorType;
        std::span<const OutputFormat> formats;
    };
    // These must be static, because the spans in kCases point at them and the lambda uses kCases
    // without a capture.
    static constexpr std::array kGray{OutputFormat::OneByte};
    static constexpr std::array kBgr24{OutputFormat::BGR24};
    static constexpr std::array<Case, 8> kCases{{
        {&DecodeKernelTable::ConvertGrayMCU, ColorType::Gray, kAllFormats},
        {&DecodeKernelTable::ConvertYCC444MCU, ColorType::YCC444, kAllFormats},
        {&DecodeKernelTable::ConvertYCC422MCU, ColorType::YCC422, kAllFormats},
        {&DecodeKernelTable::ConvertYCC420MCU, ColorType::YCC420, kAllFormats},
        {&DecodeKernelTable::ConvertGrayMCU_MMX, ColorType::Gray, kGray},
        {&DecodeKernelTable::ConvertYCC444MCU_MMX, ColorType::YCC444, kBgr24},
        {&DecodeKernelTable::ConvertYCC422MCU_MMX, ColorType::YCC422, kBgr24},
        {&DecodeKernelTable::ConvertYCC420MCU_MMX, ColorType::YCC420, kBgr24},
    }};
    ForEachTrial([](const DecodeKernelTable& kernels, Random& random, Input input, int count) {
        for (const Case& test : kCases) {
            CAPTURE(&test - kCases.data());
            // A default-constructed table holds the portable converters, so one member pointer
            // reaches both sides of the comparison.
            const OutputConverter portable = DecodeKernelTable{}.*test.entry;
            REQUIRE((kernels.*test.entry != portable));
            for (const OutputFormat format : test.formats) {
                const ConverterSetup setup = MakeConverterSetup(GetSamplingLayout(test.colorType), format);
                const auto samples = MakeInput(random, input, Samples(size_t{kBlockSize} * count * setup.blocksPerMcu));
                CHECK(Convert(kernels.*test.entry, setup, samples) == Convert(portable, setup, samples));
            }
        }
    });
}

}  // namespace
}  // namespace vexa::test
