/*
 * Checks that reading a stream in pieces does not change its decoding, and fixes the exact results
 * of seeks, marker searches and segment skips. The tests build an Engine over bytes in memory, and
 * ReadInChunksOf then makes it read through a callback that hands out limited pieces. Tests that
 * watch or break this callback wrap engine->input.read only after that call, because the wrapper
 * passes requests on to the function it replaces. Marker callback calls are gathered in a vector
 * and compared as a whole list, so order and surplus calls count too.
 */
#include "codec/decode/input_source.h"

#include <numeric>

#include "codec/decode/marker_search.h"
#include "tests/codec/decode/engine.h"
#include "tests/common/prax_writer.h"

namespace vexa::test {
namespace {

using Call = std::pair<int, Bytes>;

// The callback keeps a reference to `calls`, so the vector must outlive every run of the engine.
// Payloads are copied, since the view is only used during the call.
void RecordSegments(Engine& engine, std::vector<Call>& calls) {
    engine->header.markerCallback = [&calls](int code, ByteView payload) {
        calls.emplace_back(code, Bytes(payload.Span().begin(), payload.Span().end()));
        return Result::Ok;
    };
}

// Where a search from `start` leaves the input, or its result code.
template <typename Search>
int Searched(const Bytes& bytes, int start, Search search) {
    Engine engine(bytes);
    // From position 0 the chunks hold bytes 0 to 2, 3 to 5 and so on, so a 0xFF at 5 and its 0xD8
    // at 6 arrive in different chunks.
    engine.ReadInChunksOf(3);
    REQUIRE(SeekInput(engine->input, start) == Result::Ok);
    const Result result = search(engine->input);
    return result == Result::Ok ? static_cast<int>(InputPosition(engine->input)) : static_cast<int>(result);
}

}  // namespace

TEST_CASE("A source that copies, in chunks of any size, gives the picture that memory gives") {
    const Picture noise = MakePicture(70, 50, 3, Pattern::Noise);
    const DctImage image = Quantize(noise, k422);
    // The 700-byte payload spans many chunks of 1, 2 or 7 bytes, but fits within one of 4097.
    const Segments extras{JfifSegment(), CommentSegment("short"), {code::kApp1, Bytes(700)}};
    const PraxFrame frames[] = {
        {Concatenate({Text("junk"), WriteJpeg(image, {.restartInterval = 2, .fillBytes = 2, .extras = extras})}),
         kFormatDetect},
        {WriteJpeg(image, {.heightInDnl = true}), kFormatDetect},
        {WriteJpeg(image, {.scans = ProgressiveScript(3), .restartInterval = 5}), kFormatDetect},
        {WriteLossless(noise), kFormatDetect},
        WritePrax(noise, {.form = PraxForm::ShortHeader, .thumbnailBits = 24, .palette = true}),
        WritePrax(noise, {.tables = JpegOptions{}}),
        WritePrax(noise, {.form = PraxForm::Side32}),
    };
    for (const PraxFrame& frame : frames) {
        const PRAXSideHeader* side = frame.sideHeader ? &*frame.sideHeader : nullptr;
        // This engine never gets ReadInChunksOf, so it supplies the reference picture. Both
        // engines take the side header by pointer into `frame`.
        const Picture expected = Engine(frame.data, 0, frame.format, side).Decode();
        for (const uint32_t size : {1, 2, 7, 4097}) {
            INFO("frame ", &frame - frames, ", chunks of ", size);
            Engine engine(frame.data, 0, frame.format, side);
            engine.ReadInChunksOf(size);
            CHECK(engine.Decode() == expected);
        }
    }
}

TEST_CASE("An error of the read callback is the result, whenever it comes") {
    const DctImage image = Quantize(MakePicture(64, 64, 3, Pattern::Noise), k444);
    for (const Bytes& stream : {WriteJpeg(image), WriteJpeg(image, {.scans = ProgressiveScript(3)})}) {
        // The division leaves out a last partial chunk: a stream of 1050 bytes has calls 0 to 4
        // fail, each in an engine of its own.
        for (int failing = 0; failing < std::ssize(stream) / 200; ++failing) {
            CAPTURE(failing);
            Engine engine(stream);
            engine.ReadInChunksOf(200);
            // The capture copies the old callback before the assignment replaces it. Only one call
            // fails, as `left` is negative afterwards and later calls read normally. A decoder
            // that dropped the error and tried again would therefore finish with another result
            // and be caught.
            engine->input.read = [read = engine->input.read, left = failing](auto&&... arguments) mutable {
                return left-- == 0 ? Result::InvalidOperation : read(arguments...);
            };
            CHECK(engine.Run() == Result::InvalidOperation);
        }
    }
}

TEST_CASE("A short seek forwards reads on, and any other asks for its position") {
    constexpr int64_t kChunk = 1000;
    // After the seek to 1000 the loaded chunk ends at 2000. Position 2511 lies 511 bytes beyond it
    // and is reached by reading on, while 2512 lies 512 beyond and is asked for directly. Position
    // 999 is just before the chunk, so going back by a single byte needs a request too.
    for (const auto& [target, request] : {std::pair<int64_t, int64_t>{2511, kContinue}, {2512, 2512}, {999, 999}}) {
        Bytes bytes(4000);
        std::iota(bytes.begin(), bytes.end(), 0);
        Engine engine(bytes);
        engine.ReadInChunksOf(kChunk);
        InputSource& input = engine->input;
        REQUIRE(SeekInput(input, kChunk) == Result::Ok);
        std::vector<int64_t> requests;
        // Installed after the first seek, so that `requests` holds only what the move to `target`
        // causes.
        input.read = [&, read = input.read](int64_t position, uint32_t wanted, Chunk& chunk) {
            requests.push_back(position);
            return read(position, wanted, chunk);
        };
        int byte = 0;
        REQUIRE(SeekInput(input, target) == Result::Ok);
        REQUIRE(ReadByte(input, byte) == Result::Ok);
        // Each byte is its own index modulo 256, so 2511 must read as 207.
        CHECK(byte == target % 256);
        CHECK(requests == std::vector{request});
        // Comes after the check of `requests`, to which this seek could add. The input has 4000
        // bytes, so 4001 is beyond even its end.
        CHECK(SeekInput(input, 4001) == Result::BytesMissing);
    }
}

TEST_CASE("The marker callback is shown each segment of the header, and may end it") {
    const Segment vjif{code::kApp0, Text("VJIF shown; trailer.")};
    Segments segments = JpegSegments(BlankDctImage(8, 8, k422),
                                     {.restartInterval = 1, .extras = {vjif, MjpgSegment(99), CommentSegment("text")}});
    std::vector<Call> expected;
    // The expected calls stop with the first SOS segment, which is itself included; whatever
    // follows it in the stream must not reach the callback.
    for (const Segment& segment : std::span(segments.begin(), Find(segments, code::kSos) + 1)) {
        // The APP0 text is expected only up to the semicolon and the space behind it, without
        // "trailer."; other payloads must arrive whole.
        expected.emplace_back(segment.code, segment.code == code::kApp0 ? Text("VJIF shown; ") : segment.payload);
    }
    Engine engine(Join(segments));
    // With 5 bytes a chunk, the 20 bytes of APP0 text cannot come from one chunk, yet the callback
    // must get them as one view.
    engine.ReadInChunksOf(5);
    std::vector<Call> calls;
    RecordSegments(engine, calls);
    CHECK(engine.Run() == Result::Ok);
    CHECK(calls == expected);
    // The header includes MjpgSegment(99), but no first image size may be taken from it in this
    // run.
    CHECK(engine->conventions.firstImageSize == 0);

    // The same engine runs again with a callback that refuses its first segment, and its code must
    // come back from Run.
    engine->header.markerCallback = [](int, ByteView) { return Result::InvalidOperation; };
    CHECK(engine.Run() == Result::InvalidOperation);
}

TEST_CASE("Of a PRAX header the marker callback is shown the thumbnail, a start of image and the comments") {
    for (const int bits : {8, 24}) {
        const JpegOptions tables{.extras = {CommentSegment("text")}};
        const PraxFrame frame = WritePrax(MakePicture(32, 16, 3), {.thumbnailBits = bits, .tables = tables});
        const auto block = frame.data.begin() + kPraxLongHeaderSize;
        // The expected bytes start right behind the long header: three leading bytes, the pixels,
        // and 768 more at 8 bits. The first two bytes multiply to the pixel count, so 8 by 4 would
        // give 3 + 32 + 768 = 803 bytes at 8 bits and 3 + 96 = 99 at 24.
        const Bytes thumbnail(block, block + 3 + block[0] * block[1] * bits / 8 + (bits == 8 ? 768 : 0));
        Engine engine(frame.data);
        engine->header.notifyStartOfImage = true;
        std::vector<Call> calls;
        RecordSegments(engine, calls);
        CHECK(engine.Decode() == PlainPicture(frame.images[0]));
        // The thumbnail's code, 256, cannot be mistaken for a marker code, which fits in one byte.
        // A call for any other segment would make the lists differ.
        CHECK(calls == std::vector<Call>{{256, thumbnail}, {code::kSoi, {}}, {code::kCom, Text("text")}});
        CHECK(engine->flags.Has(StreamFlag::Thumbnail));
    }
}

TEST_CASE("Searches for one marker find the nearest within their window, forwards and backwards") {
    constexpr int kNotFound = static_cast<int>(Result::UnsupportedStream);
    const Bytes bytes{0xFF, 0xD8, 0, 0xFF, 0, 0xFF, 0xD8, 0xFF, 0xFF, 0xD9, 0, 0xFF};
    const auto find = [&](int start, int window) {
        return Searched(bytes, start, [=](InputSource& input) { return FindMarker(input, window, Marker::EOI); });
    };
    // The result is the position of the 0xFF directly before 0xD9; the one at 7 is only fill. A
    // start at 9 is already past that 0xFF, and the last 0xFF, at 11, has no code behind it.
    CHECK(find(0, 100) == 8);
    CHECK(find(0, 7) == kNotFound);
    CHECK(find(9, 100) == kNotFound);

    const auto findBack = [&](int start, int distance) {
        return Searched(bytes, start, [=](InputSource& input) { return FindSOI(input, std::nullopt, -distance); });
    };
    // Of the SOI markers at 0 and 5 the nearer one wins. A distance of 5 from 11 reaches back only
    // to 6 and misses it. The start itself counts, as 5 finds 5, and a distance beyond the
    // beginning of the input is allowed.
    CHECK(findBack(11, 100) == 5);
    CHECK(findBack(11, 5) == kNotFound);
    CHECK(findBack(5, 1) == 5);
    CHECK(findBack(4, 100) == 0);
}

TEST_CASE("A segment is skipped only if a marker follows it") {
    constexpr int kInvalid = static_cast<int>(Result::InvalidCode);
    const struct {
        Marker marker;
        Bytes bytes;
        // Position after the skip, or the result code. The length bytes 0, 3 count themselves and
        // one payload byte, so 3 means skipped, and 0 means success with the input still at the
        // length. A length of 1 cannot even cover itself and fails both ways. SOS passes without a
        // marker behind it.
        int strict, tolerant;
    } cases[] = {
        {Marker::COM, {0, 3, 7, 0xFF, 0xD0}, 3, 3},
        {Marker::COM, {0, 3, 7, 0xFF, 0xE0}, 3, 0},
        {Marker::COM, {0, 3, 7, 0xFF, 0x00}, kInvalid, 0},
        {Marker::COM, {0, 1, 7, 0xFF, 0xD0}, kInvalid, kInvalid},
        {Marker::SOS, {0, 3, 7, 1, 2}, 3, 3},
        {Marker::JPG0, {0, 3, 7, 0xFF, 0xD0}, kInvalid, 0},
    };
    for (const auto& test : cases) {
        CAPTURE(&test - cases);
        const auto skip = [&](Tolerance tolerance) {
            return Searched(test.bytes, 0,
                            [&](auto& input) { return SkipMarkerSegment(input, test.marker, tolerance); });
        };
        CHECK(skip(Tolerance::Strict) == test.strict);
        CHECK(skip(Tolerance::Tolerant) == test.tolerant);
    }
}

}  // namespace vexa::test
