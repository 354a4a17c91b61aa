// Layouts, random input and direct kernel calls for the kernels' tests.

#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "codec/decode/kernels/kernel_table.h"
#include "tests/common/picture.h"

namespace vexa::test {

using Samples = std::vector<int16_t>;

// Rows are filled with this before a conversion, so that a byte the converter skips can be told
// from one it wrote, as long as the expected pixels avoid this value.
inline constexpr uint8_t kUnwritten = 0xCD;
inline constexpr std::array kAllFormats{OutputFormat::OneByte, OutputFormat::TwoBytes, OutputFormat::BGR24,
                                        OutputFormat::BGR32,   OutputFormat::Nibble,   OutputFormat::Packed12};

// A horizontal factor of 0 marks a missing component. The MCU is as large as the largest factors
// need: 3, 2 and 1 across give three block sides, 24 pixels.
inline SamplingLayout MakeLayout(const SamplingFactors& factors) {
    return {factors, kMaxComponents - static_cast<int>(std::ranges::count(factors.h, 0)),
            kBlockSide * std::ranges::max(factors.h), kBlockSide * std::ranges::max(factors.v)};
}

// Those that this processor can run, the portable one first.
inline std::vector<InstructionSet> UsableInstructionSets() {
    // Counts up from 0, so it depends on the enumerators being in ascending order, with every set
    // below the reported one usable too.
    std::vector<InstructionSet> sets;
    for (int set = 0; set <= static_cast<int>(GetInstructionSet()); ++set) sets.push_back(InstructionSet{set});
    return sets;
}

template <typename Values>
Values RandomValues(Random& random, int low, int high, const Values& shape = {}) {
    // A vector takes its length from `shape`, and the default gives an empty one; a fixed array
    // needs no shape. Values are drawn in element order, so the same seed and sequence of calls
    // repeat the same data.
    Values values = shape;
    for (auto& value : values) value = static_cast<typename Values::value_type>(random.Between(low, high));
    return values;
}

inline QuantRecord MakeRecord(const QuantTable& table) {
    QuantRecord record;
    BuildQuantTable(table, record);
    return record;
}

inline QuantRecord UniformRecord(uint16_t quantizer) {
    QuantTable table;
    table.fill(quantizer);
    return MakeRecord(table);
}

// Runs the kernel on one block whose component index, 0, selects the only quantiser record. The
// pointers passed are to locals and parameters, valid just for the call.
inline Samples Transform(InverseDCTRoutine kernel, const Block& block, const QuantRecord& record) {
    const uint8_t component = 0;
    const QuantRecord* quant = &record;
    Samples samples(kBlockSize);
    kernel({&block, &component, &quant, 1}, samples.data());
    return samples;
}

// Each row is a heap block of its exact size, so that a sanitizer sees any access beside it.
struct PixelRows {
    // Rounds the row up to whole bytes: 3 pixels of 12 bits take 36 bits, hence 5 bytes.
    PixelRows(OutputFormat format, int width, int height)
        : bytes(height, Bytes((width * BitsPerPixel(format) + 7) / 8, kUnwritten)) {}

    // Entries past the height stay null, and the height must not exceed kMaxMcuSide, the size of
    // the array. Resizing `bytes` or a row makes the addresses stale.
    std::array<uint8_t*, kMaxMcuSide> Addresses() {
        std::array<uint8_t*, kMaxMcuSide> addresses{};
        std::ranges::transform(bytes, addresses.begin(), [](Bytes& row) { return row.data(); });
        return addresses;
    }

    std::vector<Bytes> bytes;
};

inline std::vector<Bytes> Convert(OutputConverter converter, const ConverterSetup& setup, const Samples& samples) {
    // The number of MCUs follows from the samples, which should fill whole MCUs, as a remainder is
    // dropped. Six blocks at three per MCU give 2.
    const int count = static_cast<int>(samples.size()) / (setup.blocksPerMcu * kBlockSize);
    PixelRows rows(setup.format, count * setup.mcuWidth, setup.mcuHeight);
    // The temporary address array lives until the end of this statement, and so through the whole
    // call.
    converter(setup, {samples.data(), rows.Addresses().data(), 0, count});
    return rows.bytes;
}

}  // namespace vexa::test
