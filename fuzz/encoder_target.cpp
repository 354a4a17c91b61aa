/*
 * Turns fuzz input into encoder settings and a bitmap, then checks what must hold for any of them.
 * FuzzEncoder encodes the same bitmap with two choices of processor and requires equal outcomes. A
 * successful stream is then decoded with the options a player would have, unless its format is the
 * bare payload. For lossless coding of a plain bitmap the decoded picture must also equal the
 * source. Require enforces each of these rules.
 */
#include <cstdint>
#include <cstdlib>

#include "codec/encode/compress_frame.h"
#include "codec/encode/format_mapping.h"
#include "codec/encode/input_frame.h"
#include "fuzz/harness.h"
#include "tests/common/decode.h"

namespace vexa::fuzz {
namespace {

using test::Bytes;
using test::FrameBuffer;

// `topRows` holds the rows that CompressFrame takes through a separate pointer, next to the main
// pixels.
struct Bitmap {
    BitmapInfoHeader header{};
    FrameBuffer pixels;
    FrameBuffer topRows;
};

// The comparison covers code and stream, so two runs must also fail in the same way. The stream is
// empty after a failure.
struct Encoded {
    int code = 0;
    Bytes stream;

    bool operator==(const Encoded&) const = default;
};

// Repeats the data until the frame is full: 4 bytes of data fill 10 bytes as 4, 4 and 2. Without
// data the frame stays as it was constructed.
FrameBuffer FillRows(int width, int height, int bitsPerPixel, Input data) {
    FrameBuffer frame(width, height, bitsPerPixel);
    for (std::span<uint8_t> rest = frame.Data(); !rest.empty() && !data.empty();) {
        const size_t count = std::min(rest.size(), data.size());
        std::copy_n(data.begin(), count, rest.begin());
        rest = rest.subspan(count);
    }
    return frame;
}

// Wide bitmaps are slow and much alike, so few settings give one.
int LimitWidth(int width) {
    constexpr int kUsualLimit = 1024;
    constexpr int kWideChoices = 16;
    // Widths near the maximum pass unchanged and others are reduced, so 1500 becomes 476 if the
    // maximum is well above it. The remainder keeps the sign, so negative widths still reach the
    // encoder.
    return width > kMaxImageSide - kWideChoices ? width : width % kUsualLimit;
}

Bitmap MakeBitmap(const EncoderSettings& settings, Input data) {
    constexpr int kMaxPixels = 1 << 13;
    BitmapInfoHeader header{};
    header.biSize = sizeof header;
    header.biWidth = LimitWidth(settings.width);
    // The limit on the height depends on the width that was just reduced, so the width has to be
    // set first.
    header.biHeight = LimitHeight(header.biWidth, settings.height, kMaxPixels);
    header.biBitCount = settings.bitsPerPixel % kDepthCount;
    header.biCompression = settings.compression;
    header.biXPelsPerMeter = header.biYPelsPerMeter = settings.pixelsPerMeter;
    // Only the buffer uses the clamped count. EncodeOn passes the original one, so the encoder
    // also meets counts that are negative or larger than the height.
    const int topRows = std::clamp<int>(settings.topRowCount, 0, std::abs(header.biHeight));
    // The top rows are filled from the second half of the data, so that they need not repeat the
    // start of the bitmap.
    return {header, FillRows(header.biWidth, -header.biHeight, header.biBitCount, data),
            FillRows(header.biWidth, topRows, header.biBitCount, data.last(data.size() / 2))};
}

// Four components in MCUs that are mostly padding, every coefficient as long as it can be, and every byte stuffed.
uint32_t AmpleCapacity(const BitmapInfoHeader& header) {
    constexpr uint32_t kPadding = 32;
    constexpr uint32_t kBytesPerPixel = 32;
    constexpr uint32_t kEnoughForWidestRow = 1 << 22;
    // A 100 x 50 bitmap gets 132 * 82 * 32 = 346,368 bytes. The cap of 4,194,304 bytes applies to
    // larger ones.
    return std::min((header.biWidth + kPadding) * (std::abs(header.biHeight) + kPadding) * kBytesPerPixel,
                    kEnoughForWidestRow);
}

Encoded EncodeOn(const Processor& processor, const EncoderSettings& settings, const Bitmap& bitmap) {
    const uint32_t capacity = settings.capacity != 0 ? settings.capacity : AmpleCapacity(bitmap.header);
    // The storage stays uninitialized. Zeros here would hide from RequireInitialized a byte that
    // the encoder counted but never wrote.
    const auto out = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    uint32_t size = capacity;
    const int code =
        CompressFrame(bitmap.pixels.Data().data(), &bitmap.header, out.get(), &size, settings.quality, settings.flags,
                      settings.format, bitmap.topRows.Data().data(), settings.topRowCount, processor);
    Require(code == kFrameSuccess ? size <= capacity : size == capacity, "Only a success changes the size.");
    // Running out of space is a valid outcome only when the settings chose the capacity.
    Require(settings.capacity != 0 || code != ResultCode(Result::BytesMissing), "No stream is larger than it can be.");
    if (code != kFrameSuccess) return {code, {}};
    RequireInitialized({out.get(), size});
    return {code, Bytes(out.get(), out.get() + size)};
}

bool IsPackedYUV(const BitmapInfoHeader& header) {
    return header.biCompression == kCompressionYUY2 || header.biCompression == kCompressionUYVY;
}

// A side header keeps the format code in a byte, so a player describes a four-channel frame by the code of the same
// sampling: the reader takes the sampling from the side header, not the code.
int SideHeaderFormat(int format) {
    switch (format) {
        case kFormatPRAXFourChannel444: return kFormatPRAX444;
        case kFormatPRAXFourChannel420: return kFormatPRAX420;
        case kFormatPRAXFourChannel422: return kFormatPRAX422;
        default: return format;
    }
}

// What a player learns from the media type.
test::DecodeOptions DescribeStream(const EncoderSettings& settings, const BitmapInfoHeader& header) {
    // Packed YUV counts as 24 bits. The output depth is capped at 24 too, so a 32-bit bitmap is
    // decoded to 24.
    const int depth = IsPackedYUV(header) ? 24 : header.biBitCount;
    test::DecodeOptions options{.width = header.biWidth,
                                .height = header.biHeight,
                                .bitsPerPixel = std::min(depth, 24),
                                .processor = ChosenProcessor(settings.processor)};
    // The lookup is dereferenced unchecked, which relies on a format that the encoder knows.
    // Control gets here only after a successful encoding.
    if (FindEncoderFormat(settings.format)->container == Container::Jpeg) {
        if ((settings.flags & kCompressNoDHT) != 0) options.format = kFormatMotionJpeg;
    } else if ((settings.flags & kCompressMotion) != 0) {
        options.format = kFormatPRAXSide;
        // The header is created inside `options` and filled through this reference, so the
        // returned options carry it.
        PRAXSideHeader& side = options.sideHeader.emplace();
        const auto build = [&](int format) {
            return BuildPRAXSideHeader(&side, header.biWidth, header.biHeight, depth, settings.quality, format, 0);
        };
        // The original code is tried first and must be refused. The call below then builds the
        // header with the code that SideHeaderFormat substitutes.
        if (settings.format > UINT8_MAX) {
            Require(build(settings.format) == ResultCode(Result::InvalidArgument),
                    "A side header refuses a format code above a byte.");
        }
        Require(build(SideHeaderFormat(settings.format)) >= 0, "A frame with a prefix has a side header.");
    }
    return options;
}

void RequireDecodable(const EncoderSettings& settings, const Bitmap& bitmap, Input stream) {
    const test::Decoded decoded = test::Decode(stream, DescribeStream(settings, bitmap.header));
    Require(decoded.result == Result::Ok, "What was encoded decodes.");
    // Extra top rows or a YUV source would make the result differ from `pixels`, even if nothing
    // was lost.
    const bool isPlainBitmap = bitmap.header.biCompression == 0 && settings.topRowCount <= 0;
    if (settings.quality != kQualityLossless || !isPlainBitmap) return;
    // Pictures are compared, not raw rows, as the depths can differ: 32 bits in the source, 24 in
    // the result.
    Require(decoded.frame.ToPicture() == bitmap.pixels.ToPicture(), "Lossless coding loses nothing.");
}

}  // namespace

Result FuzzEncoder(Input input) {
    const auto settings = TakeSettings<EncoderSettings>(input);
    const Bitmap bitmap = MakeBitmap(settings, input);
    const Encoded chosen = EncodeOn(ChosenProcessor(settings.processor), settings, bitmap);
    // This comes before the test for failure, so error codes are compared as well.
    Require(chosen == EncodeOn(PlainestProcessor(settings.processor), settings, bitmap),
            "Instructions do not change the stream.");
    if (chosen.code != kFrameSuccess) return static_cast<Result>(chosen.code);
    // A payload alone says nothing about itself, and no format code reads one.
    if (settings.format != kFormatPRAXPayload) RequireDecodable(settings, bitmap, chosen.stream);
    return Result::Ok;
}

}  // namespace vexa::fuzz
