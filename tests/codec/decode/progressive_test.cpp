// Progressive and multi-scan frames, which must give the bytes of a sequential frame with the same coefficients.

#include "tests/codec/decode/decode_checks.h"

#ifdef VEXA_HAS_PEER
#include "tests/common/peer.h"
#endif

namespace vexa::test {
namespace {

using namespace code;

// The order matters, because the peer test indexes just the first kSamplingsThatThePeerReads
// entries. A layout that libjpeg-turbo can't read must go behind those eight, as the last two do:
// they have 9 + 4 + 3 = 16 and 16 + 6 + 6 = 28 blocks to an MCU, and ratios such as 3 to 2. In the
// sixth entry the first component is not the largest, so it is the one that has to be scaled up.
const Sampling kSamplings[] = {kGray,
                               k444,
                               k422,
                               k420,
                               {{4, 1}, {2, 1}, {1, 1}},
                               {{1, 1}, {2, 2}, {1, 2}},
                               {{1, 4}, {1, 2}, {1, 1}},
                               {{2, 1}, {1, 1}, {1, 1}, {2, 1}},
                               {{3, 3}, {2, 2}, {1, 3}},
                               {{4, 4}, {3, 2}, {2, 3}}};
// libjpeg-turbo takes at most ten blocks to an MCU, and only whole ratios.
[[maybe_unused]] constexpr int kSamplingsThatThePeerReads = 8;

struct Coded {
    DctImage image;
    JpegOptions options;
};

// All the choices come from the seed, so the seed that a failing check reports is enough to build
// the same stream again. Adding, dropping or moving a draw changes the streams of every seed.
Coded RandomCoding(uint32_t seed, const Sampling& sampling, int precision) {
    constexpr Pattern kPatterns[] = {Pattern::Photo, Pattern::Noise, Pattern::Flat, Pattern::FlatBottom};
    Random random(seed);
    // One size in three is at most 9, so that pictures of one or two blocks turn up often. Width
    // and height are drawn in statements of their own, since the order in which a call evaluates
    // its arguments is not fixed.
    const auto size = [&] { return random.Between(1, random.Between(0, 2) == 0 ? 9 : 70); };
    const int components = static_cast<int>(sampling.size());
    const int width = size();
    const int height = size();
    const Picture picture = MakePicture(width, height, components, kPatterns[random.Between(0, 3)], precision, seed);
    const int script = random.Between(0, 5);
    // Clamping negative draws to zero makes the plain case common: six of the thirteen values from
    // -5 to 7 give no restarts, and five of the eight from -4 to 3 give no fill bytes. Four
    // scripts in six are random ones. The members of a braced initialiser are evaluated in order,
    // which keeps these draws repeatable.
    return {Quantize(picture, sampling, ScaledQuantTables(random.Between(1, 60))),
            {.scans = script == 0   ? ScanPerComponent(components)
                      : script == 1 ? ProgressiveScript(components)
                                    : RandomProgressiveScript(components, random),
             .codes = static_cast<HuffmanCodes>(random.Between(0, 2)),
             .restartInterval = std::max(random.Between(-5, 7), 0),
             .fillBytes = std::max(random.Between(-4, 3), 0)}};
}

// What the first `scans` scans of a script tell of the coefficients.
DctImage Delivered(const DctImage& image, const CodedScans& script, int scans) {
    // The copy keeps the dimensions, samplings and quantisers, and only the blocks are cleared. A
    // band that none of the counted scans reaches therefore stays zero.
    DctImage known = image;
    for (DctComponent& component : known.components) std::ranges::fill(component.blocks, Coefficients{});
    // The scans are applied in stream order, so a refinement with a smaller al overwrites the
    // coarser value of an earlier scan. The count must not exceed the length of the script.
    for (const CodedScan& scan : std::span(script).first(scans)) {
        const int unit = 1 << scan.al;
        for (const int c : scan.components) {
            for (size_t b = 0; b < image.components[c].blocks.size(); ++b) {
                for (int k = scan.ss; k <= scan.se; ++k) {
                    const int value = image.components[c].blocks[b][k];
                    // Successive approximation shifts DC values arithmetically but divides AC
                    // values towards zero, so negative values differ. With al = 1, -5 becomes -6
                    // as a DC value and -4 as an AC value.
                    known.components[c].blocks[b][k] =
                        static_cast<int16_t>(k == 0 ? value & -unit : value / unit * unit);
                }
            }
        }
    }
    return known;
}

// The bytes must match exactly, without the tolerance that comparisons with a formula need,
// because equal coefficients go through the same reconstruction.
void CheckEqualsSequential(const Segments& segments, const DctImage& image) {
    CHECK(DecodePicture(Join(segments), FrameFor(image)) == PlainPicture(image));
}

// The loops that read progressive scans are compiled for each instruction set, and so each takes its turn.
TEST_CASE("Any scan script gives the bytes of the sequential stream") {
    const std::vector<InstructionSet> sets = AvailableInstructionSets();
    for (uint32_t seed = 0; seed < 400; ++seed) {
        const Sampling& sampling = kSamplings[seed % std::size(kSamplings)];
        CAPTURE(seed);
        CAPTURE(sampling);
        Coded coded = RandomCoding(seed, sampling, seed % 7 == 0 ? 12 : 8);
        coded.options.heightInDnl = seed % 11 == 0;
        // The sampling repeats after ten seeds, so the depth changes with the tens. Seeds 3 and 13
        // share k420 but use 24 and 32 bits. With seed % 2 each layout would meet one depth only.
        const int depth = seed / 10 % 2 == 0 ? 24 : 32;
        Processor processor = ProcessorWith(kSimdLevels[seed % 3]);
        // The reference is decoded before the instruction set is replaced, with the same depth and
        // SIMD level as the scripted stream. The level follows seed % 3 and the set seed / 3, so
        // that the two vary independently.
        const FrameBuffer sequential = DecodeFrame(WriteJpeg(coded.image), FrameFor(coded.image, depth, processor));
        processor.instructions = sets[seed / 3 % sets.size()];
        CAPTURE(processor.instructions);
        CHECK(DecodeFrame(WriteJpeg(coded.image, coded.options), FrameFor(coded.image, depth, processor)) ==
              sequential);
    }
}

TEST_CASE("Any scan script that is cut off gives a whole picture, and at a scan's end that of the scans before it") {
    for (uint32_t seed = 0; seed < 400; ++seed) {
        const Sampling& sampling = kSamplings[seed % std::size(kSamplings)];
        const Coded coded = RandomCoding(seed, sampling, 8);
        const CodedScans& script = coded.options.scans;
        // A single scan has no end with another scan behind it, and the draw from 1 to size - 1
        // below would have an empty range.
        if (script.size() < 2) continue;
        CAPTURE(seed);
        CAPTURE(sampling);
        Segments segments = JpegSegments(coded.image, coded.options);
        const Bytes stream = Join(segments);
        Random random(seed);
        // A first scan needs a few bytes of data before there is an image at all.
        const int firstData = static_cast<int>(ScanDataOffset(segments)) + 4;
        // The cut is the number of bytes kept. It stops at one less than the size, so that at
        // least the last byte is lost.
        const auto cut = static_cast<size_t>(random.Between(firstData, static_cast<int>(stream.size()) - 1));
        CAPTURE(cut);
        // The cut may fall in the middle of a scan, where the right pixels depend on how far the
        // data reached, so only the number of rows is checked here.
        CHECK(DecodeFrame(std::span(stream).first(cut), FrameFor(coded.image)).WrittenRows() == coded.image.height);
        const int scans = random.Between(1, static_cast<int>(script.size()) - 1);
        CAPTURE(scans);
        // Find counts from zero, so the range ends just in front of the SOS of the first scan that
        // is left out. Tables written for that scan may still be included, and must not change the
        // picture.
        const Bytes start = Join({segments.begin(), Find(segments, kSos, scans)});
        CHECK(DecodePicture(start, FrameFor(coded.image)) == PlainPicture(Delivered(coded.image, script, scans)));
    }
}

#ifdef VEXA_HAS_PEER
// This is a check on the tests' own writer. The decoder under test takes no part, so a failure
// here points to the stream and not to the decoding.
TEST_CASE("libjpeg-turbo finds the same coefficients in the scan scripts that these tests write") {
    for (uint32_t seed = 0; seed < 100; ++seed) {
        CAPTURE(seed);
        const Coded coded = RandomCoding(seed, kSamplings[seed % kSamplingsThatThePeerReads], 8);
        const PeerDecoded scripted = PeerDecode(WriteJpeg(coded.image, coded.options));
        CHECK(scripted.warnings == 0);
        // The peer decodes both streams, so the arithmetic is the same on both sides and a
        // difference can come only from the coefficients.
        CHECK(scripted.picture == PeerDecode(WriteJpeg(coded.image)).picture);
    }
}
#endif

TEST_CASE("A scan may hold components that are not neighbours") {
    const DctImage image = Quantize(MakePicture(35, 20, 3), k420);
    // The bands keep their defaults, so these are sequential scans. Components 0 and 2 are
    // interleaved while 1 waits for its own scan. The second script starts with the last
    // component, so the order of the scans differs from that of the frame.
    CheckEqualsSequential(JpegSegments(image, {.scans = {{{0, 2}}, {{1}}}}), image);
    CheckEqualsSequential(JpegSegments(image, {.scans = {{{2}}, {{0, 1}}}}), image);
}

TEST_CASE("An end-of-band run that is pending at a marker is finished first") {
    // Only the first block gains a coefficient, so all the others take their correction bits from within one run.
    for (int blocks = 2; blocks < 20; ++blocks) {
        DctImage image = BlankDctImage(8, 8 * blocks, kGray, {UniformQuantizers(30)});
        // The value 3 is 11 in binary, so it is already nonzero when its lowest bit is held back,
        // and then needs a correction bit in the refinement. The 1 set in block 0 below appears
        // only with that last bit.
        for (int b = 0; b < blocks; b += 3) image.components[0].blocks[b][1] = 3;
        image.components[0].blocks[0][2] = 1;
        // An interval of 5 puts markers into the run. With seven blocks, the run has to be
        // finished after block 4 and another one begun at block 5.
        for (const int restartInterval : {0, 5}) {
            CAPTURE(blocks);
            const JpegOptions options = {.scans = ProgressiveScript(1), .restartInterval = restartInterval};
            CheckEqualsSequential(JpegSegments(image, options), image);
        }
    }
}

TEST_CASE("An end-of-band run does not outlive its restart interval or its scan") {
    // The upper half is one run of four blocks, which the changed symbol stretches to at least eight.
    DctImage image = BlankDctImage(8, 64, kGray, {UniformQuantizers(30)});
    for (int b = 4; b < 8; ++b) image.components[0].blocks[b][5] = image.components[0].blocks[b][9] = 2;
    // The symbol is changed in the table and not in the data, so the codes keep their lengths. The
    // first 17 bytes of the payload are the class and the sixteen code counts. Symbol 0x20 starts
    // a run of 4 to 7 blocks and 0x30 one of 8 to 15.
    const auto stretched = [&](const CodedScans& script, int restartInterval, uint8_t run) {
        Segments segments = JpegSegments(image, {.scans = script, .restartInterval = restartInterval});
        Bytes& table = Find(segments, kDht, 1)->payload;
        std::replace(table.begin() + 17, table.end(), run, static_cast<uint8_t>(run + 0x10));
        return segments;
    };
    // The interval ends after the four empty blocks. What is left of the stretched run would
    // otherwise swallow blocks 4 to 7, which hold coefficient 5.
    CheckEqualsSequential(stretched({{{0}, 0, 0}, {{0}, 1, 5}, {{0}, 6, 63}}, 4, 0x20), image);
    // In the band from 1 to 4 all eight blocks are empty, so the run is 0x30 and becomes 0x40, at
    // least sixteen blocks. The eight left over would blank the whole next scan if they were
    // carried into it.
    CheckEqualsSequential(stretched({{{0}, 0, 0}, {{0}, 1, 4}, {{0}, 5, 63}}, 0, 0x30), image);
}

TEST_CASE("Leftover bytes and other segments between scans are passed over") {
    const DctImage image = Quantize(MakePicture(40, 24, 3), k422);
    for (const CodedScans& script : {ScanPerComponent(3), ProgressiveScript(3)}) {
        const Segments original = JpegSegments(image, {.scans = script, .restartInterval = 4});
        for (const size_t leftover : {1, 3, 20}) {
            CAPTURE(leftover);
            Segments segments = original;
            for (Segment& segment : segments) {
                // Segments with entropy-coded data are the scans and their restart intervals, so
                // each of these gets zero bytes in front of the marker that follows it.
                if (!segment.data.empty()) segment.data.resize(segment.data.size() + leftover);
            }
            CheckEqualsSequential(segments, image);
        }
        Segments segments = original;
        // The DNL repeats the height of 24 that the frame already has, so passing it over or
        // obeying it gives the same picture.
        segments.insert(Find(segments, kSos, 1), {CommentSegment("between"), JfifSegment(), {kDnl, {0, 24}}});
        CheckEqualsSequential(segments, image);
    }
}

TEST_CASE("Restart intervals may change between scans, and their numbers may run on") {
    const DctImage image = Quantize(MakePicture(40, 24, 3), k444);
    const auto coded = [&](int interval) {
        return JpegSegments(image, {.scans = ScanPerComponent(3), .restartInterval = interval});
    };
    Segments numberedOn = coded(4);
    int count = 0;
    for (Segment& segment : numberedOn) {
        // Each scan has 15 blocks and so three markers at an interval of 4. Counting on gives 0 1
        // 2 in the first scan, 3 4 5 in the second and 6 7 0 in the third, where a new scan would
        // normally start again at 0.
        if ((segment.code & ~7) == kRst0) segment.code = kRst0 + count++ % 8;
    }
    CheckEqualsSequential(numberedOn, image);

    for (const std::pair<int, int>& intervals : {std::pair{4, 2}, {4, 0}, {0, 4}}) {
        CAPTURE(intervals.first);
        CAPTURE(intervals.second);
        Segments first = coded(intervals.first);
        Segments rest = coded(intervals.second);
        // The stream is spliced at the third Huffman table: what follows comes from the second
        // coding, behind a DRI with its interval. An interval of 0 switches restarts off. The
        // splice works because both codings hold the same image.
        first.erase(Find(first, kDht, 2), first.end());
        first.push_back({kDri, BigEndian(intervals.second, 2)});
        first.insert(first.end(), Find(rest, kDht, 2), rest.end());
        CheckEqualsSequential(first, image);
    }
}

TEST_CASE("A component keeps the quantisers that its table held at its first scan") {
    const DctImage image = Quantize(MakePicture(24, 16, 3), k444, {UniformQuantizers(2), UniformQuantizers(5)});
    const CodedScans script = {{{0}, 0, 0}, {{1}, 0, 0}, {{2}, 0, 0}, {{0}, 1, 63}, {{1}, 1, 63}, {{2}, 1, 63}};
    for (const int chromaTable : {0, 1, 3}) {
        CAPTURE(chromaTable);
        Segments segments = JpegSegments(image, {.scans = script});
        Segment chroma = *Find(segments, kDqt, 1);
        segments.erase(Find(segments, kDqt, 1));
        Bytes& frame = Find(segments, kSof2)->payload;
        // Bytes 11 and 14 of the frame header are the table numbers of the second and third
        // component. With number 0 the chroma table replaces that of the first component, whose AC
        // scan is still to come and must go on with the old values.
        chroma.payload[0] = frame[11] = frame[14] = chromaTable;
        segments.insert(Find(segments, kSos, 1), chroma);
        std::fill(chroma.payload.begin() + 1, chroma.payload.end(), 99);
        // By the fourth SOS each component has had its first scan, so these quantisers of 99
        // arrive too late to have any effect.
        segments.insert(Find(segments, kSos, 3), chroma);
        CheckEqualsSequential(segments, image);

        // This removes the right chroma table and leaves the late one. Slots 1 and 3 are then
        // empty when the chroma scans start. Slot 0 still holds the first component's table, so
        // that stream is not refused.
        segments.erase(Find(segments, kDqt, 1));
        if (chromaTable != 0) CHECK(ResultOf(Join(segments), FrameFor(image)) == Result::InvalidQuantTable);
    }
}

TEST_CASE("A stream cut off anywhere gives a whole picture from what arrived") {
    const DctImage image = Quantize(MakePicture(24, 40, 3), k420, ScaledQuantTables(30));
    for (const CodedScans& script : {ProgressiveScript(3), ScanPerComponent(3)}) {
        for (const int restartInterval : {0, 2}) {
            CAPTURE(restartInterval);
            Segments segments = JpegSegments(image, {.scans = script, .restartInterval = restartInterval});
            const Bytes stream = Join(segments);
            for (size_t size = ScanDataOffset(segments) + 4; size < stream.size(); ++size) {
                CAPTURE(size);
                CHECK(DecodeFrame(std::span(stream).first(size), FrameFor(image)).WrittenRows() == image.height);
            }
            for (int scans = 1; scans < std::ssize(script); ++scans) {
                CAPTURE(scans);
                const Picture expected = PlainPicture(Delivered(image, script, scans));
                const Bytes start = Join({segments.begin(), Find(segments, kSos, scans)});
                CHECK(DecodePicture(start, FrameFor(image)) == expected);
                // An EOI in place of the missing scans must give the same picture as input that
                // just stops.
                CHECK(DecodePicture(Concatenate({start, {0xFF, kEoi}}), FrameFor(image)) == expected);
            }
        }
    }
}

TEST_CASE("Below the cut in a last scan, the picture is that of the scans before it") {
    const DctImage image = Quantize(MakePicture(16, 128, 1, Pattern::Noise), kGray);
    const CodedScans script = ProgressiveScript(1);
    const int last = static_cast<int>(script.size()) - 1;
    const Segments segments = JpegSegments(image, {.scans = script});
    const Bytes stream = Join(segments);
    // Half of the last scan's data should reach about row 64 of 128. The checks leave 16 rows on
    // either side, since noise does not spread its bits evenly.
    const size_t middle = (ScanDataOffset(segments, last) + stream.size()) / 2;
    const Picture decoded = DecodePicture(std::span(stream).first(middle), FrameFor(image));
    CHECK(TopRows(decoded, 48) == TopRows(PlainPicture(image), 48));
    CHECK(SelectRows(decoded, 80, 1) == SelectRows(PlainPicture(Delivered(image, script, last)), 80, 1));
}

TEST_CASE("Impossible scans are refused, whether they come first or later") {
    const DctImage image = Quantize(MakePicture(16, 16, 3), k422);
    // In turn: a scan without components, a scan that names component 1 twice, and a band that
    // starts at 9 and ends at 3.
    const Bytes headers[] = {{0, 0, 0, 0}, {2, 1, 0x00, 1, 0x00, 0, 0, 0}, {1, 1, 0x00, 9, 3, 0}};
    for (const Bytes& header : headers) {
        for (const int scan : {0, 2}) {
            CAPTURE(&header - headers);
            CAPTURE(scan);
            Segments segments = JpegSegments(image, {.scans = ProgressiveScript(3)});
            Find(segments, kSos, scan)->payload = header;
            CHECK(ResultOf(Join(segments), FrameFor(image)) == Result::InvalidScan);
        }
    }
}

TEST_CASE("A code that no table holds fails each kind of scan that has codes") {
    const DctImage image = BlankDctImage(64, 64, kGray);
    for (const int scan : {0, 1, 3}) {
        CAPTURE(scan);
        Segments segments = JpegSegments(image, {.scans = ProgressiveScript(1)});
        Find(segments, kSos, scan)->data = Bytes(8, 0xA5);
        CHECK(ResultOf(Join(segments), FrameFor(image)) == Result::InvalidCode);
    }
}

TEST_CASE("No coefficient is stored beyond the band of its scan, and a refinement adds only single bits") {
    constexpr int kSe = 4;
    DctImage image = BlankDctImage(8, 8, kGray, {UniformQuantizers(100)});
    // The flat picture is taken before the coefficient is set, and so shows what must come out
    // when that coefficient is dropped.
    const Picture flat = PlainPicture(image);
    image.components[0].blocks[0][10] = 1;
    const CodedScans direct = {{{0}, 0, 0}, {{0}, 1, 63}};
    const CodedScans refined = {{{0}, 0, 0}, {{0}, 1, 63, 0, 1}, {{0}, 1, 63, 1, 0}};
    for (const CodedScans& script : {direct, refined}) {
        Segments segments = JpegSegments(image, {.scans = script});
        // The coefficient lies at 10, one place beyond the new end of the band, while the data
        // still code it. In the refined script 1 >> 1 is 0, so the last scan alone brings it.
        Find(segments, kSos, static_cast<int>(script.size()) - 1)->payload[kSe] = 9;
        CHECK(DecodePicture(Join(segments), FrameFor(image)) == flat);
    }
    Segments segments = JpegSegments(image, {.scans = refined});
    // Symbol 0x91 stands for nine zeros and a value of one bit, and 0x92 asks for two bits, which
    // a refinement can't add.
    std::ranges::replace(Find(segments, kDht, 2)->payload, 0x91, 0x92);
    CHECK(ResultOf(Join(segments), FrameFor(image)) == Result::EntropyDataEnded);
}

}  // namespace
}  // namespace vexa::test
