/*
 * Decodes one fuzzed image region by region, on the chosen processor and again on the plainest
 * one, and requires equal outcomes. FuzzImage takes the settings off the input and gives each run
 * an ImageRun of its own. That opens the stream, from memory or through a ChunkedSource, applies
 * the options and the container's description, then calls DecodeRows until it fails or finishes an
 * empty region. What it finds gathers in an Outcome, which outlives the decoder's context and so
 * can be compared.
 */
#include <vector>

#include "codec/arithmetic.h"
#include "codec/decode/decoder_context.h"
#include "codec/decode/frame_decoder.h"
#include "fuzz/harness.h"
#include "tests/common/frame_buffer.h"
#include "tests/common/read_only_memory.h"

namespace vexa::fuzz {
namespace {

using test::Bytes;

// The other flags are the decoder's own notes on the stream.
constexpr std::array kCallersStreamFlags{StreamFlag::IndexedSizeFromFrame,
                                         StreamFlag::AltTransform,
                                         StreamFlag::TilesContinue,
                                         StreamFlag::GenericColorPath,
                                         StreamFlag::Untransformed,
                                         StreamFlag::Motion,
                                         StreamFlag::Indexed,
                                         StreamFlag::Output16Bit,
                                         StreamFlag::PayloadOnly,
                                         StreamFlag::LosslessRowsIndependent,
                                         StreamFlag::Nitf};
constexpr std::array kCallersOptionFlags{OptionFlag::AcceptResync, OptionFlag::IgnoreAdobe,
                                         OptionFlag::TrackCompletedRegion, OptionFlag::RepositionOnMissingRestart};

// Results that the decoder has no reason of its own to give.
constexpr Result kReadFailure = Result::InvalidOperation;
constexpr Result kRefusal = Result::NotCompressing;

// Bits outside the list are dropped, and flags already set stay set, since this only adds.
template <typename Flag, size_t kCount>
void SetChosenFlags(const std::array<Flag, kCount>& allowed, uint32_t chosen, FlagSet<Flag>& flags) {
    for (const Flag flag : allowed) {
        if ((chosen & static_cast<uint32_t>(flag)) != 0) flags.Set(flag);
    }
}

// Hands out each chunk in a heap block of its own, so that a sanitizer sees a read past it or after its time.
class ChunkedSource {
public:
    ChunkedSource(Input stream, const ImageSettings& settings)
        : stream_(stream), chunkSize_(settings.chunkSize), failingRead_(settings.failingRead) {}

    Result operator()(int64_t position, uint32_t wanted, Chunk& chunk) {
        if (++reads_ == failingRead_) return kReadFailure;
        // A position past the end is drawn back to it, which keeps the subspan below in range and
        // yields an empty last chunk.
        if (position != kContinue) position_ = static_cast<size_t>(std::min<int64_t>(position, std::ssize(stream_)));
        const Input bytes =
            stream_.subspan(position_, std::min({stream_.size() - position_, chunkSize_, size_t{wanted}}));
        // Assigning a new vector frees the previous chunk's block; refilling the old one could
        // keep it alive and hide a late read.
        copy_ = Bytes(bytes.begin(), bytes.end());
        position_ += bytes.size();
        // With 20 bytes left, a chunk size of 7 and more than that wanted, the chunks are 7, 7 and
        // 6 bytes, and only the third is marked as the last.
        chunk = {copy_, position_ == stream_.size()};
        return Result::Ok;
    }

private:
    Input stream_;
    size_t chunkSize_;
    int failingRead_;
    int reads_ = 0;
    size_t position_ = 0;
    Bytes copy_;
};

// What two runs must agree on. The cut is part of it, which works because the second run may cut
// only if the first did.
struct Outcome {
    Result result = Result::Ok;
    bool wasCut = false;
    std::vector<BandRect> regions;
    // Each is as long as a region is wide, in a heap block of its own. Those outside the crop window are empty.
    std::vector<Bytes> rows;
    Bytes pixels;  // The rows of the last regions, one region after another.

    bool operator==(const Outcome&) const = default;
};

// Good for one Decode, which moves the outcome out and destroys the context. The settings are held
// by reference and must outlive the run.
class ImageRun {
public:
    ImageRun(const Processor& processor, const ImageSettings& settings) : settings_(settings) {
        context_->processor = processor;
    }

    Outcome Decode(Input stream, bool mayBeLarge) {
        // A write to the input faults.
        const test::ReadOnlyCopy input(stream);
        outcome_.result = Begin(input.Bytes(), mayBeLarge);
        if (outcome_.result == Result::Ok) outcome_.result = DecodeAllRows();
        // Runs after a failed Begin as well. The context goes before the read-only copy of the
        // stream does, and the rows checked next belong to the outcome, not to the context.
        EndDecode(*context_);
        context_.reset();
        for (const Bytes& row : outcome_.rows) RequireInitialized(row);
        return std::move(outcome_);
    }

private:
    Result Begin(Input input, bool mayBeLarge) {
        const StreamChoice& stream = settings_.stream;
        RETURN_IF_ERROR(
            OpenMemorySource(*context_, input, stream.format, 0, stream.hasSideHeader ? &stream.sideHeader : nullptr));
        // The source is opened from memory either way; a chunk size then swaps the memory for a
        // reader. This has to precede DescribeContainer, which may read tables from the source and
        // sets a memory limit that the swap would wipe out.
        if (settings_.chunkSize != 0) {
            context_->input.memory = {};
            context_->input.read = ChunkedSource(input, settings_);
        }
        SetOptions();
        RETURN_IF_ERROR(DescribeContainer());
        return mayBeLarge ? BeginAndCut() : BeginDecode(*context_);
    }

    // BeginDecode in its two halves, between which the image is cut to a size that is quick to decode.
    Result BeginAndCut() {
        RETURN_IF_ERROR(PlanImage(*context_));
        // The width is known only once the image is planned. At 1000 columns 131 rows remain, at
        // 128 or fewer 1024, and at 200000 still one.
        const int rows = MostRows(context_->frame.width, kMaxDecodedPixels);
        outcome_.wasCut = context_->frame.height > rows;
        LimitImageHeight(*context_, rows);
        return StartImage(*context_);
    }

    void SetOptions() {
        DecoderContext& context = *context_;
        SetChosenFlags(kCallersStreamFlags, settings_.streamFlags, context.flags);
        SetChosenFlags(kCallersOptionFlags, settings_.optionFlags, context.options);
        context.options.Set(OptionFlag::AllowWorkers);
        context.bandRequest = settings_.bands;
        context.cropWindow = settings_.cropWindow;
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): it is a small number, and some modes are negative.
        context.coverage.displayMode = settings_.displayMode;
        const auto [red, green, blue] = settings_.componentOrder;
        context.colorOptions = {.requestedFormat = static_cast<OutputFormat>(settings_.outputFormat),
                                .cmykOutput = settings_.cmykOutput != 0,
                                .fourChannelPixels = settings_.fourChannelPixels != 0,
                                .componentOrder = {settings_.hasComponentOrder ? 3 : 0, {red, green, blue}}};
        // The segment lists are filled in OnMarker, so without the callback the container's
        // segments go unused.
        if (!settings_.hasMarkerCallback) return;
        context.header.notifyStartOfImage = true;
        context.header.markerCallback = [this](int code, ByteView payload) { return OnMarker(code, payload); };
    }

    Result DescribeContainer() {
        const ContainerChoice& container = settings_.container;
        context_->frame.width = container.width;
        context_->frame.height = context_->frame.frameRows = container.height;
        context_->frame.restartInterval = container.restartInterval;
        context_->header.searchWindow = container.searchWindow;
        context_->streamTables.predefinedQuantIndex = container.predefinedQuantIndex;
        if (container.memoryLimit != 0) context_->input.memory.limit = container.memoryLimit;
        if (container.tables.length <= 0) return Result::Ok;
        SegmentsSeen seen;
        RETURN_IF_ERROR(ReadTablesAt(*context_, container.tables.offset, container.tables.length, seen));
        // The tables may lie anywhere in the stream, so the input goes back to the start for the
        // image itself.
        return SeekInput(context_->input, 0);
    }

    Result OnMarker(int code, ByteView payload) {
        // The copy is there to touch every byte that the decoder says it has.
        lastPayload_.assign(payload.Span().begin(), payload.Span().end());
        if (code == settings_.refusedMarker) return kRefusal;
        const ContainerChoice& container = settings_.container;
        // The remainder keeps the count within the array: with room for 4, a count of 6 becomes 6
        // % 5 = 1.
        const size_t count = container.segmentCount % (container.segments.size() + 1);
        // The lists are filled once, at the first marker that is not refused; later markers find
        // them in use.
        if (count == 0 || !context_->segments.Empty()) return Result::Ok;
        RETURN_IF_ERROR(AllocSegmentLists(context_->segments, static_cast<int64_t>(count)));
        for (size_t index = 0; index < count; ++index) {
            context_->segments[index] = {container.segments[index].offset, container.segments[index].length};
        }
        return Result::Ok;
    }

    std::vector<uint8_t*> AllocateRows() {
        const BandRect& window = context_->progress.window;
        const int width = std::min(context_->bands.regionWidth, window.x1);
        outcome_.rows.resize(window.y1);
        // Indexed by the row's number in the image, so entries above the window stay null.
        std::vector<uint8_t*> rows(window.y1);
        for (int y = window.y0; y < window.y1; ++y) {
            // 37 pixels of 12 bits are 444 bits, which take 56 bytes. The fill is the same in both
            // runs, so bytes that neither writes compare equal.
            outcome_.rows[y].assign(DivideRoundingUp(width * context_->bands.image.bitsPerPixel, CHAR_BIT),
                                    test::FrameBuffer::kUnwritten);
            rows[y] = outcome_.rows[y].data();
        }
        return rows;
    }

    // It always goes on after a lost restart, so a decoder that makes no headway then is seen to hang.
    Result DecodeAllRows() {
        const std::vector<uint8_t*> rows = AllocateRows();
        while (true) {
            BandRect finished;
            const Result result = DecodeRows(*context_, rows, finished);
            if (BandRect completed; GetCompletedRows(*context_, completed) == Completion::NewRows) {
                Require(completed.y1 <= context_->progress.window.y1, "Completed rows lie in the crop window.");
            }
            if (result == Result::RestartLost) continue;
            if (result != Result::Ok || finished.Empty()) return result;
            KeepRegion(finished);
        }
    }

    void KeepRegion(const BandRect& region) {
        constexpr size_t kMaxPixelBytes = 1 << 20;
        Require(Intersect(region, context_->progress.window) == region, "A region lies in the crop window.");
        outcome_.regions.push_back(region);
        // Regions share the row buffers, so their pixels are copied out before the next
        // DecodeRows. Past 1 MiB the copies start afresh; runs with the same regions do so at the
        // same point and stay comparable.
        if (outcome_.pixels.size() > kMaxPixelBytes) outcome_.pixels.clear();
        for (int y = region.y0; y < region.y1; ++y) {
            // Whole rows are kept, so a region narrower than the buffer brings along what an
            // earlier one left there.
            outcome_.pixels.insert(outcome_.pixels.end(), outcome_.rows[y].begin(), outcome_.rows[y].end());
        }
    }

    const ImageSettings& settings_;
    Outcome outcome_;
    Bytes lastPayload_;
    std::unique_ptr<DecoderContext> context_ = TryMake<DecoderContext>();
};

}  // namespace

Result FuzzImage(Input input) {
    const auto settings = TakeSettings<ImageSettings>(input);
    const Outcome chosen = ImageRun(ChosenProcessor(settings.processor), settings).Decode(input, true);
    // An image that was not cut goes through BeginDecode here, so the two halves are also held
    // against the whole. One that was cut must be cut again, or the regions would differ.
    const Outcome plainest = ImageRun(PlainestProcessor(settings.processor), settings).Decode(input, chosen.wasCut);
    Require(chosen.result == plainest.result, "Neither instructions nor workers change the result.");
    Require(chosen == plainest, "Neither instructions nor workers change a region or a pixel.");
    return chosen.result;
}

}  // namespace vexa::fuzz
