/*
 * Drives one image through the encoder, from a described context to finished output segments.
 * BeginCompress settles geometry and bands, then tables, then restarts, since later steps read
 * what earlier ones stored in the context; after that it writes the headers and opens the bit
 * writer. CompressRows takes the rows of one window at a time, and CompressWindow codes them band
 * by band, opening a new tile at each new cell and finishing the image after the last. The
 * context's state guards the order of calls: rows need Compressing, and a new image needs Idle.
 */
#include "codec/encode/compressor.h"

#include <array>
#include <cstddef>

#include "codec/encode/prax_writer.h"

namespace vexa {
namespace {

// The JPEG DRI marker has 16 bits for the interval.
constexpr int kMaxRestartInterval = UINT16_MAX;

// Also decides whether headers are held back: a JPEG for which this holds gets none from
// WriteContainerHeader, and StartNextTile writes none between its tiles. Progressive images count
// even without the option.
bool GathersStatistics(const CJPEGContext& context) {
    return context.flags.Has(StreamFlag::Progressive) || context.options.Has(OptionFlag::GatherStatistics);
}

int SamplePrecision(ColorMode colorMode) {
    if (colorMode == ColorMode::Gray12) return 12;
    return colorMode == ColorMode::Gray16 ? 16 : 8;
}

Result PrepareGeometry(CJPEGContext& context) {
    FrameDescription& frame = context.frame;
    ColorGeometry& geometry = context.geometry;
    int bitsPerPixel = 0;
    RETURN_IF_ERROR(GetOutputBitsPerPixel(geometry, OutputFormat::FromStream, bitsPerPixel));
    RETURN_IF_ERROR(
        SetupColorGeometry(Direction::Encode, frame, context.colorOptions, context.options, context.flags, geometry));
    frame.precision = SamplePrecision(geometry.colorMode);
    if (frame.width > kMaxImageSide || frame.height > kMaxImageSide) return Result::InvalidSize;
    const BandGeometry image{frame.width, frame.height, geometry.layout.mcuWidth, geometry.layout.mcuHeight,
                             bitsPerPixel};
    RETURN_IF_ERROR(PlanBands(context.bandRequest, image, context.bands));
    // Packed 12-bit rows cannot be entered in the middle of a pair.
    const auto startsOnByte = [&](int x) { return x >= frame.width || x * bitsPerPixel % 8 == 0; };
    // At 12 bits a pixel, a step of 16 pixels ends at bit 192 and passes, while a step of 3 ends
    // at bit 36, inside a byte, and is refused. A width that reaches the image's right edge is
    // exempt, because nothing begins there.
    return startsOnByte(context.bands.stepWidth) && startsOnByte(context.bands.gridWidth) ? Result::Ok
                                                                                          : Result::InvalidBandLimit;
}

// NITF restarts with every band.
Result PrepareRestarts(EncoderContext& context) {
    int interval = context.frame.restartInterval;
    if (context.flags.Has(StreamFlag::Nitf)) {
        // With tiles 1024 wide and MCUs 8 wide the interval becomes 128, whatever the frame asked
        // for.
        interval = context.bands.tileWidth / context.geometry.layout.mcuWidth;
        context.options.Clear(OptionFlag::RepositionOnMissingRestart);
    }
    // StartEntropyCoding keeps this field and resets its neighbours, so it has to be set before
    // the first scan is opened.
    context.entropy.restart.interval = interval;
    return interval >= 0 && interval <= kMaxRestartInterval ? Result::Ok : Result::InvalidArgument;
}

Result CheckContainer(const EncoderContext& context) {
    if (context.container == Container::PRAX) return CheckPRAXImage(context);
    return context.container == Container::Jpeg ? Result::Ok : Result::UnsupportedStream;
}

// Prepares no more than the coding process needs: lossless stops once its code tables are built,
// sequential adds a block source, and progressive adds a coefficient store to that.
Result PrepareCompression(EncoderContext& context) {
    SelectScanScript(context.geometry, context.flags, context.script);
    if (GathersStatistics(context)) InitHuffStatistics(context.script.Current(), context.statistics);
    RETURN_IF_ERROR(BuildScanTables(context.tables, context.ownedTables));
    if (context.flags.Has(StreamFlag::Lossless)) return Result::Ok;
    RETURN_IF_ERROR(PlanBlockSource(context, context.source));
    // These pointers lead into ownedTables, which BuildScanTables has just filled, so those tables
    // must stay in place while the source is in use.
    context.source.quant = context.ownedTables.Quantizers();
    if (!context.flags.Has(StreamFlag::Progressive)) return Result::Ok;
    // The store knows only the whole image's MCU rows.
    if (context.bands.gridHeight % context.geometry.layout.mcuHeight != 0) return Result::InvalidBandLimit;
    return AllocCoefficientStore(context.frame, context.geometry, context.store);
}

// The order of the tests settles combinations of flags: payload-only output stays bare even if it
// is also Motion, and Motion gets its prefix even if it is also progressive.
Result WriteContainerHeader(EncoderContext& context) {
    const StreamFlags flags = context.flags;
    if (context.container == Container::Jpeg) {
        return GathersStatistics(context) ? Result::Ok : WriteImageStart(context, true);
    }
    if (flags.Has(StreamFlag::PayloadOnly)) return Result::Ok;
    if (flags.Has(StreamFlag::Motion)) return WritePRAXStreamPrefix(context);
    if (flags.Has(StreamFlag::Progressive)) return Result::Ok;
    return context.headerRequest.compactPRAXHeader ? WritePRAXHeader14(context) : WritePRAXHeader(context);
}

// `windowRows` starts at the window's top left corner, so the band's position is taken relative to
// `window`. Clipping keeps columns and rows outside the image from being read; the coders complete
// partial MCUs themselves.
Result CompressBand(EncoderContext& context, const BandRect& window, std::span<const uint8_t* const> windowRows) {
    const BandRect area = ClipToImage(context.bands.band, context.bands.image);
    // A band 16 pixels into the window starts 48 bytes in at 24 bits a pixel, and 24 bytes in at
    // 12. The difference is widened first, so that the product is not computed in int.
    const ptrdiff_t offset = ptrdiff_t{area.x0 - window.x0} * context.bands.image.bitsPerPixel / 8;
    std::array<const uint8_t*, kMaxMcuSide> rows{};
    for (int y = 0; y < area.Height(); ++y) rows[y] = windowRows[area.y0 - window.y0 + y] + offset;
    const InputBand band{area.Width(), std::span(rows).first(area.Height())};

    if (context.flags.Has(StreamFlag::Lossless)) {
        // A band at the cell's left edge has no neighbour to its left within the tile.
        context.lossless.startsRow = area.x0 == CurrentCell(context.bands).x0;
        return CompressLosslessRows(context, rows[0], band.columns);
    }
    if (context.flags.Has(StreamFlag::Progressive)) return CompressProgressive(context, area, band);
    EntropyCoder& entropy = context.entropy;
    return CompressRowsSequential(context.source, context.ownedTables.Codes(), band, entropy.restart,
                                  entropy.predictors, entropy.writer);
}

// Called before the tile's header is written, so that the header counts towards the segment.
void RecordSegmentStart(EncoderContext& context) {
    context.segments[static_cast<size_t>(CurrentCellIndex(context.bands))].offset = GetOutputPosition(context.sink);
}

// Hands the tile's bytes to the callback and notes how many they were.
Result RecordSegmentEnd(EncoderContext& context, int64_t tile) {
    RETURN_IF_ERROR(CommitOutputChunk(context.sink));
    IndexedSegment& segment = context.segments[static_cast<size_t>(tile)];
    // A segment that began at 600 and ends with the output at 1000 is 400 bytes long.
    segment.length = GetOutputPosition(context.sink) - segment.offset;
    return Result::Ok;
}

// Every tile is an image of its own, with the tables of the first.
Result StartNextTile(EncoderContext& context) {
    if (context.flags.Has(StreamFlag::TilesContinue)) return Result::Ok;
    if (GathersStatistics(context)) {
        // No markers are written in this case, so closing the bit writer is all that ends the
        // tile.
        RETURN_IF_ERROR(FinishBitWriter(context.entropy.writer));
    } else {
        RETURN_IF_ERROR(WriteEOI(context.entropy.writer));
        // AdvanceBand has already entered the new cell, so the finished tile is the one before it.
        // Its end is recorded after the EOI and before the next header, which puts each marker in
        // the segment it belongs to.
        RETURN_IF_ERROR(RecordSegmentEnd(context, CurrentCellIndex(context.bands) - 1));
        RecordSegmentStart(context);
        RETURN_IF_ERROR(WriteImageStart(context, false));
    }
    return StartEntropyCoding(context);
}

Result FinishImage(EncoderContext& context) {
    // Set first, so that the context is free for another image even if a write below fails.
    context.state = ImageState::Idle;
    RETURN_IF_ERROR(context.container == Container::Jpeg ? WriteEOI(context.entropy.writer)
                                                         : WriteEndOfStream(context));
    return RecordSegmentEnd(context, CountCells(context.bands) - 1);
}

Result CompressWindow(EncoderContext& context, const BandRect& window, std::span<const uint8_t* const> rows) {
    do {
        RETURN_IF_ERROR(CompressBand(context, window, rows));
        const BandStep step = AdvanceBand(context.bands);
        if (step == BandStep::Done) return FinishImage(context);
        if (step == BandStep::NextCell) RETURN_IF_ERROR(StartNextTile(context));
    } while (IsBandInRegion(context.bands));
    // The band has left the region whose rows were supplied, but the image is not done: the state
    // stays Compressing, and CompressRows reports the next window to its caller.
    BeginBand(context.bands);
    return Result::Ok;
}

}  // namespace

Result BeginCompress(EncoderContext& context) {
    if (context.state != ImageState::Idle) return Result::ImageInProgress;
    if (!context.sink.write) return Result::NoCallback;
    EndCompress(context);
    RETURN_IF_ERROR(PrepareGeometry(context));
    // Needs the colour type and component count that PrepareGeometry has just set.
    // PrepareCompression later builds the codes from the tables chosen here.
    RETURN_IF_ERROR(SelectImageTables(context.requestedTables, context, context.ownedTables));
    RETURN_IF_ERROR(PrepareRestarts(context));
    RETURN_IF_ERROR(CheckContainer(context));
    RETURN_IF_ERROR(PrepareCompression(context));
    RETURN_IF_ERROR(AllocSegmentLists(context.segments, CountCells(context.bands)));

    ResetOutput(context.sink);
    RecordSegmentStart(context);
    context.headerPositions = {};
    context.flags.Clear(StreamFlag::LongPRAXHeader);
    RETURN_IF_ERROR(WriteContainerHeader(context));
    RETURN_IF_ERROR(StartEntropyCoding(context));
    // Set last: after a failure above, CompressRows still answers NotCompressing.
    context.state = ImageState::Compressing;
    return Result::Ok;
}

BandRect CurrentWindow(const EncoderContext& context) {
    if (context.state != ImageState::Compressing) return kEmptyRect;
    return ClipToImage(context.bands.region, context.bands.image);
}

Result CompressRows(EncoderContext& context, std::span<const uint8_t* const> rows, BandRect& next) {
    if (context.state != ImageState::Compressing) return Result::NotCompressing;
    // A copy, because the band plan moves on during coding while the row pointers keep referring
    // to this rectangle.
    const BandRect window = CurrentWindow(context);
    // Too few rows are refused before anything changes, so the call can be repeated with enough of
    // them. Surplus rows are ignored.
    if (std::ssize(rows) < window.Height()) return Result::InvalidArgument;
    const Result result = CompressWindow(context, window, rows);
    // A failed image cannot be resumed; `next` then becomes the empty rectangle.
    if (result != Result::Ok) context.state = ImageState::Idle;
    next = CurrentWindow(context);
    return result;
}

Result StartEntropyCoding(EncoderContext& context) {
    EntropyCoder& entropy = context.entropy;
    // With an interval of 8 the countdown starts again at 8, however much of it the last tile had
    // left.
    entropy.restart = {.interval = entropy.restart.interval, .countdown = entropy.restart.interval};
    entropy.predictors = {};
    context.eobRun = {};
    context.lossless = {};
    return StartBitWriter(entropy.writer, context.sink);
}

void EndCompress(EncoderContext& context) {
    ReleaseImage(context);
    // The source and the table pointers lead into ownedTables, so they are cleared before it.
    context.source = {};
    context.tables = {};
    context.ownedTables = {};
}

}  // namespace vexa
