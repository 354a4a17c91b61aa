#include "codec/flags.h"
#include "fuzz/samples.h"
#include "tests/common/jpeg_writer.h"

namespace vexa::fuzz {
namespace {

using namespace test;

// A tile that loses its restarts as it opens may not replace the tables later, when they are in use.
Sample ScanHeaderInsideTile() {
    const Bytes tile = WriteJpeg(Quantize(MakePicture(64, 8, 1), kGray), {.restartInterval = 1});
    const Bytes damaged = Join(Segments{{code::kRst0},
                                        {code::kDht, Concatenate({{0x10, 3}, Bytes(18)})},
                                        {code::kSos, {1, 1, 0, 0, 63, 0}},
                                        {code::kRst0 + 1, {}, Bytes(8)}});
    ImageSettings settings{.streamFlags = Bits(StreamFlag::Indexed),
                           .optionFlags = Bits(OptionFlag::AcceptResync),
                           .container = {.width = 128, .height = 8, .segmentCount = 2},
                           .hasMarkerCallback = 1};
    settings.container.segments[1].offset = static_cast<int16_t>(tile.size());
    return {"scan header inside a tile", settings, Concatenate({tile, damaged})};
}

// A side header keeps the format code in a byte, so a frame with a prefix in a four-channel code is described by
// another.
Sample MotionFrameInFourChannelCode() {
    const EncoderSettings settings{
        .format = kFormatPRAXFourChannel444, .flags = kCompressMotion, .width = 8, .height = 8, .bitsPerPixel = 8};
    return {"motion frame in a four-channel code", settings, Bytes(64, 0x80)};
}

// Each pass over the image would seek the same tile's first scan again, and never reach the next one.
Sample LosslessScansInTiles() {
    const Bytes tile = WriteLossless(MakePicture(8, 6, 3), {.stream = {.scans = ScanPerComponent(3)}});
    const auto size = static_cast<int16_t>(tile.size());
    ImageSettings settings{.streamFlags = Bits(StreamFlag::Indexed),
                           .container = {.width = 16, .height = 6, .segmentCount = 2},
                           .hasMarkerCallback = 1};
    settings.container.segments[0] = {0, size};
    settings.container.segments[1] = {size, size};
    return {"lossless scans in tiles", settings, Concatenate({tile, tile}), Result::InvalidBandLimit};
}

}  // namespace

Samples MakeRegressionCases() {
    return {ScanHeaderInsideTile(), MotionFrameInFourChannelCode(), LosslessScansInTiles()};
}

}  // namespace vexa::fuzz
