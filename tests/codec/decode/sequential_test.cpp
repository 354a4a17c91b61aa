// Single-scan frames: layouts, arithmetic, entropy coding, restarts and workers.

#include "tests/codec/decode/decode_checks.h"

#ifdef VEXA_HAS_PEER
#include "tests/common/peer.h"
#endif

namespace vexa::test {
namespace {

// The sizes lie on and around the edges of one and two blocks, and 33 is one more than two MCUs of
// 16.
constexpr int kAwkwardSizes[] = {1, 2, 7, 8, 9, 15, 16, 17, 33};

// Calls `check` with pictures of every awkward width and height, flat endings among them.
template <typename Check>
void ForAwkwardPictures(int channels, Check check) {
    constexpr Pattern kPatterns[] = {Pattern::Photo, Pattern::Flat, Pattern::FlatBottom, Pattern::Noise};
    // The count runs from 1 to 81 and serves as pattern index, seed and source of variation for
    // the caller. Nine heights to a width shift the pattern by one each time, so a given height
    // meets different patterns.
    int count = 0;
    for (const int width : kAwkwardSizes) {
        for (const int height : kAwkwardSizes) {
            CAPTURE(width);
            CAPTURE(height);
            ++count;
            check(MakePicture(width, height, channels, kPatterns[count % 4], 8, count), count);
        }
    }
}

void CheckAgainstFormula(const DctImage& image, const Bytes& stream, const DecodeOptions& options) {
    // The expected picture comes from the tests' own reconstruction of the coefficients. Rounding
    // may differ between the two, so a tolerance is allowed.
    CHECK(MaxDifference(DecodePicture(stream, options), ToRgb8(Reconstruct(image))) <= kTolerance);
}

TEST_CASE("Pictures of awkward sizes agree with the formulas of T.81 at every level and depth") {
    for (const Sampling& sampling : {kGray, k444, k422, k420}) {
        CAPTURE(sampling);
        ForAwkwardPictures(static_cast<int>(sampling.size()), [&](const Picture& picture, int count) {
            const DctImage image = Quantize(picture, sampling);
            // The remainders mix the options over the pictures: every fifth has no restarts, and
            // every seventh gives its height in a DNL segment.
            const Bytes stream = WriteJpeg(image, {.restartInterval = count % 5, .heightInDnl = count % 7 == 0});
            const Picture expected = ToRgb8(Reconstruct(image));
            for (const SimdLevel level : kSimdLevels) {
                for (const int depth : {24, 32}) {
                    CAPTURE(level);
                    CAPTURE(depth);
                    const Picture decoded = DecodePicture(stream, FrameFor(image, depth, ProcessorWith(level)));
                    CHECK(MaxDifference(decoded, expected) <= kTolerance);
                }
            }
        });
    }
}

#ifdef VEXA_HAS_PEER
TEST_CASE("Pictures of awkward sizes that libjpeg-turbo wrote decode as they do there") {
    for (const Sampling& sampling : {kGray, k444, k422, k420, Sampling{{4, 1}, {1, 1}, {1, 1}}}) {
        CAPTURE(sampling);
        ForAwkwardPictures(static_cast<int>(sampling.size()), [&](const Picture& picture, int count) {
            // The quality falls from 99 to 19 over the 81 pictures, so both fine and coarse
            // quantisers occur.
            const Bytes stream = PeerEncode(picture, {.quality = 100 - count,
                                                      .sampling = sampling,
                                                      .restartInterval = count % 3,
                                                      .optimizeCodes = count % 5 < 2});
            const Picture expected = ToRgb8(PeerDecode(stream).picture);
            CHECK(MaxDifference(DecodePicture(stream, FrameFor(picture)), expected) <= kTolerance);
        });
    }
}
#endif

TEST_CASE("Every sampling in which one component is the largest both ways is replicated to the right pixels") {
    Random random(1);
    const Picture picture = MakePicture(37, 35, 3, Pattern::Noise);
    // The layout number holds three choices: the horizontal factor, the vertical factor, and which
    // component is the largest. Layout 23 gives 23 % 4 + 1 = 4, 5 % 4 + 1 = 2 and 23 / 16 = 1, so
    // component 1 has factors 4x2.
    for (int layout = 0; layout < 3 * 16; ++layout) {
        const ComponentFactors max = {layout % 4 + 1, layout / 4 % 4 + 1};
        Sampling sampling(3);
        for (ComponentFactors& factors : sampling) factors = {random.Between(1, max.h), random.Between(1, max.v)};
        // This replaces the factors drawn for that component. The others were drawn up to the same
        // maximum, so none of them exceeds it in either direction.
        sampling[layout / 16] = max;
        CAPTURE(sampling);
        const DctImage image = Quantize(picture, sampling);
        const Processor processor = ProcessorWith(kSimdLevels[layout % 3]);
        CheckAgainstFormula(image, WriteJpeg(image), FrameFor(image, layout % 2 == 0 ? 24 : 32, processor));
    }
}

TEST_CASE("A grey frame that announces 2x2 is read as 1x1") {
    const DctImage image = Quantize(MakePicture(24, 24, 1), kGray);
    Segments segments = JpegSegments(image);
    // Byte 7 of the frame header holds the sampling factors of the first component. A scan with
    // one component has one block to an MCU whatever the factors say, so the data need no change.
    Find(segments, code::kSof0)->payload[7] = 0x22;
    CHECK(DecodePicture(Join(segments), FrameFor(image)) == PlainPicture(image));
}

TEST_CASE("Components marked as RGB skip the colour transform") {
    // The samples are quantised without a colour transform, so the stored components can be read
    // either as RGB or as YCbCr, depending on the markings alone.
    DctImage image = QuantizeComponents(MakePicture(21, 19, 3), k422);
    const Picture rgb = ReconstructComponents(image);
    const auto decode = [&](const Segments& extras) {
        return DecodePicture(WriteJpeg(image, {.extras = extras}), FrameFor(image));
    };
    CHECK(MaxDifference(decode({AdobeSegment(0)}), rgb) <= kTolerance);
    CHECK(MaxDifference(decode({AdobeSegment(1)}), YccToRgb(rgb)) <= kTolerance);
    // From here on the component identifiers spell RGB. They are enough without an Adobe segment,
    // and they also win over one that announces YCbCr.
    for (int c = 0; c < 3; ++c) image.components[c].id = static_cast<uint8_t>("RGB"[c]);
    CHECK(MaxDifference(decode({}), rgb) <= kTolerance);
    CHECK(MaxDifference(decode({AdobeSegment(1)}), rgb) <= kTolerance);
}

TEST_CASE("Four components are CMYK or YCCK as the Adobe segment says, and otherwise YCbCr with a spare") {
    const Sampling samplings[] = {Sampling(4, {1, 1}),
                                  {{2, 1}, {1, 1}, {1, 1}, {2, 1}},
                                  {{2, 2}, {1, 1}, {1, 1}, {2, 2}},
                                  {{1, 1}, {3, 2}, {2, 1}, {1, 2}},
                                  Sampling(4, {4, 4})};
    for (const Sampling& sampling : samplings) {
        CAPTURE(sampling);
        const DctImage image = QuantizeComponents(MakePicture(35, 33, 4), sampling);
        const Picture stored = ReconstructComponents(image);
        Picture ycck = YccToRgb(stored);
        Picture withSpare = ycck;
        // The copy with the spare was made before this loop and keeps the colours as they came
        // from the transform. In ycck they are inverted, since YCCK stores inks, and the fourth
        // sample is left alone. The spare is set to 255, so the stored fourth component must have
        // no influence.
        for (size_t i = 0; i < ycck.samples.size(); ++i) {
            if (i % 4 == 3) withSpare.samples[i] = 255;
            if (i % 4 != 3) ycck.samples[i] = 255 - ycck.samples[i];
        }
        for (const int depth : {24, 32}) {
            const auto decode = [&](const Segments& extras) {
                return DecodePicture(WriteJpeg(image, {.extras = extras}), FrameFor(image, depth));
            };
            CHECK(MaxDifference(decode({AdobeSegment(0)}), InksToRgb(stored)) <= kTolerance);
            CHECK(MaxDifference(decode({AdobeSegment(2)}), InksToRgb(ycck)) <= kTolerance);
            CHECK(MaxDifference(decode({}), InksToRgb(withSpare)) <= kTolerance);
        }
    }
}

TEST_CASE("Twelve-bit frames keep their precision, also at black and white edges") {
    for (const Pattern pattern : {Pattern::Photo, Pattern::Noise, Pattern::Edges}) {
        CAPTURE(pattern);
        // Quantisers of 1 keep the coefficients as fine as they can be, so that a loss of
        // precision in the decoder is not hidden by coarse steps.
        const DctImage gray = Quantize(MakePicture(35, 27, 1, pattern, 12), kGray, {UniformQuantizers(1)});
        const Picture expected = Reconstruct(gray);
        for (const HuffmanCodes codes : {HuffmanCodes::Fitted, HuffmanCodes::Long}) {
            const Bytes stream = WriteJpeg(gray, {.codes = codes});
            // The last packed byte of an odd width is written whole, so the padding is not checked.
            CHECK(MaxDifference(DecodeFrame(stream, FrameFor(gray, 12)).ToPicture(), expected) <= kTolerance);
            CHECK(MaxDifference(DecodePicture(stream, FrameFor(gray, 16)), expected) <= kTolerance);
            CheckAgainstFormula(gray, stream, FrameFor(gray, 24));
        }
        for (const Sampling& sampling : {k444, k420, Sampling{{1, 2}, {1, 1}, {1, 1}}}) {
            const DctImage color = Quantize(MakePicture(35, 27, 3, pattern, 12), sampling, ScaledQuantTables(200));
            for (const SimdLevel level : kSimdLevels) {
                CheckAgainstFormula(color, WriteJpeg(color), FrameFor(color, 24, ProcessorWith(level)));
            }
        }
    }
}

TEST_CASE("The way the coefficients are coded does not change the picture") {
    const DctImage image = Quantize(MakePicture(83, 50, 3, Pattern::Noise), k422, {UniformQuantizers(1)});
    const Picture expected = PlainPicture(image);
    for (const HuffmanCodes codes : {HuffmanCodes::Standard, HuffmanCodes::Fitted, HuffmanCodes::Long}) {
        // The frame has 6 x 7 = 42 MCUs. An interval of 6 is one row, 4 straddles rows, 42 is the
        // whole image and 43 is more than there is, so the last two need no marker.
        for (const int restartInterval : {0, 1, 4, 6, 42, 43}) {
            CAPTURE(codes);
            CAPTURE(restartInterval);
            Segments segments = JpegSegments(image, {.codes = codes, .restartInterval = restartInterval});
            CHECK(DecodePicture(Join(segments), FrameFor(image)) == expected);

            // Fill bytes go in front of each marker except SOI, which has to open the stream. The
            // intervals lead to different amounts: 0 gives one byte, 4 gives five and 43 gives
            // four.
            for (Segment& segment : std::span(segments).subspan(1)) segment.fillBytes = restartInterval % 5 + 1;
            CHECK(DecodePicture(Join(segments), FrameFor(image)) == expected);
        }
    }
}

TEST_CASE("MCUs of 64 blocks with the longest codes decode in a long stream") {
    const Picture noise = MakePicture(160, 128, 4, Pattern::Noise, 12);
    // Four components of 4 x 4 blocks make 64 blocks to an MCU, each MCU covering 32x32 pixels, so
    // the picture has 5 x 4 = 20 of them. Twelve-bit noise with quantisers of 1 gives large values
    // in nearly every place.
    const DctImage image = Quantize(noise, Sampling(4, {4, 4}), {UniformQuantizers(1)});
    const Picture expected = PlainPicture(image);
    for (const CodedScans& scans : {CodedScans(), ProgressiveScript(4)}) {
        const Bytes stream = WriteJpeg(image, {.scans = scans, .codes = HuffmanCodes::Long});
        CHECK(DecodePicture(stream, FrameFor(image)) == expected);
    }
}

TEST_CASE("Leftover bytes in front of a restart marker are passed over, however many") {
    const DctImage image = Quantize(MakePicture(40, 24, 3), k422);
    for (const size_t leftover : {1, 9, 100000}) {
        CAPTURE(leftover);
        Segments segments = JpegSegments(image, {.restartInterval = 2});
        Bytes& data = Find(segments, code::kRst0)->data;
        // The bytes are added behind the data of the interval that RST0 opens. The value 0x11
        // contains no FF, so it can't be taken for a marker, and 100000 of them are far more than
        // the interval itself.
        data.resize(data.size() + leftover, 0x11);
        CHECK(DecodePicture(Join(segments), FrameFor(image)) == PlainPicture(image));
    }
}

TEST_CASE("An interval that is cut short reads on in zeros, whatever the one in front of it left behind") {
    const DctImage image = Quantize(MakePicture(64, 32, 3, Pattern::Noise), k444);
    const auto decode = [&](size_t leftover, size_t zeros) {
        // With an interval of 1, the lengthened data belong to MCU 1 and the shortened data to MCU
        // 2, right behind it.
        Segments segments = JpegSegments(image, {.restartInterval = 1});
        Bytes& longer = Find(segments, code::kRst0)->data;
        longer.resize(longer.size() + leftover, 0x55);
        Bytes& cut = Find(segments, code::kRst0 + 1)->data;
        // Two bytes are too few for an MCU of noise, so the decoder has to go beyond the end. Bits
        // of 0x55 left from the interval in front would change the picture.
        cut.resize(2);
        cut.resize(cut.size() + zeros, 0);
        return DecodePicture(Join(segments), FrameFor(image));
    };
    // Zeros written out are read as they are, and the leftover in front of the next marker is passed over.
    const Picture expected = decode(0, 1000);
    for (const size_t leftover : {0, 300, 3000}) {
        CAPTURE(leftover);
        CHECK(decode(leftover, 0) == expected);
    }
}

TEST_CASE("FF FF 00 is one data byte") {
    const DctImage image = Quantize(MakePicture(64, 64, 1, Pattern::Noise), kGray, {UniformQuantizers(1)});
    Segments segments = JpegSegments(image);
    Bytes& data = Find(segments, code::kSos)->data;
    Bytes doubled;
    // A data byte FF is followed by a stuffed 00, so doubling each FF turns FF 00 into FF FF 00.
    // The first FF then counts as a fill byte.
    for (const uint8_t byte : data) doubled.insert(doubled.end(), byte == 0xFF ? 2 : 1, byte);
    // Without a single FF in the data the test would prove nothing.
    REQUIRE(doubled.size() > data.size());
    data = doubled;
    CHECK(DecodePicture(Join(segments), FrameFor(image)) == PlainPicture(image));
}

TEST_CASE("The longest possible block does not read past the input") {
    // Sixteen ones are the code for a 15-bit value, so a block of ones takes 63 x 31 bits, at three bytes for eight.
    const DctImage image = BlankDctImage(8, 8, kGray);
    Segments segments = JpegSegments(image, {.codes = HuffmanCodes::Fitted});
    // The table has one code for each length from 1 to 15 and two of length 16, the second being
    // sixteen ones. All seventeen symbols are 0x0F, a 15-bit value with no zeros in front, so no
    // code can end the block early.
    Find(segments, code::kDht, 1)->payload = Concatenate({{kAcTableClass}, Bytes(15, 1), {2}, Bytes(17, 0x0F)});
    // Without the EOI the input stops right behind the data, and a read too far would leave the
    // buffer.
    Remove(segments, code::kEoi);
    Bytes& data = Find(segments, code::kSos)->data;
    // The leading zero bit of 7F is the code for the DC value, and ones follow from there. The
    // block needs 63 x 31 = 1953 bits, about 245 bytes or 735 with the stuffing, so growing the
    // data to 1000 covers input both too short and long enough.
    data = {0x7F, 0xFF, 0xFF, 0x00};
    while (data.size() < 1000) {
        data = Concatenate({data, {0xFF, 0xFF, 0x00}});
        CHECK(ResultOf(Join(segments), FrameFor(image, 8)) == Result::Ok);
    }
}

TEST_CASE("A last MCU of a few bits is not taken for padding") {
    // A blank block takes one DC code and one end-of-block code. From one to ten of them the last
    // starts at different bits of a byte, where the few bits left look much like the padding in
    // front of a marker.
    for (int height = 8; height <= 80; height += 8) {
        for (const int restartInterval : {0, 1, 3}) {
            for (const HuffmanCodes codes : {HuffmanCodes::Standard, HuffmanCodes::Fitted}) {
                CAPTURE(height);
                CAPTURE(restartInterval);
                const DctImage image = BlankDctImage(8, height, kGray);
                const Bytes stream = WriteJpeg(image, {.codes = codes, .restartInterval = restartInterval});
                CHECK(DecodePicture(stream, FrameFor(image, 8)) == MakePicture(8, height, 1, Pattern::Flat));
            }
        }
    }
}

TEST_CASE("A run that passes the last coefficient ends the block, and any run without a value skips sixteen") {
    DctImage image = BlankDctImage(8, 8, kGray, {UniformQuantizers(100)});
    // The image is captured by reference, so the coefficient set below is coded by the later
    // calls. Only the table is changed: the decoder takes the same codes for another symbol.
    const auto decodeWithSymbol = [&](uint8_t written, uint8_t read) {
        Segments segments = JpegSegments(image, {.codes = HuffmanCodes::Fitted});
        Bytes& table = Find(segments, code::kDht, 1)->payload;
        std::replace(table.begin() + 17, table.end(), written, read);
        return DecodePicture(Join(segments), FrameFor(image));
    };
    const Picture flat = PlainPicture(image);
    // Coefficient 63 has 62 zeros in front of it, which are written as three times 0xF0 and then
    // 0xE1, since 3 x 16 + 14 = 62.
    image.components[0].blocks[0][63] = 1;
    CHECK(decodeWithSymbol(0xF0, 0x20) == PlainPicture(image));
    // A run of 15 instead of 14 leads to 1 + 48 + 15 = 64, one past the last coefficient, so the
    // value is dropped and the block stays flat.
    CHECK(decodeWithSymbol(0xE1, 0xF1) == flat);
}

TEST_CASE("Lost restart markers and invalid codes fail the frame") {
    // The frame has 8 x 16 = 128 blocks, so an interval of 32 gives four intervals and three
    // markers.
    const DctImage image = BlankDctImage(64, 128, kGray);
    for (const int processors : {1, 3}) {
        const auto resultAfter = [&](int restartInterval, auto damage) {
            Segments segments =
                JpegSegments(image, {.codes = HuffmanCodes::Fitted, .restartInterval = restartInterval});
            damage(segments);
            return ResultOf(Join(segments), FrameFor(image, 24, ProcessorWith(SimdLevel::Sse, processors)));
        };
        // The same damage gives two results. Without restarts the invalid code itself is reported,
        // and with them the loss of the interval.
        const auto invalidCode = [](Segments& s) { Find(s, code::kSos)->data[2] = 0xA5; };
        CHECK(resultAfter(0, invalidCode) == Result::InvalidCode);
        CHECK(resultAfter(32, invalidCode) == Result::RestartLost);
        // The DRI goes in right behind SOI and announces 32 blocks, although the data hold no
        // marker.
        const auto announceRestarts = [](Segments& s) { s.insert(s.begin() + 1, {code::kDri, {0, 32}}); };
        CHECK(resultAfter(0, announceRestarts) == Result::RestartLost);
        CHECK(resultAfter(32, [](Segments& s) { ++Find(s, code::kRst0)->code; }) == Result::RestartLost);
        CHECK(resultAfter(32, [](Segments& s) { Remove(s, code::kRst0 + 1); }) == Result::RestartLost);
        // The decoder now expects 40 blocks to an interval, but the first marker comes after 32.
        CHECK(resultAfter(32, [](Segments& s) { Find(s, code::kDri)->payload[1] = 40; }) == Result::RestartLost);
    }
}

TEST_CASE("Entropy-coded data that end early give the rows that arrived") {
    const DctImage image = Quantize(MakePicture(32, 64, 3), k422);
    const Picture whole = PlainPicture(image);
    for (const int restartInterval : {0, 3}) {
        const Segments segments = JpegSegments(image, {.restartInterval = restartInterval});
        const Bytes stream = Join(segments);
        const size_t start = ScanDataOffset(segments);
        for (size_t size = start + 4; size < stream.size(); ++size) {
            CAPTURE(restartInterval);
            CAPTURE(size);
            const FrameBuffer frame = DecodeFrame(std::span(stream).first(size), FrameFor(image));
            // The rows are estimated from the share of the data that arrived, as if each row took
            // equally many bytes. The 16 rows allowed either way are two rows of MCUs.
            const int arrived = static_cast<int>(image.height * (size - start) / (stream.size() - start));
            CHECK(std::abs(frame.WrittenRows() - arrived) <= 16);
            // The last eight rows written may contain MCUs that were read past the end of the
            // data, so they are left out of the comparison.
            const int sound = std::max(frame.WrittenRows() - 8, 0);
            CHECK(TopRows(frame.ToPicture(), sound) == TopRows(whole, sound));
        }
        // Without the two bytes of the EOI no picture data are missing, so the result is complete.
        // With no data at all, as in the next check, there is an error and not an empty picture.
        CHECK(DecodePicture(std::span(stream).first(stream.size() - 2), FrameFor(image)) == whole);
        CHECK(ResultOf(std::span(stream).first(start), FrameFor(image)) == Result::EntropyDataEnded);
    }
}

TEST_CASE("Instruction sets give the same bytes, also when the products wrap") {
    Random random(2);
    for (const Sampling& sampling : {kGray, k444, k422, k420}) {
        const DctImage natural = Quantize(MakePicture(75, 21, static_cast<int>(sampling.size())), sampling);
        DctImage extreme = natural;
        for (Quantizers& table : extreme.quantTables) {
            // About half of the quantisers are the largest 16-bit value, so products with the
            // coefficients overflow. There is no right picture for these, but each instruction set
            // must wrap just as the portable code does.
            for (uint16_t& quantizer : table) quantizer = random.Between(0, 1) == 0 ? 65535 : random.Between(1, 65535);
        }
        DctImage extreme12 = extreme;
        // The coefficients and tables stay as they are and only the stated precision changes,
        // which sends the same extreme products through the twelve-bit path.
        extreme12.precision = 12;
        for (const DctImage& image : {natural, extreme, extreme12}) {
            const Bytes stream = WriteJpeg(image);
            for (const SimdLevel level : kSimdLevels) {
                for (const int depth : {24, 32}) {
                    const auto decode = [&](InstructionSet set) {
                        return DecodeFrame(stream, FrameFor(image, depth, {level, set, 1}));
                    };
                    const FrameBuffer portable = decode(InstructionSet::Portable);
                    for (const InstructionSet set : AvailableInstructionSets()) CHECK(decode(set) == portable);
                }
            }
        }
    }
}

// Decodes with 0, 1 and 2 workers, which must all agree.
FrameBuffer DecodeWithAnyWorkers(std::span<const uint8_t> stream, const DctImage& image, int depth = 24) {
    // The calling thread counts as one processor, so the number of workers is one less than the
    // number passed here.
    const auto decode = [&](int processors) {
        return DecodeFrame(stream, FrameFor(image, depth, ProcessorWith(SimdLevel::Sse, processors)));
    };
    FrameBuffer alone = decode(1);
    CHECK(decode(2) == alone);
    CHECK(decode(3) == alone);
    return alone;
}

TEST_CASE("Workers do not change a byte") {
    for (const Sampling& sampling : {kGray, k444, k422, k420, Sampling{{3, 2}, {2, 1}, {1, 1}}, Sampling(4, {1, 1})}) {
        for (const int precision : {8, 12}) {
            CAPTURE(sampling);
            CAPTURE(precision);
            const int channels = static_cast<int>(sampling.size());
            const DctImage image = Quantize(MakePicture(61, 203, channels, Pattern::Photo, precision), sampling);
            // The interval follows the number of components: none for grey, 2 for three components
            // and 3 for four.
            const Bytes stream = WriteJpeg(image, {.restartInterval = channels - 1});
            CHECK(DecodeWithAnyWorkers(stream, image, precision == 8 ? 24 : 32).WrittenRows() == image.height);
            // The stream stops after two thirds. How many rows come out is not checked, only that
            // any number of workers gives the same frame.
            DecodeWithAnyWorkers(std::span(stream).first(stream.size() * 2 / 3), image);
        }
    }
}

TEST_CASE("A single-scan image ends at a further SOS or SOI, whatever tables come with it") {
    const Picture picture = MakePicture(64, 256, 3);
    const DctImage image = Quantize(picture, k422);
    const DctImage upperHalf = Quantize(TopRows(picture, 128), k422);
    Segments first = JpegSegments(upperHalf);
    // The two height bytes are set to 1 and 0, so the frame announces 256 rows while its data
    // cover 128. The decoder can't tell from the height that the image ends early.
    Find(first, code::kSof0)->payload[1] = image.height >> 8;
    Find(first, code::kSof0)->payload[2] = image.height & 0xFF;
    Remove(first, code::kEoi);
    // Other quantisers and other codes make sure that the picture would change if anything of the
    // second stream were used for the first.
    Segments second = JpegSegments(Quantize(picture, k422, ScaledQuantTables(90)), {.codes = HuffmanCodes::Fitted});
    for (const bool withSoi : {true, false}) {
        CAPTURE(withSoi);
        // The removal lasts beyond the iteration, so the case with SOI has to come first. Without
        // it, the second stream goes on with its tables and frame header up to a further SOS.
        if (!withSoi) Remove(second, code::kSoi);
        const FrameBuffer frame = DecodeWithAnyWorkers(Concatenate({Join(first), Join(second)}), image);
        CHECK(frame.WrittenRows() == upperHalf.height);
        CHECK(TopRows(frame.ToPicture(), upperHalf.height) == PlainPicture(upperHalf));
    }
}

}  // namespace
}  // namespace vexa::test
