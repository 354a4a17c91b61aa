// How images land in the caller's rows: sizes, depths, orientation and fields.

#include <climits>

#include "tests/codec/decode/field_checks.h"

namespace vexa::test {
namespace {

TEST_CASE("The public entry point writes blue, green and red, and the top row last when the height is negative") {
    Picture picture = BlankPicture(1, 16, 3);
    for (int y = 0; y < 8; ++y) picture.At(0, y, 0) = 255;
    // Lossless, so that the colours can be compared exactly.
    Bytes stream = WriteLossless(picture);
    const Bytes red = {0, 0, 255, 7};
    const Bytes black = {0, 0, 0, 7};
    for (const int height : {16, -16}) {
        // A row has three bytes of pixel and one of padding. The padding must still hold its 7
        // afterwards.
        Bytes rows(16 * 4, 7);
        CHECK(DecompressFrame(stream.data(), stream.size(), rows.data(), kFormatDetect, 1, height, 24, nullptr) == 1);
        CHECK(Bytes(rows.begin(), rows.begin() + 4) == (height > 0 ? red : black));
        CHECK(Bytes(rows.end() - 4, rows.end()) == (height > 0 ? black : red));
    }
}

TEST_CASE("An image goes to the top left of a larger frame") {
    const DctImage image = Quantize(MakePicture(13, 7, 3), k420);
    for (const int depth : {24, 32}) {
        const Picture plain = PlainPicture(image, depth);
        // Starts as a frame that nobody has written to, so a pixel decoded outside the 13 by 7
        // corner makes the comparison fail. Neither side is a multiple of a block, so the decoder
        // has to cut its last blocks.
        Picture expected = FrameBuffer(18, 16, depth).ToPicture();
        for (int y = 0; y < plain.height; ++y) {
            std::copy_n(&plain.samples[plain.Index(0, y, 0)], 3 * plain.width, &expected.At(0, y));
        }
        CHECK(DecodeBothWaysUp(WriteJpeg(image), FrameFor(expected, depth)) == expected);
    }
}

TEST_CASE("A frame that is too small or has an impossible size is refused before anything is written") {
    const DctImage image = Quantize(MakePicture(16, 16, 3), k422);
    Bytes stream = WriteJpeg(image);
    FrameBuffer frame(16, 16, 32);
    // One column or one row too few, the latter both ways up, then zero and negative sizes.
    // INT_MIN has no positive counterpart in an int, and a size computed from INT_MAX overflows 32
    // bits.
    const std::pair<int, int> sizes[] = {{15, 16},  {16, 15},      {16, -15},     {0, 16},           {16, 0},
                                         {-16, 16}, {16, INT_MIN}, {INT_MAX, 16}, {INT_MAX, INT_MAX}};
    for (const std::pair<int, int>& size : sizes) {
        CAPTURE(size.first);
        CAPTURE(size.second);
        CHECK(DecompressFrame(stream.data(), stream.size(), frame.Data().data(), kFormatDetect, size.first, size.second,
                              32, nullptr) == ResultCode(Result::InvalidSize));
    }
    // Checked once after the loop, because all the refused calls shared this frame.
    CHECK(frame.WrittenRows() == 0);

    // The coefficients of this frame would take 17 GB.
    Segments huge = JpegSegments(image, {.scans = ProgressiveScript(3)});
    // Byte 0 of the payload is the precision. The next four are height and width, which both
    // become 65535.
    std::fill_n(Find(huge, code::kSof2)->payload.begin() + 1, 4, 0xFF);
    CHECK(ResultOf(Join(huge), FrameFor(image)) == Result::InvalidSize);
}

TEST_CASE("Each kind of image is written only at the depths that hold it") {
    struct Kind {
        bool lossless;
        int channels;
        int precision;
        std::vector<int> depths;
    };
    // Grey from the DCT may also be spread over colour pixels of 24 or 32 bits. Lossless grey goes
    // only to depths of one sample per pixel, and those must be wide enough: 13 bits fit 16 but
    // not 12.
    const Kind kinds[] = {{false, 1, 8, {8, 24, 32}}, {false, 1, 12, {12, 16, 24, 32}}, {false, 3, 8, {24, 32}},
                          {false, 3, 12, {24, 32}},   {false, 4, 8, {24, 32}},          {true, 1, 5, {12, 16}},
                          {true, 1, 8, {8, 16}},      {true, 1, 12, {12, 16}},          {true, 1, 13, {16}},
                          {true, 3, 8, {24}}};
    for (const Kind& kind : kinds) {
        CAPTURE(kind.lossless);
        CAPTURE(kind.channels);
        CAPTURE(kind.precision);
        const Picture picture = MakePicture(11, 9, kind.channels, Pattern::Photo, kind.precision);
        const Bytes stream =
            kind.lossless ? WriteLossless(picture) : WriteJpeg(Quantize(picture, Sampling(kind.channels)));
        for (const int depth : {4, 8, 12, 16, 24, 32, 88}) {
            CAPTURE(depth);
            const bool fits = std::ranges::count(kind.depths, depth) > 0;
            const Decoded decoded = Decode(stream, FrameFor(picture, depth));
            CHECK(decoded.result == (fits ? Result::Ok : Result::DepthMismatch));
            // A refusal must come before the first row is touched.
            CHECK(decoded.frame.WrittenRows() == (fits ? picture.height : 0));
        }
    }
}

TEST_CASE("Grey is written as bytes at every level") {
    const DctImage image = Quantize(MakePicture(29, 19, 1), kGray);
    for (const SimdLevel level : kSimdLevels) {
        // Each level has arithmetic of its own, so each is held to the accurate reconstruction and
        // not to the other levels.
        const Picture decoded = DecodePicture(WriteJpeg(image), FrameFor(image, 8, ProcessorWith(level)));
        CHECK(MaxDifference(decoded, Reconstruct(image)) <= kTolerance);
    }
}

// An image whose first segment announces its size, with `padding` counted in.
template <typename MakeSegment>
Bytes WithAnnouncedSize(const DctImage& image, MakeSegment makeSegment, const Bytes& padding = {}) {
    // Written twice: the first pass, announcing 0, only measures the stream. The size field has a
    // fixed width, so the second pass is equally long. A stream of 600 bytes with 150 of padding
    // announces 750.
    const size_t size = WriteJpeg(image, {.extras = {makeSegment(0)}}).size() + padding.size();
    return Concatenate({WriteJpeg(image, {.extras = {makeSegment(size)}}), padding});
}

// One writer marks its other byte order with a text in place of the second size.
Segment LittleEndianAvi1Segment(uint32_t size) {
    // A size of 512 is stored as 00 02 00 00, which would be 131072 if it were read in the usual
    // big-endian order.
    return {code::kApp0, Concatenate({Text("AVI1"), {1, 0}, LittleEndian(size, 4), Text("96 A")})};
}

Bytes LoneField(const DctImage& image) {
    // The announced size is that of the whole stream, which places the next image exactly at the
    // end of the input.
    return WithAnnouncedSize(image, [](uint32_t size) { return Avi1Segment(0, size); });
}

TEST_CASE("Two images are woven in the order that the first one announces") {
    // The heights cover a frame with one row per field, odd heights, where the even field has one
    // row more, and both sides of the limit of 16 rows used below.
    for (const int rows : {2, 9, 16, 17, 34, 47}) {
        CAPTURE(rows);
        const Picture picture = MakePicture(21, rows, 3);
        const DctImage even = Quantize(EvenField(picture), k422);
        // Sampling and tables differ from the even field's, so anything wrongly carried over from
        // the first image changes the picture.
        const DctImage odd = Quantize(OddField(picture), k420, ScaledQuantTables(20));
        const Picture expected = Weave(PlainPicture(even), PlainPicture(odd));
        const auto check = [&](const char* name, const Bytes& first, const DctImage& second) {
            INFO(doctest::String(name));
            // The second image brings no Huffman tables, so the decoder must not depend on finding
            // them there.
            const Bytes stream = Concatenate({first, WriteJpeg(second, {.omitDht = true})});
            const Processor processor = ProcessorWith(SimdLevel::Sse, rows == 47 ? 3 : 1);
            CHECK(DecodeBothWaysUp(stream, FrameFor(picture, 24, processor)) == expected);
        };
        // A complete small image placed between the fields. A decoder that looks for the next
        // image instead of following the announced size would take it for the second field.
        const Bytes decoy = WriteJpeg(BlankDctImage(8, 8, kGray));
        // Polarity 1 means that the even rows come first, and 2 the odd ones. The digit as a
        // character counts like the number.
        check("polarity 1", WriteJpeg(even, {.restartInterval = 1, .extras = {Avi1Segment(1)}}), odd);
        check("polarity 2", WriteJpeg(odd, {.extras = {Avi1Segment(2)}}), even);
        check("polarity '2'", WriteJpeg(odd, {.extras = {Avi1Segment('2')}}), even);
        check("AVI1 size",
              WithAnnouncedSize(
                  even, [](uint32_t size) { return Avi1Segment(1, size); }, decoy),
              odd);
        check("little-endian size", WithAnnouncedSize(even, LittleEndianAvi1Segment, decoy), odd);
        check("progressive", WriteJpeg(even, {.scans = ProgressiveScript(3), .extras = {Avi1Segment(1)}}), odd);
        // In so low a frame, only a polarity makes an image a field.
        if (rows <= 16) continue;
        // With nothing announced, the first image holds the even rows.
        check("nothing announced", WriteJpeg(even), odd);
        check("fill bytes", WriteJpeg(even, {.fillBytes = 20}), odd);
        check("DNL", WriteJpeg(even, {.heightInDnl = true}), odd);
        // The byte 1 behind the name puts the odd rows first; the bare name leaves the even rows
        // in front.
        check("AVID", WriteJpeg(odd, {.extras = {CommentSegment("AVID\1")}}), even);
        check("AVID alone", WriteJpeg(even, {.extras = {CommentSegment("AVID")}}), odd);
        check("mjpg size", WithAnnouncedSize(even, MjpgSegment, decoy), odd);
    }
}

TEST_CASE("Fields that are coded taller than their share of the frame are cut") {
    const DctImage field = Quantize(MakePicture(16, 32, 3), k422);
    const Picture plain = PlainPicture(field);
    const Bytes stream = Concatenate({WriteJpeg(field), WriteJpeg(field)});
    DecodeOptions options = FrameFor(field);
    options.height = 41;
    // 41 rows are 21 even and 20 odd ones, so the fields of 32 rows lose their last 11 and 12.
    CHECK(DecodeBothWaysUp(stream, options) == Weave(TopRows(plain, 21), TopRows(plain, 20)));
}

TEST_CASE("The second field keeps the 16-bit depth and is held to the frame like the first") {
    const Picture picture = MakePicture(9, 20, 1, Pattern::Photo, 12);
    const Bytes first = WriteLossless(EvenField(picture));
    const auto withSecond = [&](const Bytes& second) { return Concatenate({first, second}); };
    const DecodeOptions options = FrameFor(picture, 16);
    CHECK(DecodeBothWaysUp(withSecond(WriteLossless(OddField(picture))), options).samples == picture.samples);
    // The first field fits, so these errors can come only from the second: it is one column too
    // wide here, and has three channels in a 16-bit frame below.
    CHECK(ResultOf(withSecond(WriteLossless(MakePicture(10, 10, 1))), options) == Result::InvalidSize);
    CHECK(ResultOf(withSecond(WriteLossless(MakePicture(9, 10, 3))), options) == Result::DepthMismatch);
}

TEST_CASE("A lone field is interpolated when its size says that nothing follows, and fails otherwise") {
    for (const int rows : {17, 18, 48}) {
        CAPTURE(rows);
        // 24 pixels make rows of 72 bytes, a multiple of eight, as Interpolated requires.
        const Picture picture = MakePicture(24, rows, 3);
        const DctImage even = Quantize(EvenField(picture), k422);
        CHECK(DecodeBothWaysUp(LoneField(even), FrameFor(picture)) == Interpolated(PlainPicture(even), rows));
        CHECK(ResultOf(WriteJpeg(even), FrameFor(picture)) != Result::Ok);
        // Here a second image is announced, but far behind the end of the input, which must not
        // pass for a lone field.
        const Bytes secondBeyondInput = WriteJpeg(even, {.extras = {Avi1Segment(1, UINT32_MAX)}});
        CHECK(ResultOf(secondBeyondInput, FrameFor(picture)) != Result::Ok);
    }
}

TEST_CASE("The vector levels drop the low bits before they average, except in a row's last bytes") {
    // Rows of 60 bytes give the vector code 56 and leave four for the plain average. Noise makes
    // neighbouring rows differ in their low bits: 3 and 5 average to 4, but to 1 + 2 = 3 when
    // halved first.
    const Picture picture = MakePicture(20, 40, 3, Pattern::Noise);
    const Bytes stream = LoneField(Quantize(EvenField(picture), k444));
    for (const SimdLevel level : kSimdLevels) {
        CAPTURE(level);
        const FrameBuffer frame = DecodeFrame(stream, FrameFor(picture, 24, ProcessorWith(level)));
        // The last odd row, 39, has no even row below it and is left out.
        for (int y = 1; y + 1 < picture.height; y += 2) {
            Bytes expected;
            for (size_t i = 0; i < frame.Stride(); ++i) {
                const int above = frame.Row(y - 1)[i];
                const int below = frame.Row(y + 1)[i];
                const bool inVector = level != SimdLevel::Plain && i < frame.Stride() / 8 * 8;
                expected.push_back(inVector ? above / 2 + below / 2 : (above + below) / 2);
            }
            CHECK(std::ranges::equal(frame.Row(y), expected));
        }
    }
}

TEST_CASE("A DNL height far below the frame's still starts at the frame's top") {
    const DctImage image = Quantize(MakePicture(16, 10, 3), k422);
    const Bytes stream = WriteJpeg(image, {.heightInDnl = true, .extras = {Avi1Segment(0, UINT32_MAX)}});
    DecodeOptions options = FrameFor(image);
    options.height = 64;
    // The ten decoded rows must lie on frame rows 0, 2 and so on to 18, which are the first ten of
    // the even field.
    CHECK(TopRows(EvenField(DecodeBothWaysUp(stream, options)), image.height) == PlainPicture(image));
    // One row less than DNL announces, so the image no longer fits.
    options.height = 9;
    CHECK(ResultOf(stream, options) == Result::InvalidSize);
}

}  // namespace
}  // namespace vexa::test
