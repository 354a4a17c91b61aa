/*
 * Builds the inputs of the encoder's tests, runs the encoder and takes its streams apart. Pictures
 * become bitmaps in MakeBitmap, which go through Compress, or they go into a PreparedImage, which
 * feeds the encoder's context window by window into its own memory. Split cuts a finished stream
 * at its markers, and the helpers for codes and payloads build on it. The checks inside abort the
 * running test, so callers need not look for malformed results.
 */
#include "tests/codec/encode/encoding.h"

#include <algorithm>
#include <cmath>

#include "codec/encode/compress_frame.h"
#include "codec/encode/input_frame.h"
#include "tests/common/decode.h"

namespace vexa::test {
namespace {

int BitCount(Pixels pixels) {
    // Indexed by the enumerator, so the entries must keep the order of Pixels.
    constexpr int kBits[] = {8, 12, 16, 24, 32, 16, 16};
    return kBits[static_cast<int>(pixels)];
}

int BitsOf(const Picture& picture) {
    return picture.channels * picture.precision;
}

// The conversion of JFIF, with the colour of each pair taken from its first pixel.
Bytes PackYUV(const Picture& picture, bool lumaFirst, bool bottomUp) {
    Bytes bytes;
    for (int row = 0; row < picture.height; ++row) {
        const int y = bottomUp ? picture.height - 1 - row : row;
        // Pixels come in pairs, so an odd width is rounded up: 9 pixels take 10 columns.
        for (int x = 0; x < (picture.width + 1) / 2 * 2; ++x) {
            const auto luma = [&](int at) {
                return 0.299 * picture.At(at, y, 0) + 0.587 * picture.At(at, y, 1) + 0.114 * picture.At(at, y, 2);
            };
            // Even columns carry the blue difference and odd ones the red. The odd ones look back
            // to x - 1, which also keeps the extra column of an odd width inside the picture.
            const double difference =
                x % 2 == 0 ? (picture.At(x, y, 2) - luma(x)) / 1.772 : (picture.At(x - 1, y, 0) - luma(x - 1)) / 1.402;
            // The extra column repeats the luma of the last pixel.
            const auto lumaByte = static_cast<uint8_t>(std::lround(luma(std::min(x, picture.width - 1))));
            const auto chromaByte = static_cast<uint8_t>(std::lround(128 + difference));
            bytes.push_back(lumaFirst ? lumaByte : chromaByte);
            bytes.push_back(lumaFirst ? chromaByte : lumaByte);
        }
    }
    return {bytes.begin(), bytes.end()};  // Without spare capacity, which would hide an overrun.
}

bool IsMarkerAt(std::span<const uint8_t> stream, size_t at) {
    // A 0xFF before 0 is a stuffed data byte, and one before another 0xFF is fill, so neither
    // starts a segment.
    return at + 1 < stream.size() && stream[at] == 0xFF && stream[at + 1] != 0 && stream[at + 1] != 0xFF;
}

}  // namespace

Picture SlopePicture(int width, int height, Pixels pixels, int comb) {
    const bool gray = pixels <= Pixels::Gray16;
    Picture picture = BlankPicture(width, height, gray ? 1 : 3, gray ? BitCount(pixels) : 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int levels[] = {30 + x + 3 * y, 190 - 2 * x - y, 90 + 2 * x - y};
            for (int channel = 0; channel < picture.channels; ++channel) {
                // The comb applies to odd rows alone, as y % 2 is 0 on the others. Clamping keeps
                // large pictures within 8 bits where the slopes leave the range.
                const int level = std::clamp(levels[channel] + y % 2 * comb, 0, 255);
                // The level is stretched to the sample depth: with a maximum of 4095, level 51
                // becomes 819.
                picture.At(x, y, channel) = static_cast<uint16_t>(level * picture.MaxValue() / 255);
            }
        }
    }
    return picture;
}

Bitmap MakeBitmap(const Picture& picture, Pixels pixels, bool bottomUp) {
    Bitmap bitmap{picture, {}, {}};
    BitmapInfoHeader& header = bitmap.header;
    header.biWidth = picture.width;
    header.biBitCount = static_cast<uint16_t>(BitCount(pixels));
    // Relies on YUY2 and UYVY being the last enumerators. Their height has the opposite sign from
    // RGB rows: positive means top-down here and bottom-up in the other branch.
    if (pixels >= Pixels::YUY2) {
        header.biHeight = bottomUp ? -picture.height : picture.height;
        header.biCompression = pixels == Pixels::YUY2 ? kCompressionYUY2 : kCompressionUYVY;
        bitmap.bytes = PackYUV(picture, pixels == Pixels::YUY2, bottomUp);
    } else {
        header.biHeight = bottomUp ? picture.height : -picture.height;
        const FrameBuffer frame = FrameBuffer::FromPicture(picture, header.biBitCount, bottomUp);
        bitmap.bytes.assign(frame.Data().begin(), frame.Data().end());
    }
    return bitmap;
}

Compressed Compress(const Bitmap& bitmap, const CompressOptions& options, size_t capacity) {
    // The buffer has exactly the capacity that is passed on, so a memory checker can catch a write
    // past it.
    const auto out = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    auto size = static_cast<uint32_t>(capacity);
    const int result =
        CompressFrame(bitmap.bytes.data(), &bitmap.header, out.get(), &size, options.quality, options.flags,
                      options.format, options.topRows.data(), options.topRowCount, options.processor);
    if (result == kFrameSuccess) return {Result::Ok, {out.get(), out.get() + size}};
    CHECK(result < 0);
    CHECK(size == capacity);
    return {static_cast<Result>(result), {}};
}

// The initialisers depend on the order of the members: the input needs the depth, the output is
// sized from the input, and the sink memory refers to the output.
PreparedImage::PreparedImage(const Picture& picture, ColorType colorType)
    : bitsPerPixel_(BitsOf(picture)),
      input_(FrameBuffer::FromPicture(picture, bitsPerPixel_, false)),
      output_(2 * input_.Data().size() + (1 << 18)),
      memory_{output_} {
    context.processor = DetectProcessor();
    InitCodecContext(context, colorType);
    context.container = Container::Jpeg;
    context.frame.width = picture.width;
    context.frame.height = context.frame.frameRows = picture.height;
    context.frame.quality = 10;
    context.flags.Set(StreamFlag::Lossless,
                      colorType >= ColorType::LosslessGray8 && colorType <= ColorType::LosslessRGB24);
    // Gray input may have more than 8 bits, so the pixel format must state the real depth.
    if (picture.channels == 1) context.geometry.pixelFormat.bits[0] = picture.precision;
    AttachMemorySink(context.sink, memory_);
}

Result PreparedImage::TryRun() {
    RETURN_IF_ERROR(BeginCompress(context));
    // CompressRows replaces the window with the next one, and an empty window ends the image. The
    // count goes up only after a window has been accepted.
    for (BandRect window = CurrentWindow(context); !window.Empty(); ++windowCount) {
        std::vector<const uint8_t*> rows;
        for (int y = window.y0; y < window.y1; ++y) {
            // Each pointer leads to the first pixel of the window, not of the row. At 12 bits a
            // window at x = 32 starts at byte 48; its left edge must fall on a whole byte.
            rows.push_back(input_.Row(y).data() + window.x0 * bitsPerPixel_ / 8);
        }
        RETURN_IF_ERROR(CompressRows(context, rows, window));
    }
    return Result::Ok;
}

Bytes PreparedImage::Run() {
    REQUIRE(TryRun() == Result::Ok);
    return Written();
}

Bytes PreparedImage::Written() const {
    return Slice(output_, 0, memory_.bytesWritten);
}

Segments Split(std::span<const uint8_t> stream) {
    Segments segments;
    for (size_t at = 0; at < stream.size();) {
        REQUIRE(IsMarkerAt(stream, at));
        // The reference holds for this round only, since the next emplace_back may move the
        // segments.
        Segment& segment = segments.emplace_back(Segment{stream[at + 1]});
        at += 2;
        // The codes from RST0 to EOI stand alone. The others are followed by a big-endian length
        // that counts its own two bytes, so a length of 5 means 3 bytes of payload.
        if (segment.code < code::kRst0 || segment.code > code::kEoi) {
            const size_t length = stream[at] << 8 | stream[at + 1];
            segment.payload = Slice(stream, at + 2, length - 2);
            at += length;
        }
        while (at < stream.size() && !IsMarkerAt(stream, at)) segment.data.push_back(stream[at++]);
    }
    return segments;
}

Bytes MarkerCodes(std::span<const uint8_t> stream) {
    Bytes codes;
    for (const Segment& segment : Split(stream)) codes.push_back(segment.code);
    return codes;
}

Bytes Payload(std::span<const uint8_t> stream, uint8_t markerCode) {
    Segments segments = Split(stream);
    return Find(segments, markerCode)->payload;
}

Bytes Slice(std::span<const uint8_t> bytes, size_t offset, size_t count) {
    // The default count is the largest size_t, and adding it to the offset would wrap round, so it
    // counts as 0 here.
    REQUIRE(offset + (count == std::dynamic_extent ? 0 : count) <= bytes.size());
    bytes = bytes.subspan(offset, count);
    return {bytes.begin(), bytes.end()};
}

Picture DecodeLike(std::span<const uint8_t> stream, const Picture& like) {
    DecodeOptions options{like.width, like.height, BitsOf(like)};
    options.processor = ProcessorWith(GetSimdLevel());
    const Decoded decoded = Decode(stream, options);
    REQUIRE(decoded.result == Result::Ok);
    return decoded.frame.ToPicture();
}

}  // namespace vexa::test
