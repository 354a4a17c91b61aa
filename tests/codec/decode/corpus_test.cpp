// Files that other programs wrote, against libjpeg-turbo and against the pictures that came with them.

#include "tests/common/corpus.h"

#include <map>

#include "tests/codec/decode/decode_checks.h"

#ifdef VEXA_HAS_PEER
#include "tests/common/peer.h"
#endif

namespace vexa::test {
namespace {

// Beside the arithmetic-coded and JPEG-LS files, this is all that the decoder refuses: in 4x1, 2x1, 2x2 no component is
// the largest both ways.
const std::map<std::string, Result> kRefused = {{"valid/wuffs/peacock.s-very-weird.jpeg", Result::InvalidSampling}};

// The process decides first, and the table of paths is asked only for files that the decoder
// supports in principle.
Result ExpectedResult(const CorpusFile& file) {
    if (file.process == "arithmetic") return Result::UnsupportedStream;
    if (file.process == "jpeg-ls") return Result::JpegLsStream;
    return kRefused.contains(file.path) ? kRefused.at(file.path) : Result::Ok;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Arithmetic-coded and JPEG-LS files drop out through their expected result, so only the other two
// kinds are named here.
bool IsDecodableDct(const CorpusFile& file) {
    return file.process != "damaged" && file.process != "lossless" && ExpectedResult(file) == Result::Ok;
}

// Colour goes to 24 bits, eight-bit grey to 8 and grey of any other precision to 16, so that a
// twelve-bit grey file keeps all its bits.
DecodeOptions FullPrecisionFrame(const CorpusFile& file) {
    return FrameFor(file, file.components > 1 ? 24 : file.precision == 8 ? 8 : 16);
}

// Calls `check` for each file that `wanted` accepts. There must be one, if there is a corpus at all.
template <typename Wanted, typename Check>
void ForCorpusFiles(Wanted wanted, Check check) {
    std::vector<CorpusFile> files = LoadCorpus(doctest::getContextOptions()->currentTest->m_name);
    if (files.empty()) return;
    // Filtering comes after the test for an empty corpus. A missing corpus thus passes quietly,
    // while a filter that has come to match nothing fails.
    std::erase_if(files, [&](const CorpusFile& file) { return !wanted(file); });
    REQUIRE(!files.empty());
    for (const CorpusFile& file : files) {
        INFO(doctest::String(file.path.c_str()));
        check(file);
    }
}

TEST_CASE("Every valid file of the corpus decodes, or is refused with its code") {
    // Takes the file by value, because it may have to fill in a size.
    const auto check = [](CorpusFile file) {
        // Some JPEG-LS files keep their size outside the frame header.
        if (file.width == 0) file.width = file.height = 32;
        CHECK(ResultOf(file.Read(), FullPrecisionFrame(file)) == ExpectedResult(file));
    };
    ForCorpusFiles([](const CorpusFile& file) { return file.process != "damaged"; }, check);
}

TEST_CASE("The lossless files of the corpus equal their references") {
    const auto check = [](const CorpusFile& file) {
        // No tolerance, since lossless coding must return every sample. Comparing only the samples
        // leaves the other fields of the two pictures out of it.
        CHECK(DecodePicture(file.Read(), FullPrecisionFrame(file)).samples == file.ReadReference().samples);
    };
    ForCorpusFiles([](const CorpusFile& file) { return file.process == "lossless"; }, check);
}

TEST_CASE("The DCT files of the corpus are close to the pictures they were made from") {
    const auto check = [](const CorpusFile& file) {
        const Picture decoded = DecodePicture(file.Read(), FullPrecisionFrame(file));
        const Picture stored = file.ReadReference();
        // The decoder delivers RGB, so a reference kept as YCbCr is converted before the two are
        // compared.
        const Picture source = Contains(file.reference, "ycbcr") ? YccToRgb(stored) : stored;
        // All the quantisers of this suite are 1. The other files are ordinary photographs, down to quality 30.
        if (Contains(file.path, "jpegsuite")) CHECK(MaxDifference(decoded, source) <= kTolerance);
        // For eight-bit samples 23 dB is a root mean square error of about 18 levels. That is
        // loose enough for strong compression, yet a shifted picture or swapped colours should
        // rarely pass.
        CHECK(Psnr(source, decoded) > 23);
    };
    ForCorpusFiles([](const CorpusFile& file) { return IsDecodableDct(file) && !file.reference.empty(); }, check);
}

// The file of the suite whose path differs in one part.
Bytes ReadTwin(CorpusFile file, std::string_view own, std::string_view twins) {
    // Only the first match is replaced, so "x12_" turns into "x8_" once. The path must contain
    // `own`: otherwise find returns npos and replace throws.
    file.path.replace(file.path.find(own), own.size(), twins);
    return file.Read();
}

TEST_CASE("The progressive files of the corpus equal their sequential twins") {
    const auto hasTwin = [](const CorpusFile& file) {
        return Contains(file.path, "progressive_huffman") && !Contains(file.path, "spectral") &&
               !Contains(file.path, "successive");
    };
    ForCorpusFiles(hasTwin, [](const CorpusFile& file) {
        const Bytes twin = ReadTwin(file, "progressive", "extended");
        // Progressive coding only sends the coefficients in another order, so the frames must be
        // equal without any tolerance.
        CHECK(DecodeFrame(file.Read(), FullPrecisionFrame(file)) == DecodeFrame(twin, FullPrecisionFrame(file)));
    });
}

TEST_CASE("The twelve-bit files of the corpus look like their eight-bit twins") {
    const auto hasTwin = [](const CorpusFile& file) { return IsDecodableDct(file) && Contains(file.path, "x12_"); };
    ForCorpusFiles(hasTwin, [](const CorpusFile& file) {
        // At the default 24 bits both files come out with eight-bit samples, which makes them
        // comparable despite their different precision.
        const Picture twin = DecodePicture(ReadTwin(file, "x12_", "x8_"), FrameFor(file));
        CHECK(MaxDifference(DecodePicture(file.Read(), FrameFor(file)), twin) <= kTolerance);
    });
}

#ifdef VEXA_HAS_PEER
bool PeerReads(const CorpusFile& file) {
    return IsDecodableDct(file) && file.precision == 8;
}

// libjpeg-turbo takes no height from DNL, so it is written into the frame header.
Bytes ReadForPeer(const CorpusFile& file) {
    // Counted from the marker: two bytes of marker, two of length and one of precision come before
    // the height.
    constexpr size_t kHeightOffset = 5;
    Bytes stream = file.Read();
    if (!file.hasDnl) return stream;
    // Starts behind the two bytes of SOI. Each step skips a marker and its big-endian length, so
    // length bytes 00 43 move on by 2 + 67 = 69. The walk stops at the first code not above SOF2,
    // which is the frame header, since DHT, DQT and the APPn codes are all higher. If there is
    // none, at() throws at the end of the stream.
    size_t segment = 2;
    while (stream.at(segment + 1) > code::kSof2) segment += 2 + stream[segment + 2] * 256 + stream[segment + 3];
    std::ranges::copy(BigEndian(file.height, 2), &stream[segment + kHeightOffset]);
    return stream;
}

TEST_CASE("The corpus decodes as it does in libjpeg-turbo") {
    ForCorpusFiles(PeerReads, [](const CorpusFile& file) {
        const Picture peer = PeerDecode(ReadForPeer(file)).picture;
        const Picture expected = file.components == 4 ? InksToRgb(peer) : ToRgb8(peer);
        const Picture decoded = DecodeFrame(file.Read(), FrameFor(file)).ToPicture();
        CHECK(MaxDifference(decoded, expected) <= kTolerance);
        // The maximum lets a single sample be four levels off. This bound holds the whole picture
        // to a root mean square error of about one level.
        CHECK(Psnr(decoded, expected) > 48);
    });
}

TEST_CASE("The corpus gives the same bytes with workers, and when libjpeg-turbo codes it again in other scans") {
    ForCorpusFiles(PeerReads, [](const CorpusFile& file) {
        const Bytes stream = file.Read();
        const FrameBuffer frame = DecodeFrame(stream, FrameFor(file));
        CHECK(DecodeFrame(stream, FrameFor(file, 24, ProcessorWith(SimdLevel::Sse, 3))) == frame);
        // True only for a file with a single scan that is not progressive. The transcoder keeps
        // the coefficients, so whichever scans it writes, the frame must come out the same to the
        // byte.
        const bool isSequential = file.scans == 1 && file.process != "progressive";
        CHECK(DecodeFrame(PeerTranscode(ReadForPeer(file), isSequential), FrameFor(file)) == frame);
    });
}
#endif

TEST_CASE("The damaged files of the corpus end cleanly, with workers as without") {
    const auto check = [](CorpusFile file) {
        constexpr int kMostPixels = 1 << 22;
        // The width is settled first, as the limit on the height divides by it. A damaged header
        // that claims 65500 columns leaves room for 4194304 / 65500 = 64 rows.
        file.width = std::max(file.width, 32);
        file.height = std::min(file.height > 0 ? file.height : 32, kMostPixels / file.width);
        const Bytes stream = file.Read();
        // A depth that does not suit the file says nothing about the damage, so the next one is
        // tried. Any other result ends the loop.
        for (const int depth : {24, 8, 16}) {
            const Decoded alone = Decode(stream, FrameFor(file, depth));
            const Decoded pooled = Decode(stream, FrameFor(file, depth, ProcessorWith(SimdLevel::Sse, 3)));
            CHECK(alone.result <= Result::Ok);
            CHECK(pooled.result == alone.result);
            // After a failure only the codes have to agree; what the two runs left in their frames
            // is not compared.
            if (alone.result == Result::Ok) CHECK(pooled.frame == alone.frame);
            if (alone.result != Result::DepthMismatch) break;
        }
    };
    ForCorpusFiles([](const CorpusFile& file) { return file.process == "damaged"; }, check);
}

}  // namespace
}  // namespace vexa::test
