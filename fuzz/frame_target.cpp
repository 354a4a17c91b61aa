/*
 * Decodes one fuzzed frame on two processors, the chosen one and one with portable instructions
 * and a single worker, and requires the same result and pixels of both. The settings are taken off
 * the front of the input; what remains is the stream.
 */
#include "fuzz/harness.h"
#include "tests/common/decode.h"

namespace vexa::fuzz {
namespace {

test::Decoded DecodeOn(const Processor& processor, const FrameSettings& settings, Input stream) {
    // The fuzzed values are folded into range, not refused: at a width of 37 the height is taken
    // modulo 1025 and keeps its sign, so -22 stays -22.
    test::DecodeOptions options{.width = settings.width,
                                .height = LimitHeight(settings.width, settings.height, kMaxDecodedPixels),
                                .bitsPerPixel = settings.bitsPerPixel % kDepthCount,
                                .format = settings.stream.format,
                                .processor = processor};
    if (settings.stream.hasSideHeader) options.sideHeader = settings.stream.sideHeader;
    // From read-only memory, so that a write to the input faults.
    test::Decoded decoded = test::Decode(stream, options);
    RequireInitialized(decoded.frame.Data());
    return decoded;
}

}  // namespace

Result FuzzFrame(Input input) {
    const auto settings = TakeSettings<FrameSettings>(input);
    const test::Decoded chosen = DecodeOn(ChosenProcessor(settings.processor), settings, input);
    const test::Decoded plainest = DecodeOn(PlainestProcessor(settings.processor), settings, input);
    Require(chosen.result == plainest.result, "Neither instructions nor workers change the result.");
    Require(chosen.frame == plainest.frame, "Neither instructions nor workers change a pixel.");
    return chosen.result;
}

}  // namespace vexa::fuzz
