/*
 * Compresses pictures in many combinations of format, input, quality, size and flags, decodes each
 * stream and measures how far the result is from the picture. VaryCase fills in a Case at random,
 * and the Case itself predicts whether the encoder takes it, so refusals are checked as well as
 * successes. CheckRoundTrip leads a case through all the steps and stops early when compression or
 * decoding fails. In builds with VEXA_HAS_PEER a second decoder reads the lossy 8-bit streams of
 * the formats outside the PRAX group and must agree with ours.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "tests/codec/encode/encoding.h"
#include "tests/common/decode.h"
#ifdef VEXA_HAS_PEER
#include "tests/common/peer.h"
#endif

namespace vexa::test {
namespace {

constexpr std::array kFormats{5,  20, 138, 11,  22,  24,  394, 395, 396, 10, 21,
                              23, 98, 101, 171, 172, 173, 182, 391, 392, 393};
constexpr std::array kQualities{0, 2, 7, 25, 60, 100, 101, 255, -1, -2, -3, -4, -5, -6, -7, -8, -9};
constexpr std::array kInputs{Pixels::Gray8, Pixels::Gray12, Pixels::Gray16, Pixels::BGR24,
                             Pixels::BGR32, Pixels::YUY2,   Pixels::UYVY};
// The sizes lie on and around multiples of 8 and 16, where blocks and MCUs are exactly full or
// need padding.
constexpr std::array kWidths{1, 2, 7, 8, 9, 16, 17, 35};
constexpr std::array kHeights{1, 2, 3, 8, 9, 15, 16, 17, 18, 33, 34};
constexpr std::array kFlags{kCompressNoApp0, kCompressTwoFields, kCompressMotion, kCompressNoDHT, kCompressFieldBit};

bool IsAnyOf(int value, std::initializer_list<int> values) {
    return std::ranges::find(values, value) != values.end();
}

struct Case {
    Pixels pixels;
    CompressOptions options;
    int width = 0;
    int height = 0;
    bool bottomUp = false;

    bool Has(uint32_t flag) const { return (options.flags & flag) != 0; }
    bool Lossless() const { return options.quality == 0; }
    bool HasPresets() const { return IsAnyOf(options.format, {5, 20, 138}); }
    bool PRAX() const { return HasPresets() || IsAnyOf(options.format, {11, 22, 24, 394, 395, 396}); }
    bool HalfHeight() const { return HasPresets() && height > 8 && (options.quality > 100 || options.quality < -6); }
    bool Fine() const { return options.quality >= -3 && options.quality <= 7; }

    // The order of the conditions matters: formats with a single kind of input are settled before
    // the general rules. Format 182 with BGR24 is therefore accepted at quality 0 too, while
    // format 394 is refused there. The comparison with YUY2 depends on the order of the
    // enumerators in Pixels.
    bool Acceptable() const {
        const int format = options.format;
        const bool exif = format == 98 || format == 101;
        if (options.quality < 0 && !HasPresets()) return false;
        if (format >= 394) return pixels == Pixels::Gray8 && !Lossless();
        if (format >= 391) return pixels == Pixels::BGR32 && !Lossless();
        if (format == 182) return pixels == Pixels::BGR24;
        if (Lossless()) return !PRAX() && !exif && pixels < Pixels::YUY2;
        if (pixels == Pixels::Gray12) return !PRAX() && !exif;
        return pixels != Pixels::Gray16 && !(exif && pixels == Pixels::BGR32);
    }
};

template <typename Values>
auto Pick(const Values& values, Random& random) {
    return values[random.Next() % values.size()];
}

Case VaryCase(int format, Pixels pixels, int quality, Random& random) {
    // Braces evaluate their elements from left to right, so the draws happen in a fixed order and
    // a seed gives the same cases again. A draw added here changes all the cases after it.
    Case c{pixels, {format, quality}, Pick(kWidths, random), Pick(kHeights, random), random.Between(0, 1) == 1};
    for (const uint32_t flag : kFlags) c.options.flags |= random.Between(0, 1) * flag;
    c.options.processor.simdLevel = static_cast<SimdLevel>(random.Between(0, 2));
    // About one case in four takes its first rows from a second buffer, from a single row up to
    // the whole height.
    c.options.topRowCount = random.Between(0, 3) == 0 ? random.Between(1, c.height) : 0;
    return c;
}

DecodeOptions DecodeOptionsFor(const Case& c, const Picture& picture) {
    DecodeOptions options{c.width, c.height, picture.channels * picture.precision};
    options.processor = ProcessorWith(SimdLevel::Sse);
    if (c.PRAX() && c.Has(kCompressMotion)) {
        options.format = kFormatPRAXSide;
        // The four-channel codes do not fit the side header's byte. All they accept is grey, as the others code it.
        const int format = c.options.format > UINT8_MAX ? kFormatPRAX444 : c.options.format;
        const int depth = options.bitsPerPixel;
        REQUIRE(BuildPRAXSideHeader(&options.sideHeader.emplace(), c.width, c.height, depth, c.options.quality, format,
                                    0) == 0);
    } else if (!c.PRAX() && c.Has(kCompressNoDHT)) {
        // Without a DHT segment the decoder has to supply the standard tables itself, as is usual
        // for Motion JPEG.
        options.format = kFormatMotionJpeg;
    }
    return options;
}

// The main buffer has the picture only in the rows that the second does not replace.
Compressed CompressWithTopRows(const Picture& picture, const Case& c) {
    CompressOptions options = c.options;
    Picture rest = picture;
    std::fill_n(rest.samples.begin(), rest.Index(0, options.topRowCount, 0), 0);
    // Declared outside the condition because the options only point to its bytes, which must stay
    // alive until Compress returns.
    std::optional<Bitmap> top;
    if (options.topRowCount > 0) {
        options.topRows = top.emplace(MakeBitmap(SelectRows(picture, 0, 1, options.topRowCount), c.pixels)).bytes;
    }
    return Compress(MakeBitmap(rest, c.pixels, c.bottomUp), options, 1 << 14);
}

void CheckResemblance(const Picture& decoded, const Picture& picture, const Case& c) {
    if (c.Lossless()) {
        CHECK(MaxDifference(decoded, picture) == 0);
    } else {
        // Quality 7 still has to reach 36 dB, while 25 only needs to stay above 25 dB.
        CHECK(Psnr(decoded, picture) > (c.Fine() ? 36 : 25));
    }
}

#ifdef VEXA_HAS_PEER
Picture PeerDecodeQuietly(std::span<const uint8_t> stream) {
    const PeerDecoded peer = PeerDecode(stream);
    CHECK(peer.warnings == 0);
    if (peer.picture.channels != 4) return peer.picture;
    // The peer leaves the colours of YCCK as 255 less what was coded, and our decoder takes that from the fourth.
    Picture rgb = BlankPicture(peer.picture.width, peer.picture.height, 3);
    for (size_t index = 0; index < rgb.samples.size(); ++index) {
        const uint16_t* pixel = &peer.picture.samples[index / 3 * 4];
        // With 200 in the fourth channel a colour of 100 becomes 200 + 100 - 255 = 45, and sums
        // below 255 become 0.
        rgb.samples[index] = static_cast<uint16_t>(std::max(pixel[3] + pixel[index % 3] - 255, 0));
    }
    return rgb;
}

void CheckAgainstPeer(const Bytes& stream, const Picture& ours) {
    Picture theirs = PeerDecodeQuietly(stream);
    // Fields coded as two images leave the peer with the first one alone, which shows as a picture
    // that is too low. The search for the second starts behind the first segment, the SOI of the
    // first image.
    if (theirs.height < ours.height) {
        const Segments segments = Split(stream);
        const auto second =
            std::find_if(segments.begin() + 1, segments.end(), [](auto& s) { return s.code == code::kSoi; });
        // The first field has the extra row of an odd height: of 9 rows it holds 5 and the second
        // 4, so rows of the second beyond height / 2 are left out.
        theirs = Weave(theirs, SelectRows(PeerDecodeQuietly(Join({second, segments.end()})), 0, 1, ours.height / 2));
    }
    // Two decoders may round the inverse transform and the colour conversion differently, so small
    // differences are allowed.
    CHECK(MaxDifference(theirs, ours) <= 4);
}
#endif

void CheckRoundTrip(const Case& c) {
    INFO("format ", c.options.format, ", quality ", c.options.quality, ", flags ", c.options.flags, ", pixels ",
         c.pixels, ", ", c.width, " x ", c.height, ", level ", c.options.processor.simdLevel);
    // The comb is used only with two fields and the strict bound; coarser cases and those of
    // HalfHeight get plain slopes.
    const int comb = c.Has(kCompressTwoFields) && c.Fine() && !c.HalfHeight() ? 24 : 0;
    const Picture slopes = SlopePicture(c.width, c.height, c.pixels, comb);
    // Lossless cases take just the channels and the precision from the slopes, since noise must
    // come back exactly as well.
    const Picture picture =
        c.Lossless() ? MakePicture(c.width, c.height, slopes.channels, Pattern::Noise, slopes.precision) : slopes;
    const Compressed compressed = CompressWithTopRows(picture, c);
    // Compares both ways: an unexpected success fails here just like an unexpected refusal.
    CHECK((compressed.result == Result::Ok) == c.Acceptable());
    if (compressed.result != Result::Ok) return;

    const Decoded decoded = Decode(compressed.stream, DecodeOptionsFor(c, picture));
    CHECK(decoded.result == Result::Ok);
    if (decoded.result != Result::Ok) return;
    CheckResemblance(decoded.frame.ToPicture(), picture, c);
#ifdef VEXA_HAS_PEER
    if (!c.PRAX() && !c.Lossless() && picture.precision == 8) {
        CheckAgainstPeer(compressed.stream, decoded.frame.ToPicture());
    }
#endif
}

TEST_CASE("Whatever CompressFrame accepts decodes to the picture, and it accepts what it can describe") {
    Random random(1);
    for (const int format : kFormats) {
        for (const Pixels pixels : kInputs) {
            for (const int quality : kQualities) {
                // Acceptable looks at format, pixels and quality alone, so a case without a size
                // can answer for all its variations. A combination to be refused is tried once, a
                // lossless one 24 times and the others 6 times.
                const int variations = Case{pixels, {format, quality}}.Acceptable() ? (quality == 0 ? 24 : 6) : 1;
                for (int count = 0; count < variations; ++count) {
                    CheckRoundTrip(VaryCase(format, pixels, quality, random));
                }
            }
        }
    }
}

TEST_CASE("Two fields come back in their places at every height, however the stream announces them") {
    for (const int format : {kFormatPRAX, kFormatPRAXSeparateFields, kFormatPRAX420, kFormatJpeg420, kFormatJpegRGB}) {
        // The flags change what the stream says about its fields, while quality 2 keeps the comb
        // and the strict bound in force.
        for (const uint32_t flags : {0U, kCompressMotion, kCompressMotion | kCompressNoApp0}) {
            for (int height = 1; height <= 35; ++height) {
                CheckRoundTrip({Pixels::BGR24, {format, 2, flags | kCompressTwoFields}, 9, height, height % 3 == 0});
            }
        }
    }
}

}  // namespace
}  // namespace vexa::test
