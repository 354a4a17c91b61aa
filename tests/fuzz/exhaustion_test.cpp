/*
 * These tests starve the codec of memory and threads, or feed it tiny streams that claim huge
 * sizes. FailEachInTurn repeats one call with a later failure each time and compares its outcome
 * with an undisturbed run. The decode and encode tests hand it lambdas that return a result with
 * the bytes produced, while the size test uses the injection only to measure how much memory was
 * requested. The last test checks the bookkeeping that decides when a progressive image is put
 * out.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "codec/decode/scan.h"
#include "tests/common/decode.h"
#include "tests/common/fault_injection.h"
#include "tests/common/prax_writer.h"

namespace vexa::test {
namespace {

constexpr int kWidth = 50;
constexpr int kHeight = 70;

// What one call reports and the bytes it produces, so that a run with a failure can be compared
// with one without.
struct Attempt {
    Result result;
    Bytes output;
};

// Fails the first allocation or thread start, then the second, until a call no longer gets that far. Returns how many
// there were.
int FailEachInTurn(int Faults::*which, const std::function<Attempt()>& call) {
    // The reference run comes before any injection exists. It must succeed, or there would be
    // nothing to compare with.
    const Attempt expected = call();
    REQUIRE(expected.result == Result::Ok);
    for (int number = 1;; ++number) {
        CAPTURE(number);
        Faults faults;
        faults.*which = number;
        const FaultInjection injection(faults);
        const Attempt attempt = call();
        const bool refused = injection.Use().refusals > 0;
        // Checked after failed calls as well as good ones, so an error path that leaks a block
        // shows up at the number that led into it.
        CHECK(injection.Use().liveBlocks == 0);
        // NoMemory is accepted only if something was in fact refused. A call that copes with a
        // refusal, for instance by doing without a thread, must report Ok and produce exactly the
        // reference bytes.
        if (!refused || attempt.result != Result::NoMemory) {
            CHECK(attempt.result == Result::Ok);
            CHECK(attempt.output == expected.output);
        }
        // If the first three requests are refused and the fourth run meets no refusal, the call
        // makes three requests, and 3 is returned.
        if (!refused) return number - 1;
    }
}

TEST_CASE("A decode that is refused memory or a thread says so or is right, and frees all") {
    const Picture picture = MakePicture(kWidth, kHeight, 3);
    const auto field = [](const Picture& rows) {
        return WriteJpeg(Quantize(rows, k422), {.extras = {Avi1Segment(1)}});
    };
    const auto jpeg = [](const Bytes& data) { return PraxFrame{.data = data, .format = kFormatDetect}; };
    // `threads` is the exact number of thread starts expected. The pooled case has 3 processors
    // and expects 2; the two-field cases expect twice the number of processors less one, so 2 for
    // 2 processors and 4 for 3.
    const struct {
        std::string name;
        PraxFrame frame;
        int processors;
        int threads;
    } cases[] = {
        {"sequential", WritePrax(picture), 1, 0},
        {"pooled", WritePrax(picture), 3, 2},
        {"progressive", WritePrax(picture, {.tables = JpegOptions{.scans = ProgressiveScript(3)}}), 3, 2},
        {"lossless", jpeg(WriteLossless(picture)), 3, 0},
        {"two JPEG fields", jpeg(Concatenate({field(EvenField(picture)), field(OddField(picture))})), 2, 2},
        {"two PRAX fields", WritePrax(picture, {.form = PraxForm::Side32, .fields = PraxFields::OddFirst}), 3, 4},
    };
    for (const auto& each : cases) {
        CAPTURE(each.name);
        const auto decode = [&] {
            const Decoded decoded =
                Decode(each.frame.data, {kWidth, kHeight, 24, each.frame.format, each.frame.sideHeader,
                                         ProcessorWith(SimdLevel::Sse, each.processors)});
            return Attempt{decoded.result, {decoded.frame.Data().begin(), decoded.frame.Data().end()}};
        };
        // More than one allocation must have been counted, since a decode that never reached the
        // injection would pass all checks in the loop.
        CHECK(FailEachInTurn(&Faults::allocation, decode) > 1);
        CHECK(FailEachInTurn(&Faults::thread, decode) == each.threads);
    }
}

TEST_CASE("An encode that is refused memory says so or is right, and frees all") {
    const FrameBuffer bitmap = FrameBuffer::FromPicture(MakePicture(kWidth, kHeight, 3), 24, true);
    const BitmapInfoHeader header{sizeof header, kWidth, kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
    const struct {
        int format;
        int quality;
        uint32_t flags;
    } cases[] = {
        {kFormatJpeg420, 10, kCompressMotion | kCompressTwoFields},
        {kFormatJpeg444, kQualityLossless, 0},
        {kFormatPRAX, 10, 0},
    };
    for (const auto& each : cases) {
        CAPTURE(each.format);
        const auto encode = [&] {
            // Built anew on each call, because the encoder overwrites it and it is then cut to the
            // size reported. `size` passes the room in and the length out.
            Bytes out(2 * bitmap.Data().size());
            auto size = static_cast<uint32_t>(out.size());
            const int code = CompressFrame(bitmap.Data().data(), &header, out.data(), &size, each.quality, each.flags,
                                           each.format, nullptr, 0);
            out.resize(size);
            // The cast lets FailEachInTurn compare an encoder's error code with Result::NoMemory,
            // so both must use the same number for it.
            return Attempt{code == kFrameSuccess ? Result::Ok : static_cast<Result>(code), out};
        };
        CHECK(FailEachInTurn(&Faults::allocation, encode) > 1);
    }
}

// Rewrites the size in a frame header, whose payload begins with one byte of precision, then two
// bytes of height and two of width. The list is taken by value, so the caller's segments keep
// their true size. Find throws if there is no such frame header.
Bytes WithSize(Segments segments, uint8_t frameHeader, int width, int height) {
    const Bytes size = Concatenate({BigEndian(height, 2), BigEndian(width, 2)});
    std::ranges::copy(size, Find(segments, frameHeader)->payload.begin() + 1);
    return Join(segments);
}

// All that takes time in proportion to an image's size needs memory in proportion to it first, or the caller's rows.
TEST_CASE("A tiny stream that claims the largest size costs no more than the caller's frame") {
    // The largest number that the 16-bit size fields can hold.
    constexpr int kLargest = 65535;
    // One MiB, where a single byte for each pixel of the largest image would already take about 4
    // GB.
    constexpr uint64_t kMostBytes = 1 << 20;
    const Picture picture = MakePicture(16, 16, 3);
    const DctImage image = Quantize(picture, k420);
    const Segments progressive = JpegSegments(image, {.scans = ProgressiveScript(3)});
    const Segments field = JpegSegments(image, {.scans = ProgressiveScript(3), .extras = {Avi1Segment(1)}});
    // Only the height is false here, as the width stays at the frame's 16. Such fields decode with
    // Ok, because rows beyond the frame are cut off.
    const Bytes tallField = WithSize(field, code::kSof2, 16, kLargest);
    PraxFrame side = WritePrax(picture, {.form = PraxForm::Side32});
    side.sideHeader->width = side.sideHeader->frameRows = kLargest;
    PraxFrame prax = WritePrax(picture, {.form = PraxForm::ShortHeader});
    std::fill_n(prax.data.begin() + 16, 4, 0xFF);

    const auto jpeg = [](const Bytes& data) { return PraxFrame{.data = data, .format = kFormatDetect}; };
    const std::tuple<std::string, PraxFrame, Result> cases[] = {
        {"sequential", jpeg(WithSize(JpegSegments(image), code::kSof0, kLargest, kLargest)), Result::InvalidSize},
        {"progressive", jpeg(WithSize(progressive, code::kSof2, kLargest, kLargest)), Result::InvalidSize},
        {"lossless", jpeg(WithSize(LosslessSegments(picture), code::kSof3, kLargest, kLargest)), Result::InvalidSize},
        {"second field", jpeg(Concatenate({Join(field), WithSize(field, code::kSof2, kLargest, kLargest)})),
         Result::InvalidSize},
        {"fields that are cut to the frame", jpeg(Concatenate({tallField, tallField})), Result::Ok},
        {"PRAX header", prax, Result::InvalidSize},
        {"PRAX side header", side, Result::InvalidSize},
    };
    for (const auto& each : cases) {
        const auto& [name, frame, expected] = each;
        // INFO evaluates its arguments in a lambda, and not every compiler lets one capture a
        // structured binding, so the name is fetched from the tuple.
        INFO(std::get<0>(each));
        // Without faults it refuses nothing and is used just for its count of requested bytes.
        const FaultInjection injection;
        CHECK(Decode(frame.data, {16, 32, 24, frame.format, frame.sideHeader}).result == expected);
        CHECK(injection.Use().bytesRequested < kMostBytes);
    }
}

TEST_CASE("Scans behind the one that completes an image do not each cost a pass over its pixels") {
    // The coverage has to outlive the loop, as each scan is judged by those before it.
    ScanCoverage coverage;
    int passes = 0;
    for (const int lowestBit : {0, 0, 1, 0, 0}) {
        UpdateScanCoverage({.componentCount = 1, .al = lowestBit}, 1, {StreamFlag::Progressive}, coverage);
        if (coverage.outputAfterScan) ++passes;
    }
    // Exactly one: none would mean that the image never came out, and more that repeated scans
    // cause further passes.
    CHECK(passes == 1);
}

}  // namespace
}  // namespace vexa::test
