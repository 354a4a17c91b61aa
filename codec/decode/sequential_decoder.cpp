/*
 * Decodes the Huffman-coded MCUs of one band into coefficient blocks and has them turned into
 * pixels. Both entry points first paint what an earlier lost restart skipped, then share one
 * decoding loop that advances the band's progress and trims the block span to the whole MCUs it
 * got. The sequential path reconstructs batch by batch on the calling thread, while the pooled
 * path decodes the rest of the band into one task and pushes that to the pool. Decoding itself
 * stays on the calling thread in both.
 */
#include "codec/decode/sequential_decoder.h"

#include <algorithm>
#include <cstring>

#include "codec/arithmetic.h"
#include "codec/decode/decoder_context.h"
#include "codec/decode/huff_decoder.h"
#include "codec/result.h"

namespace vexa {
namespace {

constexpr int kPatternCell = 4;

// A checkerboard of black and white, in the formats that can show one.
void FillBlockPattern(const ColorGeometry& geometry, const BandTarget& target, int firstMcu, int endMcu) {
    if (geometry.outputFormat == OutputFormat::BGR32 || geometry.outputFormat == OutputFormat::Nibble) return;
    const BandRect& visible = target.visible;
    const int mcuWidth = geometry.layout.mcuWidth;
    const BandRect area = Intersect(visible, {firstMcu * mcuWidth, visible.y0, endMcu * mcuWidth, visible.y1});
    // Rounding up keeps a cell at least one byte wide, so the division below never has a zero
    // divisor. At 24 bits per pixel a cell of 4 pixels is 12 bytes; at 1 bit it is 1 byte, which
    // covers 8 pixels.
    const auto byteAt = [&](int x) { return DivideRoundingUp(x * BitsPerPixel(geometry.outputFormat), CHAR_BIT); };
    const int wholeCellRows = RoundDown(area.Height(), kPatternCell);
    for (int row = 0; row < area.Height(); ++row) {
        // Rows left over after the last whole cell change phase on every row. With a height of 10,
        // rows 0 to 3 have phase 0, rows 4 to 7 phase 1, row 8 phase 2 and row 9 phase 3.
        const int phase = row / kPatternCell + std::max(row - wholeCellRows, 0);
        for (int byte = byteAt(area.x0); byte < byteAt(area.x1); ++byte) {
            const bool white = (phase + byte / byteAt(kPatternCell)) % 2 == 0;
            target.rows[row][byte - byteAt(visible.x0)] = white ? UINT8_MAX : 0;
        }
    }
}

void FillSkippedBlocks(const ColorGeometry& geometry, const BandTarget& target, BandProgress& progress) {
    // A skip can reach beyond this band. With 10 MCUs skipped and 6 left, 6 are painted here and 4
    // stay for the next band.
    const int count = std::min(progress.skippedMcus, progress.McusLeft());
    if (count <= 0) return;
    FillBlockPattern(geometry, target, progress.nextMcu, progress.nextMcu + count);
    progress.nextMcu += count;
    progress.skippedMcus -= count;
}

// Lists one decoder for each block of an MCU, in the order of the frame's components. With 4, 1
// and 1 blocks per component there are six entries, and the first four share one DC predictor
// through their pointer. The result views the caller's storage, which must outlive it.
std::span<const BlockDecoder> ListBlockDecoders(DecoderContext& context,
                                                std::span<BlockDecoder, kMaxBlocksPerMcu> coders) {
    auto next = coders.begin();
    for (int component = 0; component < context.frame.componentCount; ++component) {
        const BlockDecoder coder{context.scanTables.dc[component], context.scanTables.ac[component],
                                 &context.entropy.predictors[component]};
        next = std::fill_n(next, context.geometry.componentBlocks[component], coder);
    }
    return {coders.begin(), next};
}

// Decodes MCUs into `blocks`, which must be all zeros, until they are full or the scan ends. Even after a failure,
// `blocks` is left as the whole MCUs that have been decoded.
Result DecodeBandCoefficients(DecoderContext& context, std::span<Block>& blocks) {
    std::array<BlockDecoder, kMaxBlocksPerMcu> storage;
    const std::span<const BlockDecoder> coders = ListBlockDecoders(context, storage);
    RestartState& restart = context.entropy.restart;
    const bool acceptsResync = context.options.Has(OptionFlag::AcceptResync);
    const std::span<Block> room = blocks;
    // Here `blocks` shrinks to nothing and then grows over `room` as MCUs arrive, so at each
    // return it covers just the decoded part.
    for (blocks = room.first(0); blocks.size() < room.size();) {
        if (const Result result = ProcessRestart(context); result != Result::Ok) {
            return acceptsResync ? Result::RestartLost : result;
        }
        if (context.entropy.ScanEnded()) break;
        int decoded = 0;
        Result crossing = Result::Ok;
        const Result result = DecodeHuffMcus(context.processor.instructions, context.input, context.bits, coders,
                                             room.subspan(blocks.size()), decoded, context.entropy, crossing);
        blocks = room.first(blocks.size() + decoded * coders.size());
        // An MCU that failed counts as begun, as it does for the restart interval.
        context.progress.nextMcu += decoded + (result == Result::Ok ? 0 : 1);
        // This comes after the progress is updated, and takes precedence over the result of the
        // MCUs themselves.
        if (crossing != Result::Ok) return acceptsResync ? Result::RestartLost : crossing;
        // A bad code can be recovered from only if there are restart intervals or the caller
        // accepts a resync. Other errors are passed on as they are.
        if (result == Result::InvalidCode && (restart.interval > 0 || acceptsResync)) return Result::RestartLost;
        RETURN_IF_ERROR(result);
    }
    return Result::Ok;
}

}  // namespace

Result DecodeBandSequential(DecoderContext& context, const BandTarget& target) {
    BandProgress& progress = context.progress;
    FillSkippedBlocks(context.geometry, target, progress);
    const int blocksPerMcu = context.geometry.blocksPerMcu;
    while (progress.McusLeft() > 0 && !context.entropy.ScanEnded()) {
        const int firstMcu = progress.nextMcu;
        const int mcus = std::min(progress.McusLeft(), context.reconstruction.mcusPerBatch);
        std::span<Block> blocks = context.batch.Span().first(static_cast<size_t>(mcus) * blocksPerMcu);
        // The batch buffer is used again on each turn, and decoding relies on zeros.
        std::memset(blocks.data(), 0, blocks.size_bytes());
        const Result result = DecodeBandCoefficients(context, blocks);
        // Runs before the result is checked, so that the MCUs decoded ahead of a failure still
        // reach the target.
        ReconstructMcus(context.reconstruction, blocks, firstMcu, target);
        RETURN_IF_ERROR(result);
    }
    return Result::Ok;
}

Result DecodeBandPooled(DecoderContext& context, const BandTarget& target) {
    BandProgress& progress = context.progress;
    FillSkippedBlocks(context.geometry, target, progress);
    BandWorkers& workers = *context.workers;
    // The count is clamped before it is multiplied, as a negative one would turn into a huge
    // unsigned size.
    const size_t blockCount = static_cast<size_t>(std::max(progress.McusLeft(), 0)) * context.geometry.blocksPerMcu;
    std::unique_ptr<CIDCTAndConvertTask> task = workers.freeList.Get(target, progress.nextMcu, blockCount);
    if (!task) return Result::NoMemory;
    // The task's own span is passed by reference, so trimming it also limits what the task will
    // reconstruct.
    const Result result = DecodeBandCoefficients(context, task->Blocks());
    // What came before a failure is shown, as it is without workers.
    workers.pool.Push(std::move(task));
    RETURN_IF_ERROR(result);
    // Reports a failure that any task has had so far, without waiting for the one just pushed. An
    // error of that one may only show up in a later call.
    return workers.pool.FirstError();
}

}  // namespace vexa
