/*
 * Turns lossless Huffman data into pixel rows in three steps: differences are decoded into a row
 * buffer, predictions are added to them in place, and the visible part is packed into the output's
 * pixel layout. The two buffers in `context.lossless` trade places before a row is decoded, so the
 * row above stays at hand; StartLosslessImage has to allocate both first. The bands of a grid row
 * share its decoded samples, so the band at the cell's left edge must come before the others.
 */
#include "codec/decode/lossless_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codec/decode/bit_loop.h"
#include "codec/decode/decoder_context.h"
#include "codec/packed12.h"
#include "codec/result.h"

namespace vexa {
namespace {

constexpr int kMaxLosslessComponents = 3;
// Rounded down, so that a batch between two calls of ReserveBits takes no more than kBlockSize
// codes: with blocks of 64, that is 21 pixels, or 63 differences for three components.
constexpr int kPixelsPerReserve = kBlockSize / kMaxLosslessComponents;

using Samples = std::span<uint16_t>;

// Leaves `differences` as those of the whole pixels that the input held.
Result DecodeLosslessDiffRow(DecoderContext& context, Samples& differences) {
    BitReader& bits = context.bits;
    std::array<const HuffLookupTable*, kMaxComponents> storage{};
    const auto tables = std::span(storage).first(context.scan.componentCount);
    std::ranges::transform(context.scan.Components(), tables.begin(),
                           [&](int component) { return context.scanTables.dc[component]; });

    for (size_t done = 0; done < differences.size();) {
        RETURN_IF_ERROR(ReserveBits(context.input, bits));
        // Close to the end of the input the batch shrinks to one pixel, so that an overrun can be
        // pinned to the pixel that caused it.
        const bool nearEnd = bits.end == DataEnd::EndOfInput && bits.ValidBits() < kMaxBlockBits;
        const size_t end = std::min(differences.size(), done + (nearEnd ? 1 : kPixelsPerReserve) * tables.size());
        BitWindow window(bits);
        for (size_t next = done; next < end;) {
            for (const HuffLookupTable* table : tables) {
                int difference = 0;
                if (!TakeDifference<true>(window, *table, difference)) return Result::InvalidCode;
                // Differences are kept modulo 2^16: -1 is stored as 65535, and adding it to a
                // prediction of 10 gives 9 once the sum is cut to 16 bits again.
                differences[next++] = static_cast<uint16_t>(difference);
            }
        }
        window.StoreTo(bits);
        // Drops the pixels of this batch, which needed bits that are not there. The shorter span
        // also ends the loop, as `done` then lies beyond its size.
        if (bits.HasOverrunInput()) differences = differences.first(done);
        done = end;
    }
    return Result::Ok;
}

// T.81 Table H.1.
template <int selection>
int Predict(int left, int above, int aboveLeft) {
    // The shifts round down, also for negative values: with left 10, above 7 and above-left 10,
    // selection 5 gives 10 + (-3 >> 1) = 8. Selection 0 ends in the default and predicts nothing.
    switch (selection) {
        case 1: return left;
        case 2: return above;
        case 3: return aboveLeft;
        case 4: return left + above - aboveLeft;
        case 5: return left + ((above - aboveLeft) >> 1);
        case 6: return above + ((left - aboveLeft) >> 1);
        case 7: return (left + above) >> 1;
        default: return 0;
    }
}

// One component, from its second sample on; its samples lie `step` apart.
template <int selection>
void AddPredictions(Samples row, const uint16_t* above, size_t step) {
    // The row holds finished samples before `at` and differences from there on. `row[0]` must be
    // finished already, as it is the first left neighbour.
    uint16_t sample = row[0];
    for (size_t at = step; at < row.size(); at += step) {
        sample = static_cast<uint16_t>(row[at] + Predict<selection>(sample, above[at], above[at - step]));
        row[at] = sample;
    }
}

constexpr std::array kPredictors{AddPredictions<0>, AddPredictions<1>, AddPredictions<2>, AddPredictions<3>,
                                 AddPredictions<4>, AddPredictions<5>, AddPredictions<6>, AddPredictions<7>};

// T.81 H.1.2.1: the first row of a scan and of each restart interval has nothing above it.
void ReconstructLosslessRow(const DecoderContext& context, Samples row, bool isFirstRow) {
    const ScanHeader& scan = context.scan;
    // Half of the sample range after the point transform: 128 for 8 bits and `al` 0, but 32 for
    // `al` 2.
    const int startValue = 1 << (context.frame.losslessPrecision - scan.al - 1);
    const bool fromStartValue = isFirstRow || context.flags.Has(StreamFlag::LosslessRowsIndependent);
    // A selection beyond the table falls back to 0, which leaves the differences as they are.
    const size_t selection = isFirstRow ? 1 : scan.ss < std::ssize(kPredictors) ? scan.ss : 0;
    const auto step = static_cast<size_t>(scan.componentCount);
    for (size_t first = 0; first < std::min(step, row.size()); ++first) {
        // A first row predicts from the left alone, so anything may stand in for the row above.
        const uint16_t* above = isFirstRow ? &row[first] : &context.lossless.previous[first];
        row[first] = static_cast<uint16_t>(row[first] + (fromStartValue ? startValue : *above));
        kPredictors[selection](row.subspan(first), above, step);
    }
}

Result DecodeRow(DecoderContext& context, bool isFirstRow) {
    LosslessRows& rows = context.lossless;
    RestartState& restart = context.entropy.restart;
    // With a width of 100, an interval of 200 passes and one of 150 is refused, unless it covers
    // the whole grid and so cannot cut a row.
    const int width = context.progress.segmentWidth;
    // T.81 H.1.1 allows restarts only between rows, and does not say what to predict from after any other.
    if (restart.interval % width != 0 && restart.interval < int64_t{width} * context.bands.gridHeight) {
        return Result::UnsupportedStream;
    }
    // Cleared first, so that a scan that has ended or fails here shows no pixels of an older row.
    rows.decodedPixels = 0;
    RETURN_IF_ERROR(ProcessRestart(context));
    if (context.entropy.ScanEnded()) return Result::Ok;
    const bool beginsInterval = restart.counter == 1;
    restart.Count(width - 1);

    std::swap(rows.current, rows.previous);
    Samples row = rows.current.Span().first(static_cast<size_t>(width) * context.scan.componentCount);
    // Takes `row` by reference and may shorten it, so the lines below see just the whole pixels
    // decoded.
    RETURN_IF_ERROR(BitLoop<DecodeLosslessDiffRow>::Run(context.processor.instructions, context, row));
    ReconstructLosslessRow(context, row, isFirstRow || beginsInterval);
    rows.decodedPixels = static_cast<int>(row.size()) / context.scan.componentCount;
    return Result::Ok;
}

// Writes the low bits of a sample, and leaves every other bit of the row alone.
template <ColorType colorType>
void PutSample(uint8_t* row, size_t x, int component, unsigned sample) {
    if constexpr (colorType == ColorType::LosslessGray8) {
        row[x] = static_cast<uint8_t>(sample);
    } else if constexpr (colorType == ColorType::LosslessRGB24) {
        row[3 * x + 2 - component] = static_cast<uint8_t>(sample);
    } else if constexpr (colorType == ColorType::LosslessGray16) {
        row[2 * x] = static_cast<uint8_t>(sample);
        row[2 * x + 1] = static_cast<uint8_t>(sample >> 8);
    } else {
        WritePacked12(row, static_cast<ptrdiff_t>(x), sample);
    }
}

// `scan` is a copy, so that byte writes through `row`, which may alias other objects, do not force
// it to be read again.
template <ColorType colorType>
void PackLosslessSamples(const ScanHeader scan, std::span<const uint16_t> samples, uint8_t* row, size_t firstX) {
    const auto step = static_cast<size_t>(scan.componentCount);
    for (size_t first = 0; first < step; ++first) {
        const int component = scan.components[first];
        for (size_t at = first, x = firstX; at < samples.size(); at += step, ++x) {
            // Undoes the point transform: a sample of 5 with `al` 2 is written as 20.
            PutSample<colorType>(row, x, component, unsigned{samples[at]} << scan.al);
        }
    }
}

// A band that is only part of a row finds the row decoded by the first band in it.
template <ColorType colorType>
Result DecodeLosslessRow(DecoderContext& context, uint8_t* row) {
    const BandPlan& bands = context.bands;
    const BandRect cell = CurrentCell(bands);
    // Decoding runs even when `row` is null or nothing is visible, since the next row may predict
    // from this one.
    if (bands.band.x0 == cell.x0) RETURN_IF_ERROR(DecodeRow(context, bands.band.y0 == cell.y0));
    const BandRect decoded{cell.x0, cell.y0, cell.x0 + context.lossless.decodedPixels, cell.y1};
    const BandRect visible = Intersect(Intersect(bands.band, context.progress.window), decoded);
    if (!row || visible.Empty()) return Result::Ok;
    const auto step = static_cast<size_t>(context.scan.componentCount);
    const Samples samples =
        context.lossless.current.Span().subspan((visible.x0 - cell.x0) * step, visible.Width() * step);
    PackLosslessSamples<colorType>(context.scan, samples, row, visible.x0 - bands.region.x0);
    return Result::Ok;
}

constexpr auto DecodeLosslessGray8Row = DecodeLosslessRow<ColorType::LosslessGray8>;
constexpr auto DecodeLosslessGray12Row = DecodeLosslessRow<ColorType::LosslessGray12>;
constexpr auto DecodeLosslessGray16Row = DecodeLosslessRow<ColorType::LosslessGray16>;
constexpr auto DecodeLosslessRGB24Row = DecodeLosslessRow<ColorType::LosslessRGB24>;
// Indexed by the distance from LosslessGray8, so the order must match that of the ColorType
// values.
constexpr std::array kLosslessRowCoders{DecodeLosslessGray8Row, DecodeLosslessGray12Row, DecodeLosslessGray16Row,
                                        DecodeLosslessRGB24Row};

}  // namespace

Result StartLosslessImage(DecoderContext& context) {
    const int64_t samples = int64_t{context.bands.gridWidth} * context.frame.componentCount;
    RETURN_IF_ERROR(context.lossless.current.Allocate(samples));
    return context.lossless.previous.Allocate(samples);
}

Result DecodeLosslessRows(DecoderContext& context, uint8_t* row) {
    const auto index = static_cast<size_t>(context.geometry.colorType) - static_cast<size_t>(ColorType::LosslessGray8);
    return kLosslessRowCoders[index](context, row);
}

}  // namespace vexa
