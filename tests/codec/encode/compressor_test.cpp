/*
 * Runs the encoder one level below the bitmap interface, on a context that PreparedImage sets up
 * and the cases then adjust. They check the order of the calls, and that the way rows arrive,
 * bytes leave or the image is cut into tiles changes nothing but what it should. The usual proof
 * is a second, plainly configured run whose stream or decoded picture must be equal. Streams that
 * need outside knowledge to be read go through DecodeWith.
 */
#include "codec/encode/compressor.h"

#include <algorithm>

#include "codec/decode/decoder_context.h"
#include "codec/decode/frame_decoder.h"
#include "tests/codec/encode/encoding.h"
#ifdef VEXA_HAS_PEER
#include "tests/common/peer.h"
#endif

namespace vexa::test {
namespace {

struct Image {
    Picture picture;
    ColorType colorType;
};

// Subsampled colour, 12-bit gray and lossless colour take different paths through the encoder. 75
// by 41 is a multiple of neither 8 nor 16, so the right and bottom edges hold partial blocks in
// each.
const Image kImages[] = {
    {MakePicture(75, 41, 3), ColorType::YCC420},
    {MakePicture(75, 41, 1, Pattern::Photo, 12), ColorType::Gray},
    {MakePicture(75, 41, 3), ColorType::LosslessRGB24},
};

Picture Crop(const Picture& picture, const BandRect& rect) {
    Picture part = BlankPicture(rect.Width(), rect.Height(), picture.channels, picture.precision);
    for (int y = 0; y < part.height; ++y) {
        // Index(0, 1, 0) is the distance from one row of the part to the next, which is the number
        // of samples to copy.
        std::copy_n(&picture.samples[picture.Index(rect.x0, rect.y0 + y, 0)], part.Index(0, 1, 0), &part.At(0, y));
    }
    return part;
}

// For streams that a decoder cannot read unless it is told something.
Picture DecodeWith(Bytes stream, const Picture& like, const std::function<void(DecoderContext&)>& tell,
                   std::span<const IndexedSegment> tiles = {}) {
    const auto context = std::make_unique<DecoderContext>();
    REQUIRE(OpenMemorySource(*context, stream, kFormatDetect, like.height, nullptr) == Result::Ok);
    context->processor = DetectProcessor();
    // The hints go in once the source is open and before the image is planned, because planning
    // depends on them.
    tell(*context);
    REQUIRE(PlanImage(*context) == Result::Ok);
    // The tile index is filled between planning and starting. Without tiles it is simply allocated
    // with no entries.
    REQUIRE(context->segments.Allocate(tiles.size()) == Result::Ok);
    std::ranges::copy(tiles, context->segments.Data());
    REQUIRE(StartImage(*context) == Result::Ok);

    FrameBuffer frame(like.width, like.height, like.channels * like.precision);
    std::vector<uint8_t*> rows(like.height);
    // A single call to DecodeRows gets a pointer to every row, so no window has to be followed
    // here.
    for (int y = 0; y < like.height; ++y) rows[y] = &frame.Data()[y * frame.Stride()];
    BandRect finished;
    REQUIRE(DecodeRows(*context, rows, finished) == Result::Ok);
    return frame.ToPicture();
}

TEST_CASE("The calls must come in order, and the settings must make sense") {
    PreparedImage prepared(kImages[0].picture, ColorType::YCC420);
    EncoderContext& context = prepared.context;
    BandRect next;
    CHECK(CompressRows(context, {}, next) == Result::NotCompressing);
    REQUIRE(BeginCompress(context) == Result::Ok);
    CHECK(BeginCompress(context) == Result::ImageInProgress);
    // A window is open now, so an empty list of rows no longer matches what the encoder waits for.
    CHECK(CompressRows(context, {}, next) == Result::InvalidArgument);
    EndCompress(context);

    // The faults pile up from here: each step adds one and leaves the earlier ones in place. The
    // code that comes back therefore shows the order of the checks, with the callback first, then
    // the pixel format, the quality and the combination of stream settings.
    context.container = Container::PRAX;
    context.flags.Set(StreamFlag::Motion);
    context.frame.restartInterval = 1;
    CHECK(BeginCompress(context) == Result::UnsupportedStream);
    context.frame.quality = 0;
    CHECK(BeginCompress(context) == Result::InvalidQuantScale);
    context.geometry.pixelFormat = {};
    CHECK(BeginCompress(context) == Result::UnknownPixelFormat);
    context.sink.write = nullptr;
    CHECK(BeginCompress(context) == Result::NoCallback);
}

TEST_CASE("The stream does not depend on the windows in which the rows arrive") {
    for (const Image& image : kImages) {
        PreparedImage whole(image.picture, image.colorType);
        // Without a budget the rows come in one window, which gives the reference stream. The
        // count above 1 further down makes sure that the other requests really do split the image.
        whole.context.bandRequest.byteBudget = kNoLimit;
        const Bytes expected = whole.Run();
        CHECK(whole.windowCount == 1);
        for (const BandRequest& request :
             {BandRequest{}, {.regionWidth = 32, .regionHeight = 16}, {.byteBudget = 4000}}) {
            PreparedImage prepared(image.picture, image.colorType);
            prepared.context.bandRequest = request;
            CHECK(prepared.Run() == expected);
            CHECK(prepared.windowCount > 1);
        }
    }
}

TEST_CASE("The stream does not depend on the chunks in which it leaves") {
    for (const Image& image : kImages) {
        Bytes received;
        // Eleven bytes are less than a quantisation table, so headers and coded data alike are
        // broken across chunks.
        Bytes buffer(11);
        PreparedImage prepared(image.picture, image.colorType);
        prepared.context.sink.write = [&](const WriteRequest& request, std::span<uint8_t>& chunk) {
            // The bytes committed to the last chunk are saved before the callback returns, which
            // is why the same buffer can be handed out again.
            std::copy_n(buffer.begin(), request.committed, std::back_inserter(received));
            chunk = buffer;
            return Result::Ok;
        };
        REQUIRE(prepared.TryRun() == Result::Ok);
        CHECK(received == PreparedImage(image.picture, image.colorType).Run());
    }
}

TEST_CASE("Restart markers count round after every interval, the last included, and leave the picture as it is") {
    const auto& [picture, colorType] = kImages[0];
    PreparedImage prepared(picture, colorType);
    prepared.context.frame.restartInterval = 1;
    const Bytes stream = prepared.Run();
    const Bytes codes = MarkerCodes(stream);
    // In 4:2:0 a unit is 16 by 16, so the image has 5 * 3 = 15 of them and as many markers. Eight
    // run from 0xD0 to 0xD7 and the other seven from 0xD0 to 0xD6, the last right before EOI.
    CHECK(Slice(codes, codes.size() - 9) == Bytes{0xD7, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, code::kEoi});
    const Bytes plain = PreparedImage(picture, colorType).Run();
    CHECK(DecodeLike(stream, picture) == DecodeLike(plain, picture));
#ifdef VEXA_HAS_PEER
    const PeerDecoded peer = PeerDecode(stream);
    CHECK(peer.warnings == 0);
    CHECK(peer.picture == PeerDecode(plain).picture);
#endif
}

TEST_CASE("Each tile is the image of its own pixels, without the tables after the first, and the index finds it") {
    for (const Image& image : kImages) {
        PreparedImage prepared(image.picture, image.colorType);
        prepared.context.bandRequest = {.widthLimit = 32, .heightLimit = 24};
        prepared.context.frame.restartInterval = 3;
        const Bytes stream = prepared.Run();
        REQUIRE(prepared.context.segments.Size() == 6);
        for (int tile = 0; tile < 6; ++tile) {
            // Tiles run left to right, then down. Tile 4 starts at (32, 24) and is cut by the
            // lower edge to 32 by 17; the rightmost tiles are 75 - 64 = 11 wide.
            const BandRect cell = BandRect{0, 0, 32, 24}.Moved(tile % 3 * 32, tile / 3 * 24);
            PreparedImage alone(Crop(image.picture, Intersect(cell, {0, 0, 75, 41})), image.colorType);
            // The interval is read back from the finished context, so the lone image uses the one
            // that the tiled run ended with.
            alone.context.frame.restartInterval = prepared.context.frame.restartInterval;
            Segments expected = Split(alone.Run());
            // What stays in front of SOS is SOI and the segment just before SOS, the frame header.
            // The tables between them are written with the first tile alone.
            if (tile > 0) expected.erase(expected.begin() + 1, Find(expected, code::kSos) - 1);
            const auto [offset, length] = prepared.context.segments[tile];
            CHECK(Slice(stream, static_cast<size_t>(offset), static_cast<size_t>(length)) == Join(expected));
        }
    }
}

TEST_CASE("A tiled image decodes through its index to the picture of the untiled one") {
    for (const auto& [picture, colorType] : kImages) {
        PreparedImage prepared(picture, colorType);
        // Tile edges fall on the 16 by 16 units of 4:2:0, so each block covers the same samples as
        // in the untiled image and the pictures can be equal.
        prepared.context.bandRequest = {.widthLimit = 32, .heightLimit = 16};
        const Bytes stream = prepared.Run();
        const auto tell = [&](DecoderContext& context) {
            context.flags.Set(StreamFlag::Indexed);
            // The headers in the stream give the size of a tile, so the decoder has to be told the
            // frame of the whole image.
            context.frame = prepared.context.frame;
        };
        CHECK(DecodeWith(stream, picture, tell, prepared.context.segments.Span()) ==
              DecodeLike(PreparedImage(picture, colorType).Run(), picture));
    }
}

TEST_CASE("The alternative transform gives the picture to a decoder that is told of it, and to no other") {
    Picture picture = SlopePicture(20, 20, Pixels::BGR24);
    // This maps 0 to 255 onto 64 to 191.
    for (uint16_t& sample : picture.samples) sample = sample / 2 + 64;  // The transform clips saturated colours.
    for (const ColorType colorType : {ColorType::YCC444, ColorType::YCC422, ColorType::YCC420}) {
        PreparedImage prepared(picture, colorType);
        prepared.context.flags.Set(StreamFlag::AltTransform);
        const Bytes stream = prepared.Run();
        const auto tell = [](DecoderContext& context) { context.flags.Set(StreamFlag::AltTransform); };
        CHECK(Psnr(DecodeWith(stream, picture, tell), picture) > 38);
        CHECK(Psnr(DecodeLike(stream, picture), picture) < 30);
    }
}

}  // namespace
}  // namespace vexa::test
