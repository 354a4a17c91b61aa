/*
 * Turns pixel rows into coefficients in place: ComputeCoefficients fetches samples into the
 * caller's blocks, limits them if the plan says so, and transforms them where they lie. MCUs
 * wholly inside the band go to the fetcher in one call, while those at an edge go one at a time
 * through a padded copy. Blocks lie MCU by MCU, which gives the transform its stride of
 * blocksPerMcu.
 */
#include "codec/encode/block_source.h"

#include <algorithm>

#include "codec/arithmetic.h"
#include "codec/encode/edge_padding.h"
#include "codec/encode/kernels/block_fetchers.h"
#include "codec/encode/kernels/forward_dct.h"
#include "codec/encode/kernels/kernel_table.h"

namespace vexa {
namespace {

using McuRows = std::array<const uint8_t*, kMaxMcuSide>;

ForwardDCTs SelectForwardDCTs(SimdLevel level, const EncodeKernelTable& kernels) {
    switch (level) {
        case SimdLevel::Sse: return kernels.sse;
        case SimdLevel::Mmx: return kernels.mmx;
        default: return {ForwardDCT<8>, ForwardDCT<12>};
    }
}

McuRows RowsOfMcu(const ColorGeometry& geometry, const InputBand& band, int mcu) {
    // In bytes: 16 pixels of 24 bits make 48, so MCU 3 starts 144 bytes into each row. Only the
    // entries for rows that exist are set.
    const ptrdiff_t mcuRowSize = geometry.layout.mcuWidth * BitsPerPixel(geometry.outputFormat) / 8;
    McuRows rows;
    for (size_t y = 0; y < band.rows.size(); ++y) rows[y] = band.rows[y] + mcu * mcuRowSize;
    return rows;
}

void FetchPaddedMcu(const BlockSource& source, const InputBand& band, int mcu, Block* blocks) {
    const SamplingLayout& layout = source.geometry.layout;
    // With 35 columns and MCUs 16 wide, MCU 2 has three real pixels. For an MCU wholly past the
    // band this is zero or less, and the rows are then taken from MCU 0 so that no pointer is
    // formed beyond them.
    const int width = std::min(band.columns - mcu * layout.mcuWidth, layout.mcuWidth);
    McuRows rows = RowsOfMcu(source.geometry, band, width > 0 ? mcu : 0);
    PaddingRows padded;
    PadInputRows(source.geometry, std::span(rows).first(band.rows.size()), width, padded);
    for (int y = 0; y < layout.mcuHeight; ++y) rows[y] = padded[y].data();
    source.fetch(rows.data(), 1, blocks);
}

void FetchMcus(const BlockSource& source, const InputBand& band, int firstMcu, int mcuCount, std::span<Block> blocks) {
    const ColorGeometry& geometry = source.geometry;
    const bool hasAllRows = std::ssize(band.rows) == geometry.layout.mcuHeight;
    // With 100 columns, MCUs 16 wide, firstMcu 4 and mcuCount 4, six MCUs are whole, so two are
    // fetched directly and two are padded. If a row is missing, every MCU needs padding and the
    // count is 0.
    const int wholeCount = hasAllRows ? std::clamp(band.columns / geometry.layout.mcuWidth - firstMcu, 0, mcuCount) : 0;
    if (wholeCount > 0) source.fetch(RowsOfMcu(geometry, band, firstMcu).data(), wholeCount, blocks.data());
    for (int mcu = wholeCount; mcu < mcuCount; ++mcu) {
        FetchPaddedMcu(source, band, firstMcu + mcu, &blocks[static_cast<size_t>(mcu) * geometry.blocksPerMcu]);
    }
}

void NarrowSamples(std::span<Block> blocks) {
    for (Block& block : blocks) {
        // Only the upper end is limited; negative samples stay as they are.
        for (int16_t& sample : block) sample = std::min<int16_t>(sample, kMaxFetchedSample);
    }
}

// One call takes the block at the same place in every MCU, so that all its blocks have the same table.
void TransformMcus(const BlockSource& source, int mcuCount, std::span<Block> blocks) {
    const ColorGeometry& geometry = source.geometry;
    size_t place = 0;
    for (int component = 0; component < geometry.layout.componentCount; ++component) {
        for (int block = 0; block < geometry.componentBlocks[component]; ++block) {
            // With six blocks an MCU, place 4 covers blocks 4, 10, 16 and so on. `place` runs on
            // across components, so their block counts must add up to blocksPerMcu, and each
            // component needs its table set.
            source.transform(&blocks[place++], mcuCount, geometry.blocksPerMcu, *source.quant[component]);
        }
    }
}

}  // namespace

Result PlanBlockSource(const CJPEGContext& context, BlockSource& source) {
    const Processor& processor = context.processor;
    const EncodeKernelTable kernels = GetEncodeKernelTable(processor.instructions);
    const ForwardDCTs transforms = SelectForwardDCTs(processor.simdLevel, kernels);
    source.fetch = SelectBlockFetcher(context, kernels.fetch);
    source.transform = context.geometry.colorType == ColorType::Gray12 ? transforms.precision12 : transforms.precision8;
    // The plain transforms take the samples unlimited, even with AltTransform set.
    source.narrow = context.flags.Has(StreamFlag::AltTransform) && processor.simdLevel != SimdLevel::Plain;
    source.encodeMcus = kernels.encodeMcus;
    source.geometry = context.geometry;
    return source.fetch ? Result::Ok : Result::UnknownPixelFormat;
}

int CountMcus(const BlockSource& source, const InputBand& band) {
    return DivideRoundingUp(band.columns, source.geometry.layout.mcuWidth);
}

void ComputeCoefficients(const BlockSource& source, const InputBand& band, int firstMcu, std::span<Block> blocks) {
    if (blocks.empty()) return;
    // The size of the span decides how many MCUs are coded, so it should be a multiple of
    // blocksPerMcu; the division drops any rest.
    const int mcuCount = static_cast<int>(blocks.size()) / source.geometry.blocksPerMcu;
    FetchMcus(source, band, firstMcu, mcuCount, blocks);
    // This has to come between the two passes, since the transform overwrites the samples with
    // coefficients.
    if (source.narrow) NarrowSamples(blocks);
    TransformMcus(source, mcuCount, blocks);
}

}  // namespace vexa
