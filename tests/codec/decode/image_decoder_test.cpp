/*
 * Drives whole decodes through a context, from the header to the last region, and compares pixels,
 * regions, states and result codes with references. A test builds a stream, wraps it in an Engine,
 * sets its request on the context behind `->`, and only then calls Begin, Run or Decode. Some
 * references come from PlainPicture or the source picture; others are painted pixel by pixel,
 * which states a colour format or a reordering as a formula. Stepwise tests depend on the order:
 * Begin first, then Step or Finish, or EndDecode to give up.
 */
#include "codec/decode/image_decoder.h"

#include <string_view>
#include <tuple>

#include "tests/codec/decode/engine.h"
#include "tests/common/fault_injection.h"

namespace vexa::test {
namespace {

// In the 16 by 16 units of 4:2:0, 76 by 52 leaves 12 columns in the last unit of a row and 4 rows
// in the last row of units, so cut units are part of every colour test.
constexpr int kWidth = 76;
constexpr int kHeight = 52;

DctImage ColorImage(const Sampling& sampling = k420) {
    return Quantize(MakePicture(kWidth, kHeight, 3), sampling);
}

struct Coded {
    const char* name;
    Bytes stream;
    Picture picture;
};

// One stream for each of the band decoders, and for pixels that share their bytes.
std::vector<Coded> StreamsOfEveryKind() {
    const DctImage color = ColorImage();
    // Two 12-bit pixels take three bytes, so every second one begins inside a byte.
    const DctImage gray12 = Quantize(MakePicture(kWidth, kHeight, 1, Pattern::Photo, 12), kGray);
    const Picture rgb = MakePicture(kWidth, kHeight, 3);
    // The lossless kinds are compared with the source picture itself. The DCT kinds have lost
    // detail to quantisation, so their reference is made from the quantised image.
    return {{"sequential", WriteJpeg(color, {.restartInterval = 3}), PlainPicture(color)},
            {"packed grey", WriteJpeg(gray12), PlainPicture(gray12, 12)},
            {"lossless", WriteLossless(rgb, {.predictor = 4}), rgb},
            {"lossless in three scans", WriteLossless(rgb, {.stream = {.scans = ScanPerComponent(3)}}), rgb},
            {"progressive", WriteJpeg(color, {.scans = ProgressiveScript(3)}), PlainPicture(color)}};
}

// The picture that `paint` makes of each pixel.
template <typename Paint>
Picture Painted(int channels, int precision, Paint paint) {
    // What `paint` returns is cut to 16 bits, so a formula has to stay within the precision that
    // it is used with.
    Picture picture = BlankPicture(kWidth, kHeight, channels, precision);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c) picture.At(x, y, c) = static_cast<uint16_t>(paint(x, y, c));
        }
    }
    return picture;
}

Picture DecodeAs(const Bytes& stream, OutputFormat format) {
    Engine engine(stream);
    engine->colorOptions.requestedFormat = format;
    return engine.Decode();
}

}  // namespace

TEST_CASE("A context decodes one image at a time, and may be used again") {
    const DctImage image = ColorImage();
    Engine engine(WriteJpeg(image));
    // Reading the header fills in the frame but begins no decode: the state stays Idle, and Begin
    // may follow.
    REQUIRE(ReadImageHeader(*engine) == Result::Ok);
    CHECK(engine->frame.width == kWidth);
    CHECK(engine->state == ImageState::Idle);

    REQUIRE(engine.Begin() == Result::Ok);
    // A second Begin is refused until EndDecode gives up the first. After that the same context
    // decodes the whole stream from its start.
    CHECK(BeginDecode(*engine) == Result::ImageInProgress);
    EndDecode(*engine);
    CHECK(engine.Decode() == PlainPicture(image));
    // A Step behind the last region succeeds and adds nothing: the list still holds the one region
    // of the full decode.
    CHECK(engine.Step() == Result::Ok);
    CHECK(engine.Regions() == Rects{{0, 0, kWidth, kHeight}});

    engine->input.read = nullptr;
    CHECK(BeginDecode(*engine) == Result::NoCallback);
}

TEST_CASE("A field keeps its height when the caller has no frame in mind") {
    const DctImage image = ColorImage();
    // No frame options are passed, so nothing asks for a taller frame than the 52 rows of the
    // field.
    CHECK(Engine(WriteJpeg(image, {.extras = {Avi1Segment(1)}})).Decode() == PlainPicture(image));
}

TEST_CASE("Only the crop window is written, whatever the regions are") {
    // In turn the whole image, a window on 16-pixel boundaries, one off them, one of two pixels in
    // a single row, and one that passes the right and bottom edges, of which 6 by 3 pixels remain.
    // Every left edge is even because the packed 12-bit pixels need it.
    const Rects windows{
        {0, 0, kNoLimit, kNoLimit}, {16, 16, 48, 32}, {2, 3, 62, 37}, {34, 20, 36, 21}, {70, 49, 99, 99}};
    for (const Coded& coded : StreamsOfEveryKind()) {
        for (const BandRect& window : windows) {
            // At three bytes a pixel a full row takes 228 bytes, so 8000 bytes pay for 35 rows of
            // the 52 and the image has to come in several regions.
            for (const int budget : {INT_MAX, 8000, 0}) {
                INFO(doctest::String(coded.name), ", ", window, ", ", budget, " bytes");
                Engine engine(coded.stream);
                engine->cropWindow = window;
                engine->bandRequest.byteBudget = budget;
                CHECK(engine.Decode() == SeenThrough(coded.picture, window));
                // Catches writes beside the pixels, which comparing the pictures would miss.
                CHECK(engine.Frame().PaddingIsIntact());
                // The intersection equals the region only if the region lies wholly inside the
                // window.
                for (const BandRect& region : engine.Regions()) CHECK(Intersect(region, window) == region);
            }
        }
    }
}

TEST_CASE("A crop window must begin inside the image, and at a whole byte") {
    const auto begin = [](int x, int y) {
        Engine engine(WriteJpeg(ColorImage()));
        // At four bits a pixel two pixels share a byte, so column 2 is a valid start and column 3
        // is not. The last row may still be a start, while kWidth and kHeight are the first
        // positions outside.
        engine->colorOptions.requestedFormat = OutputFormat::Nibble;
        engine->cropWindow = {x, y, kNoLimit, kNoLimit};
        return engine.Begin();
    };
    CHECK(begin(2, kHeight - 1) == Result::Ok);
    CHECK(begin(3, 0) == Result::InvalidCropWindow);
    CHECK(begin(-2, 0) == Result::InvalidCropWindow);
    CHECK(begin(kWidth, 0) == Result::InvalidCropWindow);
    CHECK(begin(0, kHeight) == Result::InvalidCropWindow);
}

TEST_CASE("A region may be part of a row, except where a scan of one component needs the whole") {
    for (const Coded& coded : StreamsOfEveryKind()) {
        INFO(doctest::String(coded.name));
        Engine engine(coded.stream);
        engine->bandRequest = {.regionWidth = 32, .regionHeight = 16};
        // Here the request is refused, not adjusted. The string_view makes this a comparison of
        // characters and not of pointers.
        if (std::string_view(coded.name) == "progressive") {
            CHECK(engine.Run() == Result::InvalidBandLimit);
        } else {
            CHECK(engine.Decode() == coded.picture);
            // Regions run from left to right and begin at 0, 32 and 64. The third has only the 12
            // columns that remain.
            CHECK(engine.Regions().at(2).x0 == 64);
        }
    }
}

TEST_CASE("Each call writes the region that it reports and nothing more") {
    const DctImage image = ColorImage();
    Engine engine(WriteJpeg(image));
    // The budget pays for 47 rows of three-byte pixels, but a region ends on a whole unit of 16
    // rows, so the first gets 32 and the second the other 20.
    engine->bandRequest.byteBudget = 3 * kWidth * 47;
    REQUIRE(engine.Begin() == Result::Ok);
    REQUIRE(engine.Step() == Result::Ok);
    CHECK(engine.Frame().WrittenRows() == 32);
    REQUIRE(engine.Finish() == Result::Ok);
    CHECK(engine.Regions() == Rects{{0, 0, kWidth, 32}, {0, 32, kWidth, kHeight}});
}

TEST_CASE("The display mode says after which scans an unfinished image is shown") {
    const DctImage image = ColorImage();
    // A scan lists its components, its first and last coefficient, and the high and low bit
    // positions of successive approximation. The first scan brings the DC of all components
    // without the lowest bit, which the fourth adds; the others bring the AC of components 1, 0
    // and 2.
    const CodedScans script{{{0, 1, 2}, 0, 0, 0, 1}, {{1}, 1, 63}, {{0}, 1, 63}, {{0, 1, 2}, 0, 0, 1, 0}, {{2}, 1, 63}};
    // `shown` has one character for each scan: x if the frame must then show all scans so far, -
    // if it must stay as it was. The last scan is shown in each of these modes.
    const struct {
        CodedScans scans;
        int mode;
        std::string_view shown;
    } cases[] = {{script, kDisplayWhenComplete, "----x"},
                 {script, 0, "----x"},
                 {script, 3, "xx--x"},
                 {script, kDisplayKeyScans, "x-x-x"},
                 {script, kDisplayEveryScan, "xxxxx"},
                 {ScanPerComponent(3), kDisplayKeyScans, "xxx"}};
    for (const auto& test : cases) {
        Engine engine(WriteJpeg(image, {.scans = test.scans}));
        engine->coverage.displayMode = test.mode;
        REQUIRE(engine.Begin() == Result::Ok);
        // Until a scan is shown, the frame must keep what it held after Begin.
        Picture expected = engine.Frame().ToPicture();
        CodedScans arrived;
        for (const char shown : test.shown) {
            INFO("mode ", test.mode, ", scan ", arrived.size());
            // The size before the push is the index of the scan that the next Step takes in.
            arrived.push_back(test.scans[arrived.size()]);
            // The reference is a stream of its own that ends with the scans so far. Without an x
            // the previous reference stays in force.
            if (shown == 'x') expected = DecodePicture(WriteJpeg(image, {.scans = arrived}), FrameFor(image));
            REQUIRE(engine.Step() == Result::Ok);
            CHECK(engine.Frame().ToPicture() == expected);
        }
        CHECK(engine->state == ImageState::Idle);
    }
}

TEST_CASE("The narrow output formats hold the colours of the wide ones") {
    const DctImage image = ColorImage();
    const Bytes stream = WriteJpeg(image);
    const Picture rgb = PlainPicture(image, 32);
    // A request for the value 7 is no error and gives the same picture as the plain decode.
    CHECK(DecodeAs(stream, static_cast<OutputFormat>(7)) == PlainPicture(image));
    // Five bits for each colour with red on top: 255, 128, 0 becomes 31 << 10 | 16 << 5 | 0 =
    // 32256.
    CHECK(DecodeAs(stream, OutputFormat::TwoBytes) == Painted(1, 16, [&](int x, int y, int) {
              return rgb.At(x, y, 0) / 8 << 10 | rgb.At(x, y, 1) / 8 << 5 | rgb.At(x, y, 2) / 8;
          }));

    // The dither is anchored to the image, so its first row serves every eighth row.
    constexpr int kThresholds[] = {0, 128, 32, 160, 8, 136, 40, 168};
    const Picture bytes = Painted(1, 8, [&](int x, int y, int) {
        // The thresholds become offsets from -16 to 5, added before the colours are cut to 3, 3
        // and 2 bits. A red of 100 becomes 84 in column 0, which is level 2, but 104 in column 3,
        // which is level 3. The clamp keeps 255 + 5 from reaching a level 8 that does not fit.
        const auto dithered = [&](int c) { return std::clamp(rgb.At(x, y, c) + kThresholds[x % 8] / 8 - 16, 0, 255); };
        return dithered(0) / 32 << 5 | dithered(1) / 32 << 2 | dithered(2) / 64;
    });
    const Picture nibbles = Painted(1, 4, [&](int x, int y, int) {
        // A colour above the threshold of its column sets its own bit and the shared bit 8, so red
        // alone gives 9 and all three give 15. In column 1 a value of 128 stays dark and 129 is
        // lit.
        const auto lit = [&](int c) { return kThresholds[x % 8] < rgb.At(x, y, c) ? 8 | 1 << c : 0; };
        return lit(0) | lit(1) | lit(2);
    });
    CHECK(SelectRows(DecodeAs(stream, OutputFormat::OneByte), 0, 8) == SelectRows(bytes, 0, 8));
    CHECK(SelectRows(DecodeAs(stream, OutputFormat::Nibble), 0, 8) == SelectRows(nibbles, 0, 8));
}

TEST_CASE("The generic path and the alternative transform are taken when their flags ask for them") {
    const DctImage image = ColorImage();
    const Picture rgb = PlainPicture(image, 32);
    const auto decodeWith = [&](StreamFlags flags) {
        Engine engine(WriteJpeg(image));
        engine->flags = flags;
        return engine.Decode();
    };
    CHECK(decodeWith({StreamFlag::GenericColorPath}) == rgb);
    // With both flags set the result is that of the generic path alone.
    CHECK(decodeWith({StreamFlag::GenericColorPath, StreamFlag::AltTransform}) == rgb);

    // Fixed point with 8192 for one. The first two rows add up to 8192 and the third to 8193, so
    // white stays at 255 after the division.
    constexpr int kMix[3][3] = {{4284, 2841, 1067}, {731, 7067, 394}, {145, 897, 7151}};
    const Picture mixed = Painted(3, 8, [&](int x, int y, int c) {
        return (kMix[c][0] * rgb.At(x, y, 0) + kMix[c][1] * rgb.At(x, y, 1) + kMix[c][2] * rgb.At(x, y, 2)) / 8192;
    });
    // The formula starts from colours that are already rounded and truncates once more, so one
    // step of difference is allowed.
    CHECK(MaxDifference(decodeWith({StreamFlag::AltTransform}), mixed) <= 1);
}

TEST_CASE("A component order names the components that are red, green and blue") {
    const DctImage image = QuantizeComponents(MakePicture(kWidth, kHeight, 3), k444);
    const Picture components = ReconstructComponents(image);
    // `order` is the request and `effective` the component that each output channel must come
    // from: {2, 0, 1} takes red from component 2, green from 0 and blue from 1.
    const auto check = [&](std::array<int, 3> order, std::array<int, 3> effective) {
        Engine engine(WriteJpeg(image));
        engine->flags.Set(StreamFlag::Nitf);
        engine->colorOptions.componentOrder = {3, order};
        const Picture expected = Painted(3, 8, [&](int x, int y, int c) { return components.At(x, y, effective[c]); });
        CHECK(MaxDifference(engine.Decode(), expected) <= kTolerance);
    };
    check({2, 0, 1}, {2, 0, 1});
    // Three components are numbered 0 to 2. The 3 makes the decoder drop the whole order for 0, 1,
    // 2, and not just the one bad entry.
    check({2, 3, 1}, {0, 1, 2});
}

TEST_CASE("Four components come out as inks on request, and an Adobe segment can be ignored") {
    const DctImage image = QuantizeComponents(MakePicture(kWidth, kHeight, 4), Sampling(4));
    const Picture stored = ReconstructComponents(image);
    const Bytes adobe = WriteJpeg(image, {.extras = {AdobeSegment(0)}});
    for (const bool indexed : {false, true}) {
        CAPTURE(indexed);
        Engine engine(indexed ? WriteJpeg(image) : adobe);
        if (indexed) engine->flags = {StreamFlag::Indexed, StreamFlag::IndexedSizeFromFrame};
        engine->colorOptions.cmykOutput = true;
        REQUIRE(engine.Run() == Result::Ok);
        const Picture inks = Painted(4, 8, [&](int x, int y, int c) {
            // Reads the bytes of the frame directly, four to a pixel. With the Adobe segment they
            // are the inverse of the stored components, so 55 in the frame stands for 200; the
            // indexed stream comes out as it was stored.
            const int ink = engine.Frame().Row(y)[4 * x + c];
            return indexed ? ink : 255 - ink;
        });
        CHECK(MaxDifference(inks, stored) <= kTolerance);
    }

    Engine ignoring(adobe);
    // With the segment ignored, the same stream decodes like one that never had it, here into
    // pixels of four bytes.
    ignoring->options.Set(OptionFlag::IgnoreAdobe);
    ignoring->colorOptions.fourChannelPixels = true;
    CHECK(ignoring.Decode() == PlainPicture(image));
    CHECK(ignoring->geometry.outputFormat == OutputFormat::BGR32);
}

TEST_CASE("A container may overrule the predictor of a lossless scan, and make its rows independent") {
    const Picture picture = MakePicture(kWidth, kHeight, 1);
    Segments segments = LosslessSegments(picture);
    // In a SOS for one component byte 3 is the predictor. The data was coded with a different one,
    // so a decoder that followed the 5 would get another picture.
    Find(segments, code::kSos)->payload[3] = 5;
    Engine engine(Join(segments));
    engine->flags = {StreamFlag::Nitf, StreamFlag::LosslessRowsIndependent};
    // The first pixel of a row was coded as its difference from the pixel above, but independent
    // rows start from 128 instead. With 100 above and 110 here, the difference of 10 gives 138,
    // which is 28 too much, and prediction from the left carries this offset through the row. It
    // does not add up from row to row, since each starts afresh. The mask wraps the sums to 8
    // bits.
    CHECK(engine.Decode() == Painted(1, 8, [&](int x, int y, int) {
              return (picture.At(x, y) + (y > 0 ? 128 - picture.At(0, y - 1) : 0)) & 0xFF;
          }));
}

TEST_CASE("The header tells the caller of densities, thumbnails and the maker") {
    using namespace std::string_view_literals;
    // After the name come version 1.2, unit 1, the densities 0x012C = 300 and 0x0048 = 72, and a
    // thumbnail size of 0 by 0. The string_view literal keeps the zero bytes, at which a plain C
    // string would end.
    const Segment inches{code::kApp0, Text("JFIF\0\1\2\1\1\x2C\0\x48\0\0"sv)};
    const Segment thumbnail{code::kApp0, Text("JFXX\0\x10"sv)};
    const Segment maker = CommentSegment("VEXA Technologies Inc. V1.00\0"sv);
    const auto readHeader = [](const Segments& extras) {
        Engine engine(WriteJpeg(BlankDctImage(8, 8, kGray), {.extras = extras}));
        REQUIRE(ReadImageHeader(*engine) == Result::Ok);
        const auto [units, x, y] = engine->frame.density;
        return std::tuple(units, x, y, engine->flags.Has(StreamFlag::Thumbnail), engine->conventions.headerMode);
    };
    // A JFXX segment without a JFIF segment before it does not set the thumbnail flag.
    CHECK(readHeader({thumbnail}) == std::tuple(DensityUnits::Unknown, 0, 0, false, 1));
    // The densities stay those of the first JFIF segment although another one follows.
    CHECK(readHeader({inches, JfifSegment(), thumbnail, maker}) == std::tuple(DensityUnits::PerInch, 300, 72, true, 4));
}

TEST_CASE("A DCT image gets workers, two at most and one fewer than there are processors; a lossless one none") {
    const auto countThreads = [](const Bytes& stream, int spareProcessors, bool allowed = true) {
        Engine engine(stream, spareProcessors);
        engine->options.Set(OptionFlag::AllowWorkers, allowed);
        // Created right before the run, so that it counts the threads of this decode.
        const FaultInjection counter;
        REQUIRE(engine.Run() == Result::Ok);
        return counter.Use().threads;
    };
    const Bytes sequential = WriteJpeg(ColorImage());
    CHECK(countThreads(sequential, 0) == 0);
    // One spare processor gives one worker, and seven give no more than two. If the caller forbids
    // workers, spare processors make no difference.
    CHECK(countThreads(sequential, 1) == 1);
    CHECK(countThreads(sequential, 7) == 2);
    CHECK(countThreads(sequential, 7, false) == 0);
    CHECK(countThreads(WriteJpeg(ColorImage(), {.scans = ScanPerComponent(3)}), 7) == 2);
    CHECK(countThreads(WriteJpeg(ColorImage(), {.scans = ProgressiveScript(3)}), 1) == 1);
    CHECK(countThreads(WriteLossless(MakePicture(8, 8, 1)), 7) == 0);
}

TEST_CASE("Weighing what a thread costs, an image too small to repay any starts no thread at all") {
    // The same image with the same seven spare processors gets two workers in the test above,
    // where the cost is not weighed.
    Engine engine(WriteJpeg(ColorImage()), 7);
    engine->processor.weighsThreadCost = true;
    const FaultInjection counter;
    REQUIRE(engine.Run() == Result::Ok);
    CHECK(counter.Use().threads == 0);
}

}  // namespace vexa::test
