// Drives the decoder through BeginDecode and DecodeRows, as a caller would who sets options that no entry point has.

#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "codec/decode/decoder_context.h"
#include "codec/decode/frame_decoder.h"
#include "tests/codec/decode/decode_checks.h"

template <>
struct doctest::StringMaker<vexa::BandRect> {
    static String convert(const vexa::BandRect& rect) {
        return toString(rect.x0) + "," + toString(rect.y0) + "-" + toString(rect.x1) + "," + toString(rect.y1);
    }
};

namespace vexa::test {

using Rects = std::vector<BandRect>;

class Engine {
public:
    explicit Engine(Bytes stream, int workers = 0, int format = kFormatDetect, const PRAXSideHeader* side = nullptr)
        : stream_(std::move(stream)) {
        context_->processor = ProcessorWith(SimdLevel::Sse, workers + 1);
        context_->options.Set(OptionFlag::AllowWorkers);
        REQUIRE(OpenMemorySource(*context_, stream_, format, 0, side) == Result::Ok);
    }

    DecoderContext& operator*() { return *context_; }
    DecoderContext* operator->() { return context_.get(); }

    // Reads as from a file: every chunk is a fresh copy, so a sanitizer sees any use of the one before.
    void ReadInChunksOf(uint32_t size) {
        SetMemorySource(context_->input, {});
        context_->input.read = [size, file = MemorySource{stream_}, copy = Bytes()](int64_t position, uint32_t wanted,
                                                                                    Chunk& chunk) mutable {
            const Result result = MemorySourceRead(file, position, std::min(wanted, size), chunk);
            copy = Bytes(chunk.bytes.begin(), chunk.bytes.end());
            chunk.bytes = copy;
            return result;
        };
    }

    Result Begin() {
        RETURN_IF_ERROR(BeginDecode(*context_));
        const BandGeometry& image = context_->bands.image;
        frame_ = FrameBuffer(image.width, image.height, image.bitsPerPixel);
        return Result::Ok;
    }

    // One call of DecodeRows, with the region in its place in the frame.
    Result Step() {
        const int offset = NextRegion().x0 * context_->bands.image.bitsPerPixel / 8;
        std::vector<uint8_t*> rows(frame_.Rows());
        for (size_t y = 0; y < rows.size(); ++y) rows[y] = &frame_.Data()[y * frame_.Stride() + offset];
        BandRect finished;
        const Result result = DecodeRows(*context_, rows, finished);
        if (!finished.Empty()) regions_.push_back(finished);
        return result;
    }

    Result Finish() {
        while (context_->state != ImageState::Idle) RETURN_IF_ERROR(Step());
        return Result::Ok;
    }

    Result Run() {
        RETURN_IF_ERROR(Begin());
        return Finish();
    }

    Picture Decode() {
        REQUIRE(Run() == Result::Ok);
        return frame_.ToPicture();
    }

    const FrameBuffer& Frame() const { return frame_; }
    const Rects& Regions() const { return regions_; }

private:
    BandRect NextRegion() const {
        BandPlan plan = context_->bands;
        while (Intersect(plan.region, context_->progress.window).Empty() && AdvanceBand(plan) != BandStep::Done) {
            if (!IsBandInRegion(plan)) BeginBand(plan);
        }
        return plan.region;
    }

    Bytes stream_;
    FrameBuffer frame_{0, 0, 8};
    Rects regions_;
    std::unique_ptr<DecoderContext> context_ = std::make_unique<DecoderContext>();
};

// Copies `area` of `from` to (x, y) of `to`, as far as it lies in both.
inline void CopyArea(const Picture& from, const BandRect& area, Picture& to, int x, int y) {
    const int dx = x - area.x0;
    const int dy = y - area.y0;
    const BandRect source = Intersect(Intersect(area, {0, 0, from.width, from.height}),
                                      BandRect{0, 0, to.width, to.height}.Moved(-dx, -dy));
    for (int row = source.y0; row < source.y1; ++row) {
        std::copy_n(&from.samples[from.Index(source.x0, row, 0)], source.Width() * from.channels,
                    &to.At(source.x0 + dx, row + dy));
    }
}

// A frame into which only this part of the picture has been written.
inline Picture SeenThrough(const Picture& picture, const BandRect& window) {
    const int bitsPerPixel = picture.channels * picture.precision;
    Picture seen = FrameBuffer(picture.width, picture.height, bitsPerPixel).ToPicture();
    CopyArea(picture, window, seen, window.x0, window.y0);
    return seen;
}

}  // namespace vexa::test
