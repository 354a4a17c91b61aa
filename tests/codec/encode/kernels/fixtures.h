// What the tests of the encoder's kernels share.

#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "codec/encode/block_source.h"
#include "codec/encode/kernels/kernel_table.h"
#include "tests/common/picture.h"

namespace vexa::test {

// Each row is an allocation of exactly its size, so that a sanitizer sees any read past it.
struct InputRows {
    std::vector<Bytes> rows;

    std::vector<const uint8_t*> Addresses() const {
        std::vector<const uint8_t*> addresses(rows.size());
        std::transform(rows.begin(), rows.end(), addresses.begin(), [](const Bytes& row) { return row.data(); });
        return addresses;
    }
};

inline InputRows RandomRows(size_t rowSize, size_t count, std::mt19937& random, bool extremesOnly = false) {
    InputRows pixels{std::vector<Bytes>(count, Bytes(rowSize))};
    for (Bytes& row : pixels.rows) {
        for (uint8_t& byte : row) byte = static_cast<uint8_t>(extremesOnly ? random() % 2 * 255 : random());
    }
    return pixels;
}

// Half the blocks are noise. The others swing from end to end with one frequency's signs, and so reach the largest
// values inside the transform.
inline Block HardSamples(int number, std::mt19937& random) {
    const auto positive = [](int frequency, int x) { return ((2 * x + 1) * frequency + 8) % 32 < 16; };
    const int frequency = number / 4 % kBlockSize;
    Block block;
    for (int i = 0; i < kBlockSize; ++i) {
        const bool high = number % 4 == 1
                              ? random() % 2 != 0
                              : (positive(frequency % 8, i % 8) == positive(frequency / 8, i / 8)) == (number % 4 == 2);
        block[i] = static_cast<int16_t>(high ? kMaxFetchedSample : kMinFetchedSample);
        if (number % 4 == 0) block[i] = static_cast<int16_t>(static_cast<int>(random() % 32768) + kMinFetchedSample);
    }
    return block;
}

inline EncoderQuantTable UniformQuantTable(uint16_t quantizer) {
    QuantTable table;
    table.fill(quantizer);
    EncoderQuantTable built;
    BuildQuantTable(table, built);
    return built;
}

struct InputSetup {
    ColorType colorType;
    ColorMode colorMode;
    SimdLevel level = SimdLevel::Plain;
    StreamFlags flags{};
    OptionFlags options{};
};

inline void Describe(const InputSetup& setup, CJPEGContext& context) {
    context.processor = {setup.level, GetInstructionSet(), 1};
    context.flags = setup.flags;
    context.options = setup.options;
    ColorGeometry& geometry = context.geometry;
    geometry = {};
    geometry.colorType = setup.colorType;
    geometry.colorMode = setup.colorMode;
    geometry.outputFormat = GetPixelFormat(setup.colorMode).outputFormat;
    geometry.layout = GetSamplingLayout(setup.colorType);
    for (int component = 0; component < kMaxComponents; ++component) {
        geometry.componentBlocks[component] =
            geometry.layout.factors.h[component] * geometry.layout.factors.v[component];
        geometry.blocksPerMcu += geometry.componentBlocks[component];
    }
}

// The source's `fetch` is null if the setup is refused.
inline BlockSource PlanSource(const InputSetup& setup, const EncoderQuantTable* quant = nullptr) {
    CJPEGContext context;
    Describe(setup, context);
    BlockSource source;
    source.quant.fill(quant);
    return PlanBlockSource(context, source) == Result::Ok ? source : BlockSource{};
}

inline size_t RowSize(const ColorGeometry& geometry, int width) {
    return (static_cast<size_t>(width) * BitsPerPixel(geometry.outputFormat) + 7) / 8;
}

}  // namespace vexa::test
