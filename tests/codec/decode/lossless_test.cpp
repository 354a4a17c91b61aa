// Lossless frames, which must give back the very samples that were coded.

#include "tests/codec/decode/decode_checks.h"

namespace vexa::test {
namespace {

// The narrowest rows that take the picture.
int OwnDepth(const Picture& picture) {
    if (picture.channels == 3) return 24;
    // Only a precision of exactly 8 takes 8-bit rows. A precision of 7 goes to 12-bit rows, and
    // one of 13 to 16-bit rows.
    if (picture.precision == 8) return 8;
    return picture.precision <= 12 ? 12 : 16;
}

// The picture is taken by value because it becomes the expected result once the stream has been
// written from it.
void CheckExact(Picture picture, const LosslessOptions& options, int depth) {
    CAPTURE(picture.width);
    CAPTURE(picture.precision);
    CAPTURE(options.predictor);
    CAPTURE(options.pointTransform);
    CAPTURE(options.stream.restartInterval);
    CAPTURE(options.stream.codes);
    CAPTURE(depth);
    const Bytes stream = WriteLossless(picture, options);
    // The point transform drops the low bits in coding, so the decoder cannot give them back. With
    // a transform of 3 the mask is -8, which clears three bits; with 0 it is -1 and changes
    // nothing. Masking comes after the writing, so that the coder sees the full samples.
    for (uint16_t& sample : picture.samples) sample &= -(1 << options.pointTransform);
    // The loop that reads the differences is compiled for each instruction set.
    for (const InstructionSet instructions : AvailableInstructionSets()) {
        CAPTURE(instructions);
        const Processor processor{SimdLevel::Sse, instructions};
        CHECK(DecodePicture(stream, FrameFor(picture, depth, processor)).samples == picture.samples);
    }
}

// Tries each predictor with and without a point transform, restarts and long codes, on pictures of any small size.
void CheckAllCodings(int channels, int precision, const CodedScans& scans = {}) {
    constexpr Pattern kPatterns[] = {Pattern::Noise, Pattern::Photo, Pattern::Edges, Pattern::FlatBottom};
    // The seed depends on the precision alone, so calls that differ only in their scans test the
    // same pictures.
    Random random(precision);
    for (int predictor = 1; predictor <= 7; ++predictor) {
        // The three bits of the variant switch on the point transform, long codes and restarts.
        // Variant 5, for example, has a point transform and restarts but fitted codes. Each call
        // thus makes 7 * 8 = 56 pictures.
        for (int variant = 0; variant < 8; ++variant) {
            const int width = random.Between(1, random.Between(0, 1) == 0 ? 4 : 40);
            const int height = random.Between(1, 12);
            const Pattern pattern = kPatterns[random.Between(0, 3)];
            const Picture picture = MakePicture(width, height, channels, pattern, precision, random.Next());
            // The point transform stops at precision - 1, so at least one bit of each sample is
            // left; the precision must be at least 2 for that range to hold a value. The restart
            // interval is a multiple of the width and so ends at the end of a row. The integer
            // division gives a fill byte for one draw in four.
            const LosslessOptions options = {
                .predictor = predictor,
                .pointTransform = (variant & 1) != 0 ? random.Between(1, precision - 1) : 0,
                .stream = {.scans = scans,
                           .codes = (variant & 2) != 0 ? HuffmanCodes::Long : HuffmanCodes::Fitted,
                           .restartInterval = (variant & 4) != 0 ? width * random.Between(1, 3) : 0,
                           .fillBytes = random.Between(0, 3) / 3,
                           .heightInDnl = random.Between(0, 7) == 0}};
            CheckExact(picture, options, OwnDepth(picture));
            // Grey pictures whose own rows are narrower are decoded a second time, into 16-bit
            // rows.
            if (channels == 1 && OwnDepth(picture) != 16) CheckExact(picture, options, 16);
        }
    }
}

TEST_CASE("Grey frames of every precision are exact") {
    for (int precision = 2; precision <= 16; ++precision) CheckAllCodings(1, precision);
}

TEST_CASE("Three components are exact, in one scan or in several") {
    for (const int precision : {2, 7, 8}) {
        CheckAllCodings(3, precision);
        CheckAllCodings(3, precision, ScanPerComponent(3));
    }
    // Here the middle component comes first in a scan of its own, and the other two share the
    // second scan.
    CheckAllCodings(3, 8, {{{1}}, {{0, 2}}});
}

TEST_CASE("Differences wrap at 16 bits, and 32768 has no bits behind its code") {
    // With predictor 1 the first sample is predicted as 32768, so its difference is -32768, which
    // equals 32768 modulo 65536. The next two differences are 32768 and -32768, the same value
    // again, and the fourth, 65535, wraps to -1.
    const Picture picture = {4, 2, 1, 16, {0, 32768, 0, 65535, 32768, 0, 65535, 0}};
    for (int predictor = 1; predictor <= 7; ++predictor) CheckExact(picture, {.predictor = predictor}, 16);
}

TEST_CASE("The widest rows with the longest codes are exact") {
    const JpegOptions longCodes = {.codes = HuffmanCodes::Long};
    // 65535 is the largest width a JPEG frame header can state. Predictor 7 averages the samples
    // to the left and above, so it takes a second row to use it.
    CheckExact(MakePicture(65535, 2, 1, Pattern::Noise, 16), {.predictor = 7, .stream = longCodes}, 16);
    CheckExact(MakePicture(65535, 1, 3, Pattern::Noise), {.stream = longCodes}, 24);
}

TEST_CASE("Without a predictor, the samples of later rows are their differences") {
    CheckExact(MakePicture(9, 5, 1), {.predictor = 0}, 8);
}

TEST_CASE("A restart interval that ends inside a row is decoded or refused, but never gives garbage") {
    for (const int channels : {1, 3}) {
        const Picture picture = MakePicture(10, 6, channels);
        for (const int predictor : {1, 4}) {
            // None of these is a multiple of the 10 samples in a row.
            for (const int restartInterval : {1, 7, 15}) {
                const Bytes stream = WriteLossless(picture, {predictor, 0, {.restartInterval = restartInterval}});
                const Decoded decoded = Decode(stream, FrameFor(picture, OwnDepth(picture)));
                // The inner parentheses are needed because doctest cannot take apart an expression
                // with ||.
                CHECK((decoded.result != Result::Ok || decoded.frame.ToPicture() == picture));
            }
        }
    }
}

TEST_CASE("Lossless data that end early give the rows that arrived") {
    for (const int channels : {1, 3}) {
        for (const int predictor : {1, 5}) {
            const Picture picture = MakePicture(9, 16, channels, Pattern::Noise);
            // The integer division gives 0, no restarts, for one channel, and 27, three rows of 9,
            // for three channels.
            const Segments segments =
                LosslessSegments(picture, {predictor, 0, {.restartInterval = 27 * (channels / 3)}});
            const Bytes stream = Join(segments);
            const size_t start = ScanDataOffset(segments);
            for (size_t size = start + 4; size < stream.size(); ++size) {
                CAPTURE(channels);
                CAPTURE(predictor);
                CAPTURE(size);
                const FrameBuffer frame = DecodeFrame(std::span(stream).first(size), FrameFor(picture, 8 * channels));
                // Noise costs about the same number of bytes in each row, so the rows that arrived
                // are estimated in proportion: half of the scan data should give about 8 of the 16
                // rows.
                const int arrived = static_cast<int>(picture.height * (size - start) / (stream.size() - start));
                CHECK(std::abs(frame.WrittenRows() - arrived) <= 2);
                // The last row written may be incomplete, so it is left out. The maximum keeps the
                // count at 0 when nothing was written.
                const int sound = std::max(frame.WrittenRows() - 1, 0);
                CHECK(TopRows(frame.ToPicture(), sound) == TopRows(picture, sound));
            }
        }
    }
}

TEST_CASE("Lossless frames that cannot be written faithfully, or are damaged, get their result codes") {
    // The options come from the undamaged picture, so a refusal is due to the stream and not to a
    // changed request.
    const auto outcome = [](int channels, int precision, auto damage) {
        const Picture picture = MakePicture(16, 8, channels, Pattern::Flat, precision);
        // One restart per row of 16 puts seven markers between the 8 rows, RST0 to RST6, of which
        // the last check removes the third.
        Segments segments = LosslessSegments(picture, {.stream = {.restartInterval = channels == 3 ? 16 : 0}});
        damage(segments);
        DecodeOptions options = FrameFor(picture, channels == 1 ? 16 : 24);
        options.format = kFormatMotionJpeg;
        return ResultOf(Join(segments), options);
    };
    const auto nothing = [](Segments&) {};
    using namespace code;
    CHECK(outcome(3, 9, nothing) == Result::DepthMismatch);
    CHECK(outcome(4, 8, nothing) == Result::UnsupportedStream);
    CHECK(outcome(1, 1, nothing) == Result::UnsupportedStream);
    CHECK(outcome(1, 8, [](Segments& s) { Find(s, kSof3)->payload[0] = 0; }) == Result::UnsupportedStream);
    CHECK(outcome(1, 8, [](Segments& s) { Find(s, kSof3)->payload[0] = 17; }) == Result::UnsupportedStream);
    // Byte 7 of the frame header holds the sampling factors of the first component, and 0x21 makes
    // them 2 by 1.
    CHECK(outcome(3, 8, [](Segments& s) { Find(s, kSof3)->payload[7] = 0x21; }) == Result::InvalidSampling);
    CHECK(outcome(1, 8, [](Segments& s) { Remove(s, kDht); }) == Result::InvalidDCTable);
    CHECK(outcome(1, 8, [](Segments& s) { Find(s, kSos)->data[3] = 0xA5; }) == Result::InvalidCode);
    CHECK(outcome(3, 8, [](Segments& s) { Remove(s, kRst0 + 2); }) == Result::RestartLost);
}

}  // namespace
}  // namespace vexa::test
