// What the encoder's tests share: bitmaps of every input kind, and the two ways to run the encoder.

#pragma once

#include <doctest/doctest.h>

#include <span>

#include "codec/encode/compressor.h"
#include "tests/common/frame_buffer.h"
#include "tests/common/segments.h"

namespace vexa::test {

enum class Pixels { Gray8, Gray12, Gray16, BGR24, BGR32, YUY2, UYVY };

struct Bitmap {
    Picture picture;
    BitmapInfoHeader header;
    Bytes bytes;  // Exactly the rows.
};

// Gentle slopes, different in every channel and direction, that survive subsampling and coarse quantisation. The odd
// rows are brighter by `comb` in 256, which shows a field in the wrong place.
Picture SlopePicture(int width, int height, Pixels pixels, int comb = 0);

Bitmap MakeBitmap(const Picture& picture, Pixels pixels, bool bottomUp = false);

struct CompressOptions {
    int format = kFormatJpeg422;
    int quality = 10;
    uint32_t flags = 0;
    Processor processor = DetectProcessor();
    std::span<const uint8_t> topRows{};
    int topRowCount = 0;
};

struct Compressed {
    Result result;
    Bytes stream;
};

// Also checks that a failure leaves the size alone.
Compressed Compress(const Bitmap& bitmap, const CompressOptions& options, size_t capacity = 1 << 17);

// An image set up for BeginCompress, as JPEG, which a test may change before it calls Run.
class PreparedImage {
public:
    PreparedImage(const Picture& picture, ColorType colorType);
    PreparedImage(const PreparedImage&) = delete;
    PreparedImage& operator=(const PreparedImage&) = delete;

    Result TryRun();
    Bytes Run();
    Bytes Written() const;

    EncoderContext context;
    int windowCount = 0;

private:
    int bitsPerPixel_;
    FrameBuffer input_;
    Bytes output_;
    MemorySink memory_;
};

Segments Split(std::span<const uint8_t> stream);
Bytes MarkerCodes(std::span<const uint8_t> stream);

// The payload of the first such segment.
Bytes Payload(std::span<const uint8_t> stream, uint8_t markerCode);

Bytes Slice(std::span<const uint8_t> bytes, size_t offset, size_t count = std::dynamic_extent);

// Decodes with DecompressFrame, which must succeed, to the size and depth of `like`.
Picture DecodeLike(std::span<const uint8_t> stream, const Picture& like);

}  // namespace vexa::test
