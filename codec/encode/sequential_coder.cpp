/*
 * Codes the rows of a band as sequential Huffman data, a short run of MCUs at a time. For each
 * run, CompressRowsSequential computes the coefficients, has a kernel turn them into a bit string,
 * appends that to the writer and then advances the restart schedule. The predictors and the
 * schedule belong to the caller and carry over from one band to the next.
 */
#include "codec/encode/sequential_coder.h"

#include <algorithm>

#include "codec/encode/kernels/kernel_table.h"

namespace vexa {
namespace {

// A run of MCUs goes through one stage after the other, and is short enough to stay in the first-level cache.
constexpr int kBlocksPerRun = kMaxBlocksPerMcu;

using McuEncoders = std::array<BlockEncoder, kMaxBlocksPerMcu>;

// One entry for each block of an MCU, in coding order; blocks of the same component share a
// predictor. The entries point into `predictors`, so clearing that array at a restart reaches them
// without a new list.
McuEncoders ListBlockEncoders(const ColorGeometry& geometry, const ComponentCodes& codes, DCPredictors& predictors) {
    McuEncoders coders{};
    auto next = coders.begin();
    for (int component = 0; component < geometry.layout.componentCount; ++component) {
        const BlockEncoder coder{codes.dc[component]->data(), codes.ac[component]->data(), &predictors[component]};
        next = std::fill_n(next, geometry.componentBlocks[component], coder);
    }
    return coders;
}

// `blocks` holds whole MCUs, and at most kBlocksPerRun blocks.
Result EncodeRun(HuffCodingRoutine encodeMcus, std::span<const Block> blocks, std::span<const BlockEncoder> coders,
                 BitWriter& writer) {
    std::array<uint8_t, kBlocksPerRun * kMaxCodedBlockSize + kCodedBitsSlack> bits;
    const int bitCount = encodeMcus(blocks.data(), static_cast<int>(blocks.size() / coders.size()), coders.data(),
                                    static_cast<int>(coders.size()), bits.data());
    // Tested before anything is put into the writer, so a run with a missing code adds no bits.
    if (bitCount == kSymbolWithoutCode) return Result::InvalidCode;
    return PutBitString(writer, bits.data(), bitCount);
}

Result FinishMcus(int count, RestartSchedule& restart, DCPredictors& predictors, BitWriter& writer) {
    // With restarts on, the countdown is reloaded as soon as it reaches zero, so zero here means
    // they are off.
    if (restart.countdown == 0) return Result::Ok;
    restart.countdown -= count;
    if (restart.countdown > 0) return Result::Ok;
    const Marker marker = RestartMarker(restart.nextNumber);
    restart.countdown = restart.interval;
    restart.nextNumber = (restart.nextNumber + 1) % kRestartMarkerCount;
    // A decoder starts again from zero predictions after a restart marker.
    predictors = {};
    return EmitMarker(writer, marker);
}

}  // namespace

void MakeHuffCodeTable(const HuffTable& table, HuffCodeTable& codes) {
    // Symbols the table lacks keep length 0, which SymbolWriter::PutSymbol reports as InvalidCode.
    codes = {};
    uint32_t code = 0;
    size_t index = 0;
    // Codes of one length are consecutive, and the shift moves on to the next length. Counts 0, 1,
    // 5 give 00, then 010 to 110.
    for (int length = 1; length <= kMaxCodeLength; ++length, code <<= 1) {
        for (int count = table.counts[length - 1]; count > 0; --count) codes[table.symbols[index++]] = {length, code++};
    }
}

Result FinishMcu(RestartSchedule& restart, DCPredictors& predictors, BitWriter& writer) {
    return FinishMcus(1, restart, predictors, writer);
}

Result EncodeHuffBlock(const Block& block, int& predictor, const HuffCodeTable& dc, const HuffCodeTable& ac,
                       BitWriter& writer) {
    const BlockEncoder coder{dc.data(), ac.data(), &predictor};
    // The block passes as an MCU of its own, through the same path as a run.
    return EncodeRun(GetEncodeKernelTable(GetInstructionSet()).encodeMcus, {&block, 1}, {&coder, 1}, writer);
}

Result CompressRowsSequential(const BlockSource& source, const ComponentCodes& codes, const InputBand& band,
                              RestartSchedule& restart, DCPredictors& predictors, BitWriter& writer) {
    const int blocksPerMcu = source.geometry.blocksPerMcu;
    const McuEncoders coders = ListBlockEncoders(source.geometry, codes, predictors);
    std::array<Block, kBlocksPerRun> buffer;
    for (int mcu = 0, end = CountMcus(source, band); mcu < end;) {
        // An MCU must fit into the buffer, or the count would be 0 and the loop would not advance.
        int count = std::min(end - mcu, kBlocksPerRun / blocksPerMcu);
        // Ends the run at the restart boundary, since the marker and the cleared predictors can
        // only come between runs.
        if (restart.countdown > 0) count = std::min(count, restart.countdown);
        const std::span<Block> blocks = std::span(buffer).first(static_cast<size_t>(count) * blocksPerMcu);
        ComputeCoefficients(source, band, mcu, blocks);
        RETURN_IF_ERROR(EncodeRun(source.encodeMcus, blocks, std::span(coders).first(blocksPerMcu), writer));
        RETURN_IF_ERROR(FinishMcus(count, restart, predictors, writer));
        mcu += count;
    }
    return Result::Ok;
}

}  // namespace vexa
