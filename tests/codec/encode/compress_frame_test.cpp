/*
 * Checks the encoder from the outside, through the calls that take a bitmap header and a row
 * pointer: which requests are refused and with what code, how small a buffer may be, and which
 * bytes surround the coded image. Streams are made with Compress and compared with a stream, a
 * decoded picture or a byte list obtained another way. The quality table further down also
 * explains the quality values 55 and 66 that later cases expect in their headers.
 */
#include <array>
#include <cstring>

#include "codec/encode/format_mapping.h"
#include "codec/encode/input_frame.h"
#include "tests/codec/encode/encoding.h"

namespace vexa::test {
namespace {

Bitmap Slopes(Pixels pixels, int width = 20, int height = 20) {
    return MakeBitmap(SlopePicture(width, height, pixels), pixels);
}

TEST_CASE("Each kind of unacceptable request has its code") {
    struct Row {
        Pixels pixels;
        CompressOptions options;
        Result expected;
    };
    using enum Pixels;
    // The rows pin down which code wins as well as that the request fails. Quality 0 with BGR24 is
    // fine for kFormatJpeg444 elsewhere in these tests, yet kFormatExif422 refuses it, and Gray16
    // refuses 10 because it is coded with quality 0.
    for (const Row& row : {
             Row{BGR24, {0, 10}, Result::UnknownFormat},
             Row{BGR24, {kFormatPRAX, 0}, Result::QualityOutOfRange},
             Row{BGR24, {kFormatPRAX, -10}, Result::QualityOutOfRange},
             Row{BGR24, {kFormatJpeg422, 1}, Result::QualityOutOfRange},
             Row{BGR24, {kFormatJpeg422, 256}, Result::QualityOutOfRange},
             Row{BGR24, {kFormatExif422, 0}, Result::QualityOutOfRange},
             Row{Gray16, {kFormatJpeg422, 10}, Result::QualityOutOfRange},
             Row{BGR32, {kFormatJpegFourChannel444, 0}, Result::QualityOutOfRange},
             Row{BGR32, {kFormatExif420, 10}, Result::DepthMismatch},
             Row{BGR32, {kFormatJpegRGB, 10}, Result::DepthMismatch},
             Row{YUY2, {kFormatJpegRGB, 10}, Result::DepthMismatch},
             Row{UYVY, {kFormatJpeg422, 0}, Result::DepthMismatch},
             Row{BGR24, {kFormatJpegFourChannel420, 10}, Result::DepthMismatch},
             Row{BGR32, {kFormatPRAXFourChannel444, 0}, Result::InvalidQuantScale},
             Row{BGR32, {kFormatPRAXFourChannel444, 10, kCompressMotion}, Result::UnknownFormat},
             Row{Gray12, {kFormatPRAX, 10}, Result::UnknownFormat},
             Row{BGR24, {kFormatPRAX444, 0}, Result::UnknownFormat},
             Row{BGR24, {kFormatJpeg444, 10, kCompressStatistics}, Result::UnsupportedStream},
             Row{Gray8, {kFormatJpeg444, 0, kCompressStatistics}, Result::UnsupportedStream},
         }) {
        INFO("format ", row.options.format, ", quality ", row.options.quality, ", pixels ", row.pixels);
        CHECK(Compress(Slopes(row.pixels), row.options).result == row.expected);
    }
}

TEST_CASE("Null pointers and impossible bitmaps are refused before anything is read") {
    Bitmap bitmap = Slopes(Pixels::YUY2, 2, 2);
    const uint8_t* rows = bitmap.bytes.data();
    // One byte of output is enough, since each call below must fail before it writes. Each call
    // has a different one of the four pointers set to null.
    uint8_t out = 0;
    uint32_t size = 1;
    CHECK(CompressFrame(nullptr, &bitmap.header, &out, &size, 10, 0, kFormatPRAX, nullptr, 0) == -13);
    CHECK(CompressFrame(rows, nullptr, &out, &size, 10, 0, kFormatPRAX, nullptr, 0) == -13);
    CHECK(CompressFrame(rows, &bitmap.header, nullptr, &size, 10, 0, kFormatPRAX, nullptr, 0) == -13);
    CHECK(CompressFrame(rows, &bitmap.header, &out, nullptr, 10, 0, kFormatPRAX, nullptr, 0) == -13);

    // 65536 is one more than the 16-bit size fields of a JPEG frame header can hold. INT32_MIN has
    // no positive counterpart in 32 bits, so its magnitude cannot be had by plain negation.
    for (const auto [width, height] : {std::array{0, 2}, {-1, 2}, {65536, 2}, {2, 0}, {2, -65536}, {2, INT32_MIN}}) {
        Bitmap sized = bitmap;
        sized.header.biWidth = width;
        sized.header.biHeight = height;
        CHECK(Compress(sized, {}).result == Result::InvalidSize);
    }
    bitmap.header.biBitCount = 8;
    CHECK(Compress(bitmap, {}).result == Result::DepthMismatch);
    // Compression 0 marks plain RGB rows, so the depth is now judged by the rules for those and no
    // longer by those for YUY2.
    bitmap.header.biCompression = 0;
    bitmap.header.biBitCount = 4;
    CHECK(Compress(bitmap, {}).result == Result::DepthMismatch);
}

TEST_CASE("The widest and the tallest frames are coded") {
    // The other side is just 2, which keeps the bitmap small while one side is at its limit. The
    // larger capacity replaces the default of Compress.
    for (const Picture& picture : {MakePicture(kMaxImageSide, 2, 3), MakePicture(2, kMaxImageSide, 3)}) {
        const Bitmap bitmap = MakeBitmap(picture, Pixels::BGR32);
        CHECK(DecodeLike(Compress(bitmap, {kFormatJpeg444, 0}, 1 << 20).stream, picture) == picture);
        CHECK(Psnr(DecodeLike(Compress(bitmap, {kFormatPRAX444, 5}, 1 << 20).stream, picture), picture) > 36);
    }
}

TEST_CASE("Every buffer that is too small gives an error, and eight spare bytes are enough") {
    constexpr uint32_t kMotionFields = kCompressMotion | kCompressTwoFields;
    struct Row {
        Pixels pixels;
        CompressOptions options;
    };
    using enum Pixels;
    // Width 1 leaves nearly the whole block to padding, and width 9 runs one sample into a second
    // block.
    for (const int width : {1, 9}) {
        for (const Row& row : {Row{BGR24, {kFormatJpeg420, 2, kMotionFields | kCompressNoDHT}},
                               {BGR24, {kFormatJpeg444, 0}},
                               {BGR24, {kFormatPRAX, -1}},
                               {BGR24, {kFormatPRAX444, 2, kMotionFields}},
                               {BGR24, {kFormatPRAXPayload, 2}},
                               {Gray16, {kFormatJpeg444, 0, kCompressMotion}},
                               {Gray12, {kFormatJpeg422, 2}},
                               {BGR32, {kFormatJpegFourChannel420, 2}},
                               {YUY2, {kFormatJpegGeneric422, 2, kMotionFields}}}) {
            // Named copies, since doctest's messages capture by reference and a structured binding cannot be captured.
            const Pixels pixels = row.pixels;
            const CompressOptions& options = row.options;
            const bool gray = pixels <= Gray16;
            const int precision = pixels == Gray16 ? 16 : pixels == Gray12 ? 12 : 8;
            // Six rows give each of two fields three rows. Noise compresses badly, so a good part
            // of the stream is coded data and the buffer can run out there as well as in the
            // headers.
            const Picture picture = MakePicture(width, 6, gray ? 1 : 3, Pattern::Noise, precision);
            const Bitmap bitmap = MakeBitmap(picture, pixels);
            const Bytes whole = Compress(bitmap, options).stream;
            // A failed attempt returns an empty stream. Were this one empty too, the comparison in
            // the loop would accept failures.
            REQUIRE(!whole.empty());
            for (size_t capacity = 0; capacity <= whole.size() + 8; ++capacity) {
                INFO("format ", options.format, ", pixels ", pixels, ", capacity ", capacity, " for ", whole.size());
                const Compressed attempt = Compress(bitmap, options, capacity);
                // Below the full size the call must fail. From the full size to seven bytes more
                // it may do either, but a success must give the same stream. With eight bytes more
                // it has to succeed, because the empty stream of a failure differs from the whole
                // one.
                if (capacity < whole.size()) CHECK(attempt.result == Result::BytesMissing);
                if (attempt.result == Result::Ok || capacity == whole.size() + 8) CHECK(attempt.stream == whole);
            }
        }
    }
}

TEST_CASE("The PRAX quality chooses the sampling, the scale and half height") {
    struct Row {
        int quality, rows;
        ColorType colorType;
        int effective;
        bool halfHeight;
    };
    using enum ColorType;
    // From 2 to 100 the scale is the quality plus 6, and the sampling changes at 8, 49 and 95. At
    // 101 with 9 rows the height is halved and so is the scale, 101 / 2 = 50; with 8 rows both
    // stay whole. Likewise -7 gives 110, or 55 at half height.
    for (const Row& row : {Row{2, 9, YCC444, 8, false},
                           {7, 9, YCC444, 13, false},
                           {8, 9, YCC422, 14, false},
                           {48, 9, YCC422, 54, false},
                           {49, 9, YCC420, 55, false},
                           {94, 9, YCC420, 100, false},
                           {95, 9, YCC422, 101, false},
                           {100, 9, YCC422, 106, false},
                           {101, 9, YCC422, 50, true},
                           {101, 8, YCC422, 101, false},
                           {-1, 9, YCC444, 5, false},
                           {-6, 9, YCC420, 90, false},
                           {-7, 9, YCC422, 55, true},
                           {-7, 8, YCC422, 110, false}}) {
        CAPTURE(row.quality);
        CodingChoice choice;
        REQUIRE(SelectCompressionColorType(kFormatPRAX, 24, row.quality, row.rows, choice) == Result::Ok);
        CHECK(choice.colorType == row.colorType);
        CHECK(choice.quality == row.effective);
        CHECK(choice.halfHeight == row.halfHeight);

        // Starting from the opposite value shows that the call really sets the flag, also when the
        // answer is false.
        bool halfHeight = !row.halfHeight;
        // MakeBitmap gives these rows a negative height, so the answer must rest on the number of
        // rows and not on the sign.
        const BitmapInfoHeader header = Slopes(Pixels::BGR24, 1, row.rows).header;
        REQUIRE(SelectColorTypeForBitmap(kFormatPRAX, header, row.quality, halfHeight) == Result::Ok);
        CHECK(halfHeight == row.halfHeight);
    }
}

TEST_CASE("The side header describes the stream") {
    PRAXSideHeader header{};
    // The height goes in as -480 and must come out as 480, which is 0xE0, 1. Quality -7 on that
    // many rows means half height and a scale of 55, as in the table of the case before.
    REQUIRE(BuildPRAXSideHeader(&header, 640, -480, 24, -7, kFormatPRAXAlternate, 3) == 0);
    // The whole struct is compared as raw bytes, so its field order, its little-endian numbers and
    // its freedom from padding are all checked. Its first field holds its own size, 20.
    Bytes bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    CHECK(bytes == Bytes{20, 0, 0, 0, 0x80, 2, 0, 0, 0xE0, 1, 0, 0, 0, 0, 55, 0, 0x80, 32, 20, 3});

    CHECK(BuildPRAXSideHeader(&header, 8, 8, 24, 10, kFormatPRAXFourChannel444, 0) == -13);
    // The last argument ends up in a single byte, so 255 is the largest that could be stored and
    // 256 is refused.
    CHECK(BuildPRAXSideHeader(&header, 8, 8, 24, 10, kFormatPRAX, 256) == -13);
    CHECK(BuildPRAXSideHeader(nullptr, 8, 8, 24, 10, kFormatPRAX, 0) == -13);
    CHECK(BuildPRAXSideHeader(&header, 8, 8, 24, 1, kFormatPRAX, 0) == -21);
    CHECK(BuildPRAXSideHeader(&header, 8, 8, 24, 0, kFormatPRAX444, 0) == -38);
}

TEST_CASE("The second field is coded exactly as an image of its own would be") {
    // 34 rows make two fields of 17, one row more than two blocks, so the bottom edge of each
    // field has to be padded from that field's own rows.
    const Picture frame = MakePicture(24, 34, 3);
    const auto compress = [](const Picture& picture, uint32_t flags) {
        return Compress(MakeBitmap(picture, Pixels::BGR32), {kFormatJpeg422, 25, flags}).stream;
    };
    Segments fields = Split(compress(frame, kCompressTwoFields));
    // A restart interval of zero means no restarts. The images coded on their own have no such
    // segment, so it is taken out before the two streams are compared.
    CHECK(Find(fields, code::kDri, 1)->payload == Bytes{0, 0});
    std::erase_if(fields, [](const Segment& segment) { return segment.code == code::kDri; });
    CHECK(Join(fields) == Concatenate({compress(EvenField(frame), 0), compress(OddField(frame), 0)}));
}

TEST_CASE("Each motion-JPEG field gives its polarity and its size, and is padded to eight bytes") {
    const Bytes stream =
        Compress(Slopes(Pixels::BGR24), {kFormatJpeg422, 10, kCompressMotion | kCompressTwoFields}).stream;
    const Segments segments = Split(stream);
    REQUIRE(segments.size() == 16);
    for (const uint8_t polarity : {1, 2}) {
        // Each field is a complete image of eight segments, from SOI to EOI, so the second starts
        // at index 8.
        const auto image = std::span(segments).subspan(size_t{8} * (polarity - 1), 8);
        // Split puts whatever follows EOI into the data of that last segment. Padding of 0xFF is
        // not taken for a marker there, because a 0xFF followed by another 0xFF or by the end of
        // the stream does not count as one.
        const Bytes& padding = image.back().data;
        const auto paddedSize = static_cast<uint32_t>(Join(image).size());
        const auto size = static_cast<uint32_t>(paddedSize - padding.size());
        // The padded size comes first and the bare size second, both counted from the field's SOI.
        CHECK(image[1].payload ==
              Concatenate({Text("AVI1"), {polarity, 0}, BigEndian(paddedSize, 4), BigEndian(size, 4)}));
        // A size of 8n + 3 takes 5 bytes. The outer remainder turns the 8 of an exact multiple
        // into 0.
        CHECK(padding == Bytes((8 - size % 8) % 8, 0xFF));
    }
}

TEST_CASE("A PRAX frame in motion is a prefix and the transformed bytes of the bare payload") {
    const Bitmap bitmap = Slopes(Pixels::BGR24);
    Bytes payload = Compress(bitmap, {kFormatPRAXPayload, 60}).stream;
    CHECK(Compress(bitmap, {kFormatPRAXPayload, 60, kCompressMotion}).stream == payload);

    for (uint8_t& byte : payload) byte ^= 0x5A;
    // The length counts the eight bytes of the prefix, its own four included. The 66 in the prefix
    // is quality 60 plus 6.
    const Bytes length = LittleEndian(static_cast<uint32_t>(payload.size() + 8), 4);
    CHECK(Compress(bitmap, {kFormatPRAX, 60, kCompressMotion | kCompressFieldBit}).stream ==
          Concatenate({length, {1, 0x10, 66, 0}, payload}));
}

TEST_CASE("A second row buffer may be longer than the frame, and VGRY rows are top-down at a positive height") {
    const Bitmap bitmap = Slopes(Pixels::Gray8);
    const Bytes expected = Compress(bitmap, {}).stream;

    const Bitmap blank = MakeBitmap(BlankPicture(20, 20, 1), Pixels::Gray8);
    // The main buffer is blank, so the expected stream can come only from the second one. The row
    // count far exceeds the 20 rows of the frame and must be cut to them without overflow.
    CHECK(Compress(blank, {.topRows = bitmap.bytes, .topRowCount = INT32_MAX}).stream == expected);

    Bitmap tagged = bitmap;
    tagged.header.biCompression = kCompressionVGRY;
    // MakeBitmap had set -20, since plain rows at a positive height are bottom-up. With this tag
    // the same bytes at +20 must still be read from the top.
    tagged.header.biHeight = 20;
    CHECK(Compress(tagged, {}).stream == expected);
}

}  // namespace
}  // namespace vexa::test
