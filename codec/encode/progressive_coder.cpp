/*
 * Codes bands of DCT blocks for the scans of a progressive JPEG. CompressProgressive takes a
 * band's blocks from the coefficient store, and a ScanCoder walks them, MCU by MCU or as the
 * blocks of one component, passing them to the DC and AC coders for a first pass or a refinement.
 * The EOB run and the DC predictors live in the EncoderContext, so they carry over from band to
 * band. A pending run must be written before any other AC symbol, and FlushScanEOBRun writes the
 * one left at the end of a scan.
 */
#include "codec/encode/progressive_coder.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "codec/arithmetic.h"
#include "codec/encode/encoder_context.h"

namespace vexa {
namespace {

// The correction bits of one block since its last symbol.
class BlockCorrections {
public:
    void Add(int bit) { bits_[count_++] = static_cast<uint8_t>(bit); }
    // The view still refers to the member array, so its bits must be used before the next Add
    // overwrites them.
    std::span<const uint8_t> Take() { return {bits_.data(), std::exchange(count_, 0)}; }

private:
    std::array<uint8_t, kBlockSize> bits_{};
    size_t count_ = 0;
};

Result PutCorrectionBits(std::span<const uint8_t> bits, const SymbolWriter& ac) {
    for (const uint8_t bit : bits) RETURN_IF_ERROR(ac.PutRawBits(bit, 1));
    return Result::Ok;
}

int FirstACIndex(const ScanScriptEntry& scan) {
    // In a scan that starts at 0, that index is the DC value, which has coders of its own.
    return std::max(scan.ss, 1);
}

int Magnitude(int coefficient, const ScanScriptEntry& scan) {
    // Shifting the absolute value rounds towards zero, as T.81 asks for AC values: -5 with al = 1
    // gives 2, where shifting -5 itself would give -3.
    return std::abs(coefficient) >> scan.al;
}

// Adds a block that ends without a symbol. In a scan that has DC values too, the run cannot pass the next block's.
Result ExtendEOBRun(EOBRun& run, std::span<const uint8_t> corrections, const ScanScriptEntry& scan,
                    const SymbolWriter& ac) {
    ++run.length;
    std::copy(corrections.begin(), corrections.end(), run.correctionBits.begin() + run.bitCount);
    run.bitCount += static_cast<int>(corrections.size());
    // Flushing this early leaves space for the corrections of one more whole block, so the copy
    // above needs no check.
    const bool full = run.length == EOBRun::kMaxLength || run.bitCount >= EOBRun::kBitCapacity - kBlockSize;
    return full || scan.componentCount > 1 || scan.ss == 0 ? FlushEOBRun(run, ac) : Result::Ok;
}

// Codes the blocks of the current scan in stream order.
class ScanCoder {
public:
    explicit ScanCoder(EncoderContext& context)
        : context_(context), scan_(context.script.Current()), geometry_(context.geometry) {}

    Result CodeInterleaved(std::span<const Block> mcus) {
        for (; !mcus.empty(); mcus = mcus.subspan(geometry_.blocksPerMcu)) {
            for (int position = 0; position < scan_.componentCount; ++position) {
                const int component = scan_.components[position];
                const int first = geometry_.FirstBlockOf(component);
                for (const Block& block : mcus.subspan(first, geometry_.componentBlocks[component])) {
                    RETURN_IF_ERROR(CodeBlock(block, position));
                }
            }
            RETURN_IF_ERROR(EndMcu());
        }
        return Result::Ok;
    }

    // Here every block is an MCU, and those that only pad the frame's MCUs are left out (T.81 A.2.2).
    Result CodeSingleComponent(std::span<const Block> mcus, const BandRect& area) {
        const int component = scan_.components[0];
        const int h = geometry_.layout.factors.h[component];
        const int v = geometry_.layout.factors.v[component];
        // A component with h = 2 in a frame 17 pixels wide and MCUs of 16 has 34 / 16, rounded up
        // to 3 columns, although two MCUs store 4.
        const int columns = DivideRoundingUp(area.Width() * h, geometry_.layout.mcuWidth);
        const int rows = DivideRoundingUp(area.Height() * v, geometry_.layout.mcuHeight);
        for (int row = 0; row < rows; ++row) {
            const int first = geometry_.FirstBlockOf(component) + row * h;
            for (int column = 0; column < columns; ++column) {
                // Blocks are stored by MCU. With h = 2 and 6 blocks per MCU, column 3 is block 1
                // of MCU 1, 6 + 1 = 7 places behind `first`.
                RETURN_IF_ERROR(CodeBlock(mcus[first + column / h * geometry_.blocksPerMcu + column % h], 0));
                RETURN_IF_ERROR(EndMcu());
            }
        }
        return Result::Ok;
    }

    // A run that outlasts its block belongs to a scan of one component.
    Result FlushRun() { return FlushEOBRun(context_.eobRun, ACWriter(0)); }

private:
    SymbolWriter Writer(const HuffCodeTable* codes, SymbolCounts& counts) const {
        return {&context_.entropy.writer, codes, scan_.gatherStatistics ? &counts : nullptr};
    }
    SymbolWriter DCWriter(int position) const {
        return Writer(context_.ownedTables.dc[position], context_.statistics.DC(scan_.components[position]));
    }
    SymbolWriter ACWriter(int position) const {
        return Writer(context_.ownedTables.ac[position], context_.statistics.AC(scan_.components[position]));
    }

    Result CodeBlock(const Block& block, int position) {
        const bool refining = scan_.ah != 0;
        if (scan_.ss == 0) {
            // Predictors go by position in the scan, not by component.
            int& predictor = context_.entropy.predictors[position];
            RETURN_IF_ERROR(refining ? EncodeProgressiveDCRefine(block, scan_, DCWriter(position))
                                     : EncodeProgressiveDCFirst(block, scan_, predictor, DCWriter(position)));
        }
        if (scan_.se == 0) return Result::Ok;
        const auto encode = refining ? EncodeProgressiveACRefine : EncodeProgressiveACFirst;
        return encode(block, scan_, context_.eobRun, ACWriter(position));
    }

    Result EndMcu() {
        // A restart interval must be decodable by itself, so the run is written before the MCU is
        // finished and cannot reach into the next interval.
        if (context_.entropy.IntervalEndsWithThisMcu()) RETURN_IF_ERROR(FlushRun());
        return FinishScanMcu(context_.entropy, scan_.gatherStatistics);
    }

    EncoderContext& context_;
    const ScanScriptEntry& scan_;
    const ColorGeometry& geometry_;
};

Result GetBandBlocks(CoefficientStore& store, const ColorGeometry& geometry, const BandRect& area,
                     std::span<Block>& blocks) {
    RETURN_IF_ERROR(GetMcuRow(store, area.y0 / geometry.layout.mcuHeight, blocks));
    // A band at x0 = 32 that is 40 wide, with MCUs of 16, skips 2 MCUs of the row and takes 3.
    const size_t firstMcu = area.x0 / geometry.layout.mcuWidth;
    const size_t mcuCount = DivideRoundingUp(area.Width(), geometry.layout.mcuWidth);
    blocks = blocks.subspan(firstMcu * geometry.blocksPerMcu, mcuCount * geometry.blocksPerMcu);
    return Result::Ok;
}

}  // namespace

Result FlushEOBRun(EOBRun& run, const SymbolWriter& ac) {
    if (run.length == 0) return Result::Ok;
    // A run of 5 has category 2: the symbol carries the category in its upper half, and the two
    // bits 01 behind it tell 5 from 4, 6 and 7. The correction bits of the run's blocks come last.
    const int category = GetEOBRunCategory(run.length);
    RETURN_IF_ERROR(ac.PutSymbol(category * kCategoriesPerRun));
    RETURN_IF_ERROR(ac.PutRawBits(std::exchange(run.length, 0), category));
    return PutCorrectionBits(std::span(run.correctionBits).first(std::exchange(run.bitCount, 0)), ac);
}

Result EncodeProgressiveDCFirst(const Block& block, const ScanScriptEntry& scan, int& predictor,
                                const SymbolWriter& dc) {
    // Unlike AC values, DC values are shifted with their sign, so -5 with al = 1 becomes -3. The
    // predictor holds shifted values as well.
    const int value = block[0] >> scan.al;
    return dc.PutValue(0, value - std::exchange(predictor, value));
}

Result EncodeProgressiveDCRefine(const Block& block, const ScanScriptEntry& scan, const SymbolWriter& dc) {
    // One bit goes out, the lowest after the shift: 13 with al = 1 is 6, so the bit is 0 and turns
    // the 3 known from al = 2 into 6.
    return dc.PutRawBits(static_cast<uint32_t>(block[0] >> scan.al), 1);
}

Result EncodeProgressiveACFirst(const Block& block, const ScanScriptEntry& scan, EOBRun& run, const SymbolWriter& ac) {
    int zeros = 0;
    for (int index = FirstACIndex(scan); index <= scan.se; ++index) {
        const int magnitude = Magnitude(block[index], scan);
        if (magnitude == 0) {
            ++zeros;
            continue;
        }
        RETURN_IF_ERROR(FlushEOBRun(run, ac));
        // After 35 zeros two zero-run symbols cover 32, and the value is coded with a run of 3.
        // Zeros at the end of the block get no such symbols, since the EOB run covers them.
        for (; zeros >= kZeroRunLength; zeros -= kZeroRunLength) RETURN_IF_ERROR(ac.PutSymbol(kZeroRun));
        RETURN_IF_ERROR(ac.PutValue(std::exchange(zeros, 0), block[index] < 0 ? -magnitude : magnitude));
    }
    return zeros > 0 ? ExtendEOBRun(run, {}, scan, ac) : Result::Ok;
}

// T.81 G.1.2.3. A magnitude of one is new in this scan; a larger one only gets a correction bit.
Result EncodeProgressiveACRefine(const Block& block, const ScanScriptEntry& scan, EOBRun& run, const SymbolWriter& ac) {
    // Finds the last coefficient that becomes nonzero in this scan. What lies behind it needs no
    // symbol but the EOB, with correction bits at most.
    int lastNew = scan.se;
    while (lastNew >= FirstACIndex(scan) && Magnitude(block[lastNew], scan) != 1) --lastNew;
    // A block without new coefficients adds its corrections to the pending run instead of ending
    // it.
    if (lastNew >= FirstACIndex(scan)) RETURN_IF_ERROR(FlushEOBRun(run, ac));

    BlockCorrections corrections;
    int zeros = 0;
    for (int index = FirstACIndex(scan); index <= scan.se; ++index) {
        const int magnitude = Magnitude(block[index], scan);
        if (magnitude == 0) {
            ++zeros;
            continue;
        }
        // Zeros behind the last new coefficient belong to the EOB run, so they must not produce
        // zero-run symbols.
        for (; zeros >= kZeroRunLength && index <= lastNew; zeros -= kZeroRunLength) {
            RETURN_IF_ERROR(ac.PutSymbol(kZeroRun));
            RETURN_IF_ERROR(PutCorrectionBits(corrections.Take(), ac));
        }
        if (magnitude > 1) {
            // The value was nonzero before, so it does not count in the zero run: a magnitude of 5
            // was 2 until now and sends a 1.
            corrections.Add(magnitude & 1);
            continue;
        }
        RETURN_IF_ERROR(ac.PutValue(std::exchange(zeros, 0), block[index] < 0 ? -1 : 1));
        // The decoder reads the corrections of the values it passes after the symbol. Magnitudes
        // 0, 3, 1, 0, 2 give a new value with run 1, then the 3's bit 1, while the 2's bit 0 goes
        // with the EOB run.
        RETURN_IF_ERROR(PutCorrectionBits(corrections.Take(), ac));
    }
    return lastNew < scan.se ? ExtendEOBRun(run, corrections.Take(), scan, ac) : Result::Ok;
}

Result CompressProgressive(EncoderContext& context, const BandRect& area, const InputBand& pixels) {
    const ScanScriptEntry& scan = context.script.Current();
    std::span<Block> blocks;
    RETURN_IF_ERROR(GetBandBlocks(context.store, context.geometry, area, blocks));
    // Pixels are transformed here in the first script entry if that one gathers statistics.
    // Otherwise the store must already hold the coefficients.
    if (context.script.index == 0 && scan.gatherStatistics) ComputeCoefficients(context.source, pixels, 0, blocks);
    if (scan.componentCount > 1) return ScanCoder(context).CodeInterleaved(blocks);
    // A scan of one component codes a row of blocks across the whole frame before the next row, so
    // a narrower band would break the order.
    if (area.Width() < context.frame.width) return Result::InvalidBandLimit;
    return ScanCoder(context).CodeSingleComponent(blocks, area);
}

// Must run while the scan is still the script's current one, whose tables and counts the coder
// uses.
Result FlushScanEOBRun(EncoderContext& context) {
    return ScanCoder(context).FlushRun();
}

}  // namespace vexa
