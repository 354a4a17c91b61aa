#include "codec/decode/image_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "codec/arithmetic.h"
#include "codec/decode/decoder_context.h"
#include "codec/decode/prax_reader.h"
#include "codec/decode/sequential_decoder.h"
#include "codec/result.h"

namespace vexa {
namespace {

// Entropy decoding on the calling thread sets the pace, and two workers keep up with it.
constexpr int kMaxWorkers = 2;

// What workers take off the calling thread is the inverse DCT and colour conversion. Those take 10 to 25 ns a block
// on a Zen 3 core in 64 bits and more in 32 bits, so the lower figure errs towards starting no worker.
constexpr std::chrono::nanoseconds kReconstructionPerBlock{10};

// Workers also zero a fresh coefficient store. Most of that time goes to the system for the first use of each page, a
// microsecond or more where the block's 128 bytes are a 32nd of one, and less where the heap has the pages already.
constexpr std::chrono::nanoseconds kStoreZeroingPerBlock{20};

bool IsLossless(const DecoderContext& context) {
    return context.flags.Has(StreamFlag::Lossless);
}

bool HasSeveralScans(const DecoderContext& context) {
    return context.flags.Has(StreamFlag::Progressive);
}

bool UsesCoefficientStore(const DecoderContext& context) {
    return HasSeveralScans(context) && !IsLossless(context);
}

Result ReadContainerHeader(DecoderContext& context) {
    if (context.container == Container::Jpeg) return ReadFrameHeader(context);
    if (context.container != Container::PRAX) return Result::UnsupportedStream;
    return context.flags.HasAny({StreamFlag::Motion, StreamFlag::PayloadOnly}) ? ReadPRAXSideHeader(context)
                                                                               : ReadPRAXHeader(context);
}

Result PlanGeometry(DecoderContext& context) {
    ColorGeometry& geometry = context.geometry;
    StreamFlags& flags = context.flags;
    RETURN_IF_ERROR(
        SetupColorGeometry(Direction::Decode, context.frame, context.colorOptions, context.options, flags, geometry));
    if (context.frame.componentCount != 3 || flags.HasAny({StreamFlag::Untransformed, StreamFlag::GenericColorPath})) {
        flags.Clear(StreamFlag::AltTransform);
    }
    SetColorTransformFlags(context, context.conventions);
    BandGeometry image{context.frame.width, context.frame.height, geometry.layout.mcuWidth, geometry.layout.mcuHeight};
    RETURN_IF_ERROR(GetOutputBitsPerPixel(geometry, geometry.outputFormat, image.bitsPerPixel));
    return PlanBands(context.bandRequest, image, context.bands);
}

Result ClipCropWindow(const BandRect& crop, const BandGeometry& image, BandRect& window) {
    if (crop.x0 < 0 || crop.y0 < 0 || crop.x0 >= image.width || crop.y0 >= image.height) {
        return Result::InvalidCropWindow;
    }
    if (crop.x0 * image.bitsPerPixel % CHAR_BIT != 0) return Result::InvalidCropWindow;
    window = ClipToImage(crop, image);
    return Result::Ok;
}

int64_t CountVisibleBlocks(const DecoderContext& context) {
    const SamplingLayout& layout = context.geometry.layout;
    const BandRect& window = context.progress.window;
    return int64_t{DivideRoundingUp(window.Width(), layout.mcuWidth)} *
           DivideRoundingUp(window.Height(), layout.mcuHeight) * context.geometry.blocksPerMcu;
}

int64_t CountStoredBlocks(const DecoderContext& context) {
    if (!UsesCoefficientStore(context)) return 0;
    const SamplingLayout& layout = context.geometry.layout;
    return int64_t{DivideRoundingUp(context.frame.width, layout.mcuWidth)} *
           DivideRoundingUp(context.frame.height, layout.mcuHeight) * context.geometry.blocksPerMcu;
}

int CountWorkers(const DecoderContext& context) {
    const int most = std::min(context.processor.count - 1, kMaxWorkers);
    if (!context.processor.weighsThreadCost) return most;
    return WorkersWorthStarting(
        CountVisibleBlocks(context) * kReconstructionPerBlock + CountStoredBlocks(context) * kStoreZeroingPerBlock,
        most);
}

Result StartWorkers(DecoderContext& context) {
    if (!context.options.Has(OptionFlag::AllowWorkers)) return Result::Ok;
    const int count = CountWorkers(context);
    if (count < 1) return Result::Ok;
    // The rows of an image of several scans may be written more than once, so none is ever reported complete.
    const bool tracked = context.options.Has(OptionFlag::TrackCompletedRegion) && !HasSeveralScans(context);
    context.workers = TryMake<BandWorkers>(context.reconstruction, tracked);
    return context.workers ? context.workers->pool.StartThreads(count) : Result::NoMemory;
}

// A length of zero leaves the segment open-ended, as the last one's may be.
void LimitInputToSegment(InputSource& input, const IndexedSegment& segment) {
    input.budgetEnd = segment.length > 0 ? InputPosition(input) + segment.length : InputSource::kNoBudget;
}

Result SeekToWindowSegment(DecoderContext& context) {
    if (context.segments.Empty()) return Result::NoSegmentData;
    const auto index = static_cast<uint64_t>(CurrentCellIndex(context.bands));
    if (index >= context.segments.Size()) return Result::SegmentNotIndexed;
    // The segment may bring tables of its own.
    if (context.workers) RETURN_IF_ERROR(context.workers->pool.Drain());
    const IndexedSegment& segment = context.segments[static_cast<size_t>(index)];
    context.input.memory.limit = 0;
    RETURN_IF_ERROR(SeekInput(context.input, segment.offset));
    LimitInputToSegment(context.input, segment);
    context.progress.segmentWidth = context.bands.gridWidth;
    context.progress.skippedMcus = 0;
    return StartEntropyDecoding(context, true);
}

bool IsBandOutsideWindow(const DecoderContext& context) {
    return Intersect(CurrentCell(context.bands), context.progress.window).Empty();
}

BandTarget MakeBandTarget(const BandPlan& bands, const BandRect& window, std::span<uint8_t* const> rows) {
    BandTarget target{bands.band.x0, bands.band.y0};
    const BandRect visible = Intersect(bands.band, window);
    if (visible.Empty()) return target;
    target.visible = visible.Moved(-target.originX, -target.originY);
    const int offset = (visible.x0 - bands.region.x0) * bands.image.bitsPerPixel / CHAR_BIT;
    for (int row = 0; row < visible.Height(); ++row) target.rows[row] = rows[visible.y0 + row] + offset;
    return target;
}

Result DecodeBand(DecoderContext& context, std::span<uint8_t* const> rows) {
    BandProgress& progress = context.progress;
    const BandRect& band = context.bands.band;
    if (IsBandOutsideWindow(context)) return Result::Ok;
    if (std::exchange(progress.atNewSegment, false)) RETURN_IF_ERROR(SeekToWindowSegment(context));
    // No band begins beyond the image's edge, so the last in a row also takes the MCUs that pad its tile.
    const int bandEnd = band.x1 < context.frame.width ? band.x1 : kNoLimit;
    const int dataEnd = std::min(bandEnd, CurrentCell(context.bands).x0 + progress.segmentWidth);
    progress.mcuCount = DivideRoundingUp(std::max(dataEnd - band.x0, 0), context.geometry.layout.mcuWidth);

    if (IsLossless(context)) return DecodeLosslessRows(context, band.y0 < progress.window.y1 ? rows[band.y0] : nullptr);
    const BandTarget target = MakeBandTarget(context.bands, progress.window, rows);
    if (context.state == ImageState::OutputPass) return OutputProgressiveBand(context, target);
    if (UsesCoefficientStore(context)) return DecodeProgressiveScanBand(context, target);
    return context.workers ? DecodeBandPooled(context, target) : DecodeBandSequential(context, target);
}

// Goes on to the next scan, to the output pass, or to the end of the image.
Result FinishPass(DecoderContext& context, bool reachedLastBand) {
    if (!HasSeveralScans(context) || context.state == ImageState::OutputPass) {
        context.state = ImageState::Idle;
        return Result::Ok;
    }
    // The next scan's header may change the tables that the workers read.
    if (context.workers) RETURN_IF_ERROR(context.workers->pool.Drain());
    RETURN_IF_ERROR(SkipToNextScan(context));
    RewindBands(context.bands);
    context.entropy.newScan = false;
    const bool imageShown =
        std::exchange(context.progressive.outputAfterBand, context.coverage.outputAfterScan) && reachedLastBand;
    if (context.entropy.endOfData) {
        context.state = imageShown || IsLossless(context) ? ImageState::Idle : ImageState::OutputPass;
    }
    return Result::Ok;
}

// In a tiled image the end of the data is only that of one segment.
bool HasPassRunOutOfData(const DecoderContext& context) {
    return context.state != ImageState::OutputPass && context.entropy.ScanEnded() && CountCells(context.bands) == 1;
}

Result DecodeRegion(DecoderContext& context, std::span<uint8_t* const> rows) {
    do {
        RETURN_IF_ERROR(DecodeBand(context, rows));
        context.progress.nextMcu = 0;
        const BandStep step = AdvanceBand(context.bands);
        if (step == BandStep::Done || HasPassRunOutOfData(context)) return FinishPass(context, step == BandStep::Done);
        if (step == BandStep::NextCell) context.progress.atNewSegment = true;
    } while (IsBandInRegion(context.bands));
    BeginBand(context.bands);
    return Result::Ok;
}

bool IsPastWindow(const BandPlan& bands, const BandRect& window) {
    const BandRect cell = CurrentCell(bands);
    return cell.y0 >= window.y1 || (bands.region.y0 >= window.y1 && cell.x1 >= window.x1);
}

// Only a sequential scan can find its place again; any other is given up.
Result Resume(DecoderContext& context) {
    if (HasSeveralScans(context) || IsLossless(context)) return FinishPass(context, false);
    return ResumeAtNextRestart(context, context.progress.skippedMcus);
}

Result DecodeNextVisibleRegion(DecoderContext& context, std::span<uint8_t* const> rows, BandRect& finished) {
    const BandRect& window = context.progress.window;
    if (std::ssize(rows) < window.y1) return Result::InvalidArgument;
    if (std::exchange(context.progress.restartLost, false)) RETURN_IF_ERROR(Resume(context));
    while (context.state != ImageState::Idle && finished.Empty()) {
        if (!HasSeveralScans(context) && IsPastWindow(context.bands, window)) {
            context.state = ImageState::Idle;
            break;
        }
        const BandRect visible = Intersect(context.bands.region, window);
        RETURN_IF_ERROR(DecodeRegion(context, rows));
        finished = visible;
    }
    return Result::Ok;
}

}  // namespace

Result ReadImageHeader(DecoderContext& context) {
    if (context.state != ImageState::Idle) return Result::ImageInProgress;
    EndDecode(context);
    if (!context.input.read) return Result::NoCallback;
    RewindInput(context.input);
    context.scan = {};
    context.coverage = {.displayMode = context.coverage.displayMode};
    RETURN_IF_ERROR(ReadContainerHeader(context));
    // Without a scan header, as in most PRAX streams, the data hold all components.
    if (context.scan.componentCount == 0) context.scan.componentCount = context.frame.componentCount;
    SetColorTransformFlags(context, context.conventions);
    return Result::Ok;
}

Result PlanImage(DecoderContext& context) {
    RETURN_IF_ERROR(ReadImageHeader(context));
    RETURN_IF_ERROR(PlanGeometry(context));
    if (!IsLossless(context)) context.reconstruction = PlanReconstruction(context, context.conventions.adobeTransform);
    RETURN_IF_ERROR(BuildScanTables(context));
    context.progress = {};
    context.progress.segmentWidth = context.bands.gridWidth;
    return ClipCropWindow(context.cropWindow, context.bands.image, context.progress.window);
}

void LimitImageHeight(DecoderContext& context, int height) {
    if (height >= context.frame.height) return;
    context.progress.window = Intersect(context.progress.window, {0, 0, kNoLimit, height});
    // The plan needs a row, even for a field that has none.
    context.frame.height = context.bands.image.height = std::max(height, 1);
}

Result StartImage(DecoderContext& context) {
    // The workers start first, so that they are ready by the time there is work: the pixels of a sequential image, or
    // of each band of the scan that completes a progressive one.
    if (!IsLossless(context)) RETURN_IF_ERROR(StartWorkers(context));
    if (!context.segments.Empty()) LimitInputToSegment(context.input, context.segments[0]);
    RETURN_IF_ERROR(StartEntropyDecoding(context, false));
    // Every scan passes over the whole image, so an image of several scans cannot be cut into segments.
    if (HasSeveralScans(context) && CountCells(context.bands) > 1) return Result::InvalidBandLimit;
    if (UsesCoefficientStore(context)) RETURN_IF_ERROR(StartProgressiveImage(context));
    RETURN_IF_ERROR(IsLossless(context) ? StartLosslessImage(context) : context.batch.Allocate(kBlocksPerBatch));
    context.state = ImageState::Decoding;
    return Result::Ok;
}

Result BeginDecode(DecoderContext& context) {
    RETURN_IF_ERROR(PlanImage(context));
    return StartImage(context);
}

Result DecodeRows(DecoderContext& context, std::span<uint8_t* const> rows, BandRect& finished) {
    finished = kEmptyRect;
    if (context.state != ImageState::Decoding && context.state != ImageState::OutputPass) return Result::Ok;
    const Result result = DecodeNextVisibleRegion(context, rows, finished);
    context.progress.restartLost = result == Result::RestartLost;
    if (result != Result::Ok && result != Result::RestartLost) context.state = ImageState::Idle;
    if (!context.workers) return result;

    // The rows are the caller's again when this returns, whatever it returns.
    CThreadPool& pool = context.workers->pool;
    const Result drained = context.state == ImageState::Idle ? pool.DrainAndJoin() : pool.Drain();
    if (drained != Result::Ok) context.state = ImageState::Idle;
    return result == Result::Ok ? drained : result;
}

void EndDecode(DecoderContext& context) {
    context.workers.reset();
    context.scanTables = {};
    context.bits = {};
    context.batch.Free();
    context.progressive.nonZeroMasks.Free();
    context.lossless = {};
    ReleaseImage(context);
}

Completion GetCompletedRows(DecoderContext& context, BandRect& rows) {
    if (!context.workers || !context.workers->tracked) return Completion::NotTracked;
    return context.workers->completed.GetCompleted(context.frame.width, rows) ? Completion::NewRows
                                                                              : Completion::NothingNew;
}

}  // namespace vexa
