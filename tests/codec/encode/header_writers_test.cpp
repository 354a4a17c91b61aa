/*
 * Checks the segments that precede the coded data, byte by byte where the layout matters. Cases
 * request an image with certain flags, tables, comments or callback data, then compare the list of
 * marker codes and single payloads with hand-written bytes. Where a header affects how the data
 * are read, the stream is decoded as well, so that headers and coefficients are shown to agree.
 * Cases with subcases start again from the top for each one, with a fresh PreparedImage.
 */
#include <algorithm>
#include <string>

#include "tests/codec/encode/encoding.h"

namespace vexa::test {
namespace {

using namespace code;

constexpr uint8_t kApp6 = 0xE6;

const Picture kColor = SlopePicture(20, 12, Pixels::BGR24);

EncoderMarkerCallback Supply(Marker wanted, const Bytes& bytes) {
    // The bytes are captured by value, so the callback may outlive the argument. For other markers
    // it reports success and leaves the block untouched.
    return [wanted, bytes](Marker marker, HeapArray<uint8_t>& block) {
        if (marker != wanted) return Result::Ok;
        RETURN_IF_ERROR(block.Allocate(bytes.size()));
        std::ranges::copy(bytes, block.Data());
        return Result::Ok;
    };
}

Bytes Untransform(Bytes bytes) {
    // XOR with a constant undoes itself, so the same step turns transformed bytes back.
    for (uint8_t& byte : bytes) byte ^= 0x5A;
    return bytes;
}

TEST_CASE("The format and the flags decide which segments an image has") {
    struct Row {
        Pixels pixels;
        CompressOptions options;
        Bytes between;  // SOI and SOS.
    };
    using enum Pixels;
    // The flag against Huffman tables works on the 8-bit row alone: at 12 and 16 bits the tables
    // are written regardless. The lossless SOF3 image has no quantisation tables, and APP14 stays
    // when APP0 is suppressed.
    for (const Row& row : {
             Row{BGR24, {kFormatJpeg422, 10}, {kApp0, kCom, kDqt, kDht, kSof0}},
             Row{BGR24, {kFormatJpeg422, 10, kCompressNoApp0 | kCompressNoDHT}, {kDqt, kSof0}},
             Row{BGR24, {kFormatJpeg422, 10, kCompressMotion}, {kApp0, kDqt, kDht, kSof0}},
             Row{BGR24, {kFormatExif422, 10}, {kApp0, kDqt, kDht, kSof0}},
             Row{BGR24, {kFormatJpegRGB, 10}, {kCom, kDqt, kDht, kSof0}},
             Row{BGR32, {kFormatJpegFourChannel444, 10, kCompressNoApp0}, {kApp14, kDqt, kDht, kSof0}},
             Row{Gray12, {kFormatJpeg422, 10, kCompressNoDHT}, {kApp0, kCom, kDqt, kDht, kSof1}},
             Row{Gray16, {kFormatJpeg422, 0, kCompressNoDHT}, {kApp0, kCom, kDht, kSof3}},
         }) {
        INFO("format ", row.options.format, ", flags ", row.options.flags);
        const Bytes stream = Compress(MakeBitmap(SlopePicture(9, 9, row.pixels), row.pixels), row.options).stream;
        CHECK(MarkerCodes(stream) == Concatenate({{kSoi}, row.between, {kSos, kEoi}}));
    }
}

TEST_CASE("A baseline image shares its colour tables, and gives a density too large for inches in centimetres") {
    Bitmap bitmap = MakeBitmap(kColor, Pixels::BGR24);
    // 100,000 does not fit the 16-bit density field. Per centimetre it is 3937008 / 100 = 39370,
    // which does, and the vertical 10000 becomes 100 in the same unit.
    bitmap.header.biXPelsPerMeter = 3937008;  // 100,000 dots an inch.
    bitmap.header.biYPelsPerMeter = 10000;
    const Bytes stream = Compress(bitmap, {kFormatJpeg420, 50}).stream;
    CHECK(Payload(stream, kApp0) == Concatenate({Text("JFIF"), {0, 1, 2, 2}, BigEndian(39370, 2), {0, 100, 0, 0}}));
    CHECK(Payload(stream, kCom) == Concatenate({Text("MORVANTIX v21.0"), {0}}));
    // Two tables of 64 bytes, each with one byte in front for its number and precision, share the
    // segment.
    CHECK(Payload(stream, kDqt).size() == 130);
    // Each table has 17 bytes ahead of its symbols, so a DC table of 12 symbols takes 29 and an AC
    // table of 162 takes 179. Two of each make 416.
    CHECK(Payload(stream, kDht).size() == 416);
    // After the precision, height, width and count, each component has its number, its sampling
    // and its quantisation table. Both colour components name table 1.
    CHECK(Payload(stream, kSof0) == Bytes{8, 0, 12, 0, 20, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    CHECK(Payload(stream, kSos) == Bytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
}

TEST_CASE("The coefficients are quantised with what the DQT segment can hold") {
    QuantTable coarse;
    // An 8-bit table entry ends at 255, so 400 is written as 255. A white block has a DC value of
    // 8 * 127 = 1016, and 1016 / 255 rounds to 4, which decodes to white again. Dividing by 400
    // would give 3, and 3 * 255 / 8 is 96 above the middle instead of 127.
    coarse.fill(400);
    Picture white = BlankPicture(8, 8, 1);
    std::ranges::fill(white.samples, 255);
    PreparedImage prepared(white, ColorType::Gray);
    prepared.context.frame.quality = 50;
    prepared.context.requestedTables.quant[0] = &coarse;
    const Bytes stream = prepared.Run();
    CHECK(Slice(Payload(stream, kDqt), 1) == Bytes(64, 255));
    CHECK(MaxDifference(DecodeLike(stream, white), white) <= 1);
}

TEST_CASE("A third Huffman table makes the frame an extended one") {
    PreparedImage prepared(kColor, ColorType::YCC444);
    // Baseline JPEG allows two tables of each class, so one in the third slot calls for SOF1.
    prepared.context.requestedTables.ac[2] = GetDefaultTables(ColorType::Gray12).ac[0];
    const Bytes stream = prepared.Run();
    CHECK(std::ranges::count(MarkerCodes(stream), kSof1) == 1);
    CHECK(Psnr(DecodeLike(stream, kColor), kColor) > 40);
}

TEST_CASE("Exif data go into APP1 and take the place of both comments, unless one segment cannot hold them") {
    PreparedImage prepared(kColor, ColorType::YCC422);
    prepared.context.flags.Set(StreamFlag::Exif);
    prepared.context.headerRequest.comment = "unwritten";
    SUBCASE("the longest") {
        // The segment length is at most 65535. Two bytes go to the length itself and six to the
        // Exif identifier, which leaves 65527.
        const Bytes exif(65527, 7);
        prepared.context.headerRequest.markerCallback = Supply(Marker::APP1, exif);
        const Bytes stream = prepared.Run();
        CHECK(MarkerCodes(stream) == Bytes{kSoi, kApp0, kApp1, kDqt, kDht, kSof0, kSos, kEoi});
        CHECK(Payload(stream, kApp1) == Concatenate({Text("Exif"), {0, 0}, exif}));
    }
    SUBCASE("one byte more") {
        prepared.context.headerRequest.markerCallback = Supply(Marker::APP1, Bytes(65528));
        CHECK(prepared.TryRun() == Result::UnsupportedStream);
    }
    SUBCASE("a failing callback") {
        // The callback's own error must come back unchanged.
        prepared.context.headerRequest.markerCallback = [](Marker, HeapArray<uint8_t>&) { return Result::NoMemory; };
        CHECK(prepared.TryRun() == Result::NoMemory);
    }
}

TEST_CASE("A thumbnail follows the JFIF segment in the form that its first bytes tell") {
    struct Row {
        Bytes thumbnail;
        Bytes lead;
    };
    // A block that starts with SOI is a JPEG thumbnail, code 0x10. Otherwise the first bytes are
    // width, height and depth: 1 by 2 at 24 bits has six bytes of pixels and gets code 0x13, 2 by
    // 1 at 8 bits has two and gets 0x11.
    for (const Row& row : {Row{{0xFF, kSoi, 0xFF, kEoi}, {0x10}}, Row{{1, 2, 24, 9, 9, 9, 9, 9, 9}, {0x13, 1, 2}},
                           Row{{2, 1, 8, 9, 9}, {0x11, 2, 1}}}) {
        PreparedImage prepared(kColor, ColorType::YCC422);
        prepared.context.headerRequest.jfxxThumbnail = true;
        prepared.context.headerRequest.markerCallback = Supply(Marker::APP0, row.thumbnail);
        // Index 2 comes after SOI and the JFIF segment.
        const Segment jfxx = Split(prepared.Run())[2];
        CHECK(jfxx.code == kApp0);
        CHECK(jfxx.payload == Concatenate({Text("JFXX"), {0}, row.lead, row.thumbnail}));
    }
}

TEST_CASE("The caller's comment follows the DQT segment, cut to the longest payload") {
    const std::string text(70000, 'c');
    PreparedImage prepared(kColor, ColorType::YCC422);
    prepared.context.headerRequest.comment = text;
    const Bytes stream = prepared.Run();
    CHECK(MarkerCodes(stream) == Bytes{kSoi, kApp0, kCom, kDqt, kCom, kDht, kSof0, kSos, kEoi});
    // Index 4 is the second comment; the encoder's own comment at index 2 stays. 65533 is the
    // limit of 65535 less the two length bytes.
    CHECK(Split(stream)[4].payload == Bytes(65533, 'c'));
}

TEST_CASE("NITF has its own segment, restarts with every band and never shares the first quantisation table") {
    PreparedImage prepared(kColor, ColorType::YCC444);
    prepared.context.flags.Set(StreamFlag::Nitf);
    // All slots hold the same table, which would invite sharing. The first component must still
    // keep table 0 to itself.
    prepared.context.requestedTables.quant.fill(GetStandardTables().quant[0]);
    uint8_t colorSpace = 2;
    Bytes components{0, 0x11, 0, 1, 0x11, 1, 2, 0x11, 1};
    SUBCASE("YCbCr") {}
    SUBCASE("RGB") {
        prepared.context.flags.Set(StreamFlag::Untransformed);
        colorSpace = 1;
        // Untransformed components are named by letters, and each has its own quantisation table.
        components = {'R', 0x11, 0, 'G', 0x11, 1, 'B', 0x11, 2};
    }
    const Bytes stream = prepared.Run();
    CHECK(MarkerCodes(stream) == Bytes{kSoi, kApp6, kDri, kDqt, kDht, kSof0, kSos, kRst0, kRst0 + 1, kEoi});
    CHECK(Payload(stream, kApp6) ==
          Concatenate({Text("NITF"), {0, 2, 0, 'P', 0, 1, 0, 1, 1, 8, 0, 1, 0, colorSpace, 8, 1, 1, 0, 0}}));
    // Without subsampling a band of 20 pixels has 3 blocks. The 12 rows make two bands, hence the
    // two restart markers in the list above.
    CHECK(Payload(stream, kDri) == Bytes{0, 3});
    // Skips the precision, the height, the width and the component count.
    CHECK(Slice(Payload(stream, kSof0), 6) == components);
    CHECK(Psnr(DecodeLike(stream, kColor), kColor) > 40);
}

TEST_CASE("A PRAX header and its user block stay as they are, and everything behind them is transformed") {
    const Bytes thumbnail{1, 1, 24, 7, 8, 9};
    PreparedImage prepared(kColor, ColorType::YCC420);
    prepared.context.container = Container::PRAX;
    // The long header gives the density in dots an inch: 100 * 2.54 = 254 and 50 * 2.54 = 127.
    prepared.context.frame.density = {DensityUnits::PerCentimeter, 100, 50};
    // In 4:2:0 the image has two units side by side, so an interval of 1 gives two restart
    // markers.
    prepared.context.frame.restartInterval = 1;
    prepared.context.headerRequest.comment = "note";
    prepared.context.headerRequest.markerCallback = Supply(Marker::APP0, thumbnail);
    Bytes header;
    SUBCASE("46 bytes") {
        // The 52 near the end is where the coded data begin: 46 bytes of header and 6 of user
        // block.
        header = Concatenate({Text("Vexa"),
                              {0, 0x10, 0x10, 254, 0, 127, 0, 0, 0, 0, 0, 0, 20, 0, 12, 0, 24, 0x20, 10, 0},
                              LittleEndian(8, 4),
                              Bytes(6),
                              LittleEndian(52, 4),
                              Bytes(8)});
    }
    SUBCASE("14 bytes") {
        prepared.context.headerRequest.compactPRAXHeader = true;
        // The compact form starts with its own size, 14.
        header = {14, 0, 0, 0, 0x10, 0x10, 8, 0, 10, 0, 20, 0, 0, 0};
    }
    const Bytes stream = prepared.Run();
    const Bytes start = Concatenate({header, thumbnail});
    CHECK(Slice(stream, 0, start.size()) == start);
    // The payload has no SOI, so its list of codes starts with the comment.
    const Bytes payload = Untransform(Slice(stream, start.size()));
    CHECK(MarkerCodes(payload) == Bytes{kCom, kDri, kDht, kDqt, kSof0, kSos, kRst0, kRst0 + 1, kEoi});
    const bool readable = header.size() == 46;
    // The stream with the long header is decoded as it stands. For the short one, the restored
    // payload with an SOI in front is decoded as an ordinary JPEG image.
    CHECK(Psnr(DecodeLike(readable ? stream : Concatenate({{0xFF, kSoi}, payload}), kColor), kColor) > 38);
}

}  // namespace
}  // namespace vexa::test
