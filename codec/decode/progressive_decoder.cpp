#include "codec/decode/progressive_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>

#include "codec/arithmetic.h"
#include "codec/decode/decoder_context.h"
#include "codec/decode/progressive_blocks.h"
#include "codec/result.h"

namespace vexa {
namespace {

// The blocks of the current band, from its first MCU on.
struct StoredBand {
    std::span<Block> blocks;
    std::span<uint64_t> nonZero;
    int mcuCount = 0;

    StoredBlock operator[](int index) const { return {blocks[index], nonZero[index]}; }
};

uint64_t MaskBytesPerRow(const CoefficientStore& store) {
    return static_cast<uint64_t>(store.blocksPerRow) * sizeof(uint64_t);
}

Result GetStoredBand(DecoderContext& context, StoredBand& band) {
    const SamplingLayout& layout = context.geometry.layout;
    const int mcuRow = context.bands.band.y0 / layout.mcuHeight;
    RETURN_IF_ERROR(GetMcuRow(context.store, mcuRow, band.blocks));
    std::span<uint8_t> masks;
    const uint64_t rowBytes = MaskBytesPerRow(context.store);
    RETURN_IF_ERROR(context.progressive.nonZeroMasks.GetRange(rowBytes * mcuRow, rowBytes, masks));
    band.nonZero = {reinterpret_cast<uint64_t*>(masks.data()), band.blocks.size()};

    const size_t first = static_cast<size_t>(context.bands.band.x0 / layout.mcuWidth) * context.geometry.blocksPerMcu;
    band = {band.blocks.subspan(first), band.nonZero.subspan(first), context.progress.mcuCount};
    return Result::Ok;
}

// Walks a band in the order of the scan. The scan may end at any unit, and its successor's header is then in the
// context.
class BandScanner {
public:
    BandScanner(DecoderContext& context, const StoredBand& band)
        : context_(context), entropy_(context.entropy), band_(band) {}

    // T.81 A.2.3.
    Result DecodeInterleaved() {
        const ColorGeometry& geometry = context_.geometry;
        for (int mcu = 0; mcu < band_.mcuCount; ++mcu) {
            RETURN_IF_ERROR(BeginUnit());
            if (entropy_.ScanEnded()) break;
            if (context_.scan.ss == 0 && context_.scan.se == 0) {
                RETURN_IF_ERROR(DecodeDcBlocks(mcu));
                continue;
            }
            for (const int component : context_.scan.Components()) {
                const int first = mcu * geometry.blocksPerMcu + geometry.FirstBlockOf(component);
                for (int block = first; block < first + geometry.componentBlocks[component]; ++block) {
                    RETURN_IF_ERROR(DecodeBlock(DecoderOf(component), block));
                }
            }
        }
        return Result::Ok;
    }

    // T.81 A.2.2: only the blocks that hold samples of the component are coded, not those that pad an MCU.
    Result DecodeComponent(int component) {
        const SamplingLayout& layout = context_.geometry.layout;
        if (band_.mcuCount != context_.store.mcusPerRow) return Result::InvalidBandLimit;
        const int h = layout.factors.h[component];
        const int v = layout.factors.v[component];
        const int columns = DivideRoundingUp(context_.frame.width * h, layout.mcuWidth);
        const int rowsLeft = DivideRoundingUp((context_.frame.height - context_.bands.band.y0) * v, layout.mcuHeight);
        const BlockDecoder coder = DecoderOf(component);
        for (int row = 0; row < std::min(v, rowsLeft); ++row) {
            int first = context_.geometry.FirstBlockOf(component) + row * h;
            for (int column = 0; column < columns; column += h, first += context_.geometry.blocksPerMcu) {
                for (int block = first; block < first + std::min(h, columns - column); ++block) {
                    if (PassOver(band_[block])) continue;
                    RETURN_IF_ERROR(BeginUnit());
                    if (entropy_.ScanEnded()) return Result::Ok;
                    RETURN_IF_ERROR(DecodeBlock(coder, block));
                }
            }
        }
        return Result::Ok;
    }

private:
    BlockDecoder DecoderOf(int component) {
        return {context_.scanTables.dc[component], context_.scanTables.ac[component], &entropy_.predictors[component]};
    }

    // Most blocks of the later scans lie in an end-of-band run, and in a first scan, or with only zeros to refine, they
    // take nothing from it. Such a block is passed over here, where that costs least, when BeginUnit and ReserveBits
    // would do nothing for it: no restart interval counts the blocks, and the reader need not be refilled.
    bool PassOver(const StoredBlock block) {
        int& run = entropy_.endOfBandRun;
        if (run == 0 || !passesOverRuns_ || (context_.scan.ah != 0 && block.nonZero != 0)) return false;
        const BitReader& bits = context_.bits;
        if (bits.ValidBits() <= 0 || bits.position >= bits.refillAt || entropy_.ScanEnded()) return false;
        --run;
        return true;
    }

    Result DecodeDcBlocks(int mcu) {
        const ColorGeometry& geometry = context_.geometry;
        std::array<DcBlock, kMaxBlocksPerMcu> blocks;
        size_t count = 0;
        for (const int component : context_.scan.Components()) {
            const int first = mcu * geometry.blocksPerMcu + geometry.FirstBlockOf(component);
            for (int block = first; block < first + geometry.componentBlocks[component]; ++block) {
                blocks[count++] = {&band_.blocks[block], DecoderOf(component)};
            }
        }
        return DecodeProgressiveDcBlocks(context_.processor.instructions, context_.input, context_.bits, context_.scan,
                                         std::span(blocks).first(count), entropy_.endOfBandRun);
    }

    Result BeginUnit() {
        const bool plainData = entropy_.restart.interval == 0 && context_.bits.ValidBits() > 0;
        return plainData ? Result::Ok : ProcessProgressiveRestart(context_);
    }

    Result DecodeBlock(const BlockDecoder& coder, int index) {
        BitReader& bits = context_.bits;
        RETURN_IF_ERROR(ReserveBits(context_.input, bits));
        const Result result = DecodeProgressiveBlock(context_.processor.instructions, bits, context_.scan, coder,
                                                     band_[index], entropy_.endOfBandRun);
        // The zeros behind data that were cut off need not make sense.
        return bits.ValidBits() < 0 ? Result::Ok : result;
    }

    DecoderContext& context_;
    EntropyState& entropy_;
    const StoredBand& band_;
    const bool passesOverRuns_ = entropy_.restart.interval == 0 && context_.scan.ss > 0;
};

void CopyInRowMajorOrder(StoredBlock stored, Block& zeroed) {
    zeroed[0] = stored.coefficients[0];
    for (uint64_t left = stored.nonZero; left != 0; left &= left - 1) {
        const int index = LowestBit(left);
        zeroed[kZigzagToNatural[index]] = stored.coefficients[index];
    }
}

class CZeroTask final : public CTask {
public:
    explicit CZeroTask(std::span<uint8_t> bytes) : bytes_(bytes) {}

    Result Run() override {
        std::memset(bytes_.data(), 0, bytes_.size());
        return Result::Ok;
    }

private:
    std::span<uint8_t> bytes_;
};

// Most of the time that zeroing a fresh store takes goes to the system, for each page on its first use, and the workers
// share that out. The pieces are small enough for the calling thread to take over those that a worker would start late.
Result ZeroOnWorkers(CThreadPool& pool, std::span<const std::reference_wrapper<MappedBuffer>> buffers) {
    constexpr size_t kPieceBytes = size_t{256} << 10;
    Result result = Result::Ok;
    for (MappedBuffer& buffer : buffers) {
        std::span<uint8_t> bytes = buffer.Whole();
        if (bytes.empty() && result == Result::Ok) result = buffer.Zero();
        for (size_t size = 0; result == Result::Ok && !bytes.empty(); bytes = bytes.subspan(size)) {
            size = std::min(bytes.size(), kPieceBytes);
            std::unique_ptr<CZeroTask> task = TryMake<CZeroTask>(bytes.first(size));
            if (!task) result = Result::NoMemory;
            if (task) pool.Push(std::move(task));
        }
    }
    const Result drained = pool.Drain();
    return result == Result::Ok ? drained : result;
}

}  // namespace

Result StartProgressiveImage(DecoderContext& context) {
    RETURN_IF_ERROR(CreateCoefficientStore(context.frame, context.geometry, context.store));
    ProgressiveState& state = context.progressive;
    state.outputAfterBand = context.coverage.outputAfterScan;
    const int mcuRows = DivideRoundingUp(context.frame.height, context.geometry.layout.mcuHeight);
    RETURN_IF_ERROR(state.nonZeroMasks.Create(MaskBytesPerRow(context.store) * mcuRows));
    if (context.workers) {
        const std::reference_wrapper<MappedBuffer> buffers[] = {context.store.buffer, state.nonZeroMasks};
        return ZeroOnWorkers(context.workers->pool, buffers);
    }
    RETURN_IF_ERROR(context.store.buffer.Zero());
    return state.nonZeroMasks.Zero();
}

Result DecodeProgressiveScanBand(DecoderContext& context, const BandTarget& target) {
    StoredBand band;
    RETURN_IF_ERROR(GetStoredBand(context, band));
    BandScanner scanner(context, band);
    const ScanHeader& scan = context.scan;
    RETURN_IF_ERROR(scan.componentCount == 1 ? scanner.DecodeComponent(scan.components[0])
                                             : scanner.DecodeInterleaved());
    return context.progressive.outputAfterBand ? OutputProgressiveBand(context, target) : Result::Ok;
}

Result OutputProgressiveBand(DecoderContext& context, const BandTarget& target) {
    if (target.visible.Empty()) return Result::Ok;
    StoredBand band;
    RETURN_IF_ERROR(GetStoredBand(context, band));
    const int blocksPerMcu = context.geometry.blocksPerMcu;
    if (context.workers) {
        // The coefficients are copied out here, so a worker never sees the store, nor a view of it that moves.
        BandWorkers& workers = *context.workers;
        const auto blockCount = static_cast<size_t>(band.mcuCount) * blocksPerMcu;
        std::unique_ptr<CIDCTAndConvertTask> task = workers.freeList.Get(target, 0, blockCount);
        if (!task) return Result::NoMemory;
        const std::span<Block> blocks = task->Blocks();
        for (size_t block = 0; block < blockCount; ++block) {
            CopyInRowMajorOrder(band[static_cast<int>(block)], blocks[block]);
        }
        workers.pool.Push(std::move(task));
        return workers.pool.FirstError();
    }
    const int mcusPerBatch = context.reconstruction.mcusPerBatch;
    for (int mcu = 0; mcu < band.mcuCount; mcu += mcusPerBatch) {
        const int count = std::min(mcusPerBatch, band.mcuCount - mcu) * blocksPerMcu;
        const std::span<Block> batch = context.batch.Span().first(count);
        std::memset(batch.data(), 0, batch.size_bytes());
        for (int block = 0; block < count; ++block) CopyInRowMajorOrder(band[mcu * blocksPerMcu + block], batch[block]);
        ReconstructMcus(context.reconstruction, batch, mcu, target);
    }
    return Result::Ok;
}

}  // namespace vexa
