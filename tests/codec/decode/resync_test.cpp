/*
 * Damages streams with restart markers and checks that the decoder stops at each loss, goes on
 * when called again, and fills the gap with a pattern. The tests build segments, break some of
 * them, and drive an Engine through Begin and then repeated calls of Finish. The expected picture
 * is put together from the undamaged one, MCU by MCU, so the image size and the MCU constants must
 * fit each other. Later tests cover cropping, progressive scans, and the options for
 * resynchronising and for streams that lack their announced markers.
 */
#include <functional>

#include "tests/codec/decode/engine.h"

namespace vexa::test {
namespace {

// Five MCUs to a row and three to an interval, so that intervals straddle rows. There are seven restart markers.
constexpr int kMcusAcross = 5;
constexpr int kMcuCount = 25;
// The 25 MCUs make eight full intervals and a last one of a single MCU. RSTn stands in front of
// MCU 3 x (n + 1), so RST7 leads to MCU 24.
constexpr int kInterval = 3;

DctImage Image(const Sampling& sampling = k444) {
    // A width of 38 gives five MCUs, the last with six visible columns. This fits the constants
    // only while an MCU is 8x8, as with k444 and kGray.
    return Quantize(MakePicture(38, 40, static_cast<int>(sampling.size())), sampling);
}

Segments::iterator Restart(Segments& segments, int number) {
    return Find(segments, code::kRst0 + number);
}

BandRect McuArea(int mcu) {
    return BandRect{0, 0, 8, 8}.Moved(mcu % kMcusAcross * 8, mcu / kMcusAcross * 8);
}

Picture Checkerboard(Picture picture) {
    for (size_t i = 0; i < picture.samples.size(); ++i) {
        const size_t pixel = i / picture.channels;
        // The squares are four pixels wide, starting with white at the top left, and all channels
        // of a pixel get the same value. Pixel (5, 2) gives 1 + 0, which is odd, and so is black.
        picture.samples[i] = (pixel % picture.width / 4 + pixel / picture.width / 4) % 2 == 0 ? 255 : 0;
    }
    return picture;
}

// A letter for each MCU: '.' is decoded, 'p' painted and 'u' unwritten.
Picture Patched(const Picture& whole, std::string_view mcus) {
    Picture patched = SeenThrough(whole, kEmptyRect);
    for (int mcu = 0; mcu < kMcuCount; ++mcu) {
        const BandRect area = McuArea(mcu);
        if (mcus[mcu] != 'u') CopyArea(mcus[mcu] == 'p' ? Checkerboard(whole) : whole, area, patched, area.x0, area.y0);
    }
    return patched;
}

// Goes on after each loss, and counts them.
int DecodeResuming(Engine& engine) {
    REQUIRE(engine.Begin() == Result::Ok);
    for (int losses = 0;; ++losses) {
        const Result result = engine.Finish();
        if (result == Result::Ok) return losses;
        REQUIRE(result == Result::RestartLost);
        // Resuming must move forward. The limit turns a decoder that reports the same loss for
        // ever into a failure instead of a hang.
        REQUIRE(losses < kMcuCount);
    }
}

// After fifteen ones, no table of T.81 Annex K for DC luminance has a code.
const Bytes kInvalidCode{0xFF, 0x00, 0xFE, 0x12, 0x34, 0x56, 0x78};

}  // namespace

TEST_CASE("Decoding resumes at the next restart marker, and paints what its number shows to be missing") {
    const struct {
        std::function<void(Segments&)> damage;
        int losses;
        // An MCU in which an invalid code was met stays unwritten, and the rest of its interval is
        // painted. A bad interval behind RST4 thus gives "upp" for MCUs 15 to 17, while a missing
        // RST1 has MCUs 6 to 8 painted.
        std::string_view mcus;
    } cases[] = {
        {[](Segments& s) { s.erase(Restart(s, 0)); }, 1, "...ppp..................."},
        {[](Segments& s) { s.erase(Restart(s, 1), Restart(s, 5)); }, 1, "......pppppppppppp......."},
        {[](Segments& s) { Restart(s, 2)->data = kInvalidCode; }, 1, ".........upp............."},
        {[](Segments& s) { Restart(s, 0)->data.insert(Restart(s, 0)->data.end(), 9000, 0x55); }, 0,
         "........................."},
        {[](Segments& s) {
             s.erase(Restart(s, 1));
             Restart(s, 4)->data = kInvalidCode;
         },
         2, "......ppp......upp......."},
        {[](Segments& s) { Restart(s, 7)->data = kInvalidCode; }, 1, "........................u"},
    };
    for (const Sampling& sampling : {k444, kGray}) {
        const DctImage image = Image(sampling);
        const Picture whole = PlainPicture(image, 8 * static_cast<int>(sampling.size()));
        for (const auto& test : cases) {
            Segments segments = JpegSegments(image, {.restartInterval = kInterval});
            test.damage(segments);
            for (const int workers : {0, 1}) {
                INFO(sampling, test.mcus, ", ", workers, " workers");
                Engine engine(Join(segments), workers);
                if (sampling == kGray) engine->bandRequest = {.regionWidth = 16, .regionHeight = 8};
                CHECK(DecodeResuming(engine) == test.losses);
                CHECK(engine.Frame().ToPicture() == Patched(whole, test.mcus));
                CHECK(engine.Frame().PaddingIsIntact());
            }
        }
    }
}

TEST_CASE("Painting keeps to the crop window") {
    const DctImage image = Image();
    Segments segments = JpegSegments(image, {.restartInterval = kInterval});
    // RST0 to RST5 go, which loses MCUs 3 to 20. The window covers parts of MCU rows 1 to 3, that
    // is MCUs 5 to 19, so everything visible is painted.
    segments.erase(Restart(segments, 0), Restart(segments, 6));
    Engine engine(Join(segments));
    engine->cropWindow = {5, 8, 30, 28};
    CHECK(DecodeResuming(engine) == 1);
    CHECK(engine.Frame().ToPicture() == SeenThrough(Checkerboard(PlainPicture(image)), engine->cropWindow));
}

TEST_CASE("A caller who accepts resynchronisation gets a damaged frame as far as it goes") {
    const DctImage image = Image();
    Segments segments = JpegSegments(image);
    Find(segments, code::kSos)->data = kInvalidCode;
    for (const bool accepts : {false, true}) {
        Engine engine(Join(segments));
        engine->options.Set(OptionFlag::AcceptResync, accepts);
        FrameBuffer frame(image.width, image.height, 24);
        CHECK(vexa::DecodeFrame(*engine, {frame.Data().data(), image.width, image.height, 24}) ==
              (accepts ? Result::Ok : Result::InvalidCode));
    }
}

TEST_CASE("A progressive image goes on with its next scan after a lost restart") {
    const DctImage image = Image();
    const CodedScans script{{{0, 1, 2}, 0, 0}, {{1}, 1, 63}, {{0}, 1, 63}, {{2}, 1, 63}};
    Segments segments = JpegSegments(image, {.scans = script, .restartInterval = kInterval});
    // The second RST0 belongs to the scan with the AC values of component 1, as the DC scan in
    // front has the first.
    segments.erase(Find(segments, code::kRst0, 1));
    Engine engine(Join(segments));
    CHECK(DecodeResuming(engine) == 1);

    DctImage arrived = image;
    // The rest of the damaged scan is given up, so from block 3 on this component keeps its DC
    // value alone.
    for (Coefficients& block : std::span(arrived.components[1].blocks).subspan(kInterval)) block = {block[0]};
    CHECK(engine.Frame().ToPicture() == PlainPicture(arrived));
}

TEST_CASE("Data that announce restarts and have none are read on if the caller asks for it") {
    const DctImage image = Quantize(MakePicture(96, 96, 3, Pattern::Noise), k444);
    const Bytes stream = WriteJpeg(image, {.extras = {{code::kDri, BigEndian(kInterval, 2)}}});
    for (const bool repositions : {false, true}) {
        Engine engine(stream);
        engine.ReadInChunksOf(100);
        REQUIRE(engine.Begin() == Result::Ok);
        // The option is set after Begin and must still count in Finish.
        engine->options.Set(OptionFlag::RepositionOnMissingRestart, repositions);
        CHECK(engine.Finish() == (repositions ? Result::Ok : Result::RestartLost));
        CHECK((engine.Frame().ToPicture() == PlainPicture(image)) == repositions);
    }
}

}  // namespace vexa::test
