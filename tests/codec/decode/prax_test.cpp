// PRAX frames in all their forms. Each must give the picture of a JPEG stream with the same coefficients.

#include "codec/decode/frame_decoder.h"
#include "tests/codec/decode/field_checks.h"
#include "tests/common/prax_writer.h"

namespace vexa::test {
namespace {

constexpr PraxForm kForms[] = {PraxForm::ShortHeader, PraxForm::LongHeader, PraxForm::Side16, PraxForm::Side32};

// Offsets in a header in the stream, and in a prefix.
constexpr int kHeaderSampling = 6;
constexpr int kHeaderDepth = 20;
constexpr int kHeaderQuality = 22;
constexpr int kHeaderPayloadOffset = 34;
constexpr int kPrefixFieldFlags = 4;
constexpr int kPrefixSampling = 5;
constexpr int kPrefixQuality = 6;
constexpr uint8_t kInterlaced = 0x80;

// A written frame that a test may damage before it decodes it.
struct Sample : PraxFrame {
    // The width and height are kept apart from the coded picture, so that a test can ask for a
    // frame of another size than the data describe.
    Sample(const Picture& picture, const PraxOptions& options)
        : PraxFrame(WritePrax(picture, options)), width(picture.width), height(picture.height) {}
    explicit Sample(const PraxOptions& options, int rows = 24) : Sample(MakePicture(24, rows, 3), options) {}

    // Built afresh from the fields at each call, so changes made to the sample after its
    // construction take effect.
    DecodeOptions Options() const {
        DecodeOptions options = FrameFor(*this);
        options.format = format;
        options.sideHeader = sideHeader;
        return options;
    }

    Picture Shown() const { return DecodeBothWaysUp(data, Options()); }
    Result Outcome() const { return ResultOf(data, Options()); }
    // The reference comes from the images the writer recorded, so damage to data does not alter
    // it. Image 1 exists only where two fields were coded; at() throws otherwise.
    Picture Plain(int image = 0) const { return PlainPicture(images.at(image)); }

    // Overwrites bytes in place and does not grow the data, so offset + size must lie within it. A
    // value wider than size loses its high bytes.
    void Put(size_t offset, uint32_t value, int size = 1) {
        std::ranges::copy(LittleEndian(value, size), &data[offset]);
    }
    // The frame begins with the length of its first image, prefix included, which is where the
    // second prefix starts. Bytes 0x34, 0x01 give 0x134 = 308. Only the low 16 bits are read, so
    // the first image must be shorter than 65536 bytes.
    size_t SecondPrefix() const { return data[0] | data[1] << 8; }

    int width;
    int height;
};

// Builds the reference for a frame from its separately decoded images, by the way its fields are
// stored.
Picture ExpectedFrame(const Sample& sample, PraxFields fields) {
    Picture first = sample.Plain();
    // Rows count from 0, so an odd height has one more even row: 35 rows are 18 even and 17 odd
    // ones.
    const int evenRows = (sample.height + 1) / 2;
    switch (fields) {
        case PraxFields::EvenOnly: return Interpolated(first, sample.height);
        case PraxFields::EvenFirst: return Weave(first, sample.Plain(1));
        // The images are in stored order, so here the second one holds the even rows and goes
        // first into the weave.
        case PraxFields::OddFirst: return Weave(sample.Plain(1), first);
        // One image holds the even rows above the odd ones. Of 9 rows, the first 5 go to rows 0,
        // 2, 4, 6 and 8, and the other 4 go between them.
        case PraxFields::OneImage: return Weave(TopRows(first, evenRows), SelectRows(first, evenRows, 1));
        default: return first;
    }
}

TEST_CASE("Every form decodes at every sampling, with the tables of its quality") {
    Random random(1);
    for (const PraxForm form : kForms) {
        for (const Sampling& sampling : {kGray, k444, k422, k420}) {
            for (const int quality : {1, 7, 50, 255}) {
                CAPTURE(form);
                CAPTURE(sampling);
                CAPTURE(quality);
                // Quality 50 doubles as the case of a single pixel, and quality 7 below as the
                // case of a flat bottom, which saves two more nested loops.
                const int width = quality == 50 ? 1 : random.Between(2, 40);
                const int height = quality == 50 ? 1 : random.Between(2, 40);
                const Pattern pattern = quality == 7 ? Pattern::FlatBottom : Pattern::Noise;
                const Sample sample(MakePicture(width, height, static_cast<int>(sampling.size()), pattern),
                                    {.form = form, .sampling = sampling, .quality = quality});
                CHECK(sample.Shown() == sample.Plain());
            }
        }
    }
}

TEST_CASE("Each of the format codes selects its reader") {
    for (const PraxForm form : kForms) {
        Sample sample({.form = form});
        const std::vector inStream = {kFormatDetect, kFormatPRAX, kFormatPRAXAlternate, kFormatPRAXPayload};
        // Samples with a side header are tried with the side codes alone, since the other codes
        // look for a header in the stream.
        for (const int format : sample.sideHeader ? std::vector{kFormatPRAXSide, kFormatPRAXSideAlternate} : inStream) {
            CAPTURE(format);
            sample.format = format;
            CHECK(sample.Shown() == sample.Plain());
        }
        // The code for Motion JPEG must not fall back to reading the data as PRAX.
        sample.format = kFormatMotionJpeg;
        CHECK(sample.Outcome() != Result::Ok);
    }
}

TEST_CASE("Thumbnails and palettes are passed over") {
    for (const PraxForm form : {PraxForm::ShortHeader, PraxForm::LongHeader}) {
        for (const int thumbnailBits : {0, 4, 8, 24}) {
            for (const bool palette : {false, true}) {
                const Sample sample({.form = form, .thumbnailBits = thumbnailBits, .palette = palette});
                CHECK(sample.Shown() == sample.Plain());
            }
        }
    }
}

TEST_CASE("A long header may bring JPEG segments of its own") {
    const JpegOptions codings[] = {{},
                                   {.omitDht = true},
                                   {.codes = HuffmanCodes::Long, .restartInterval = 2, .fillBytes = 1},
                                   {.scans = ProgressiveScript(3)},
                                   {.extras = {CommentSegment("A comment")}}};
    for (const JpegOptions& coding : codings) {
        CAPTURE(&coding - codings);
        Sample sample({.thumbnailBits = 24, .tables = coding});
        // A quality of 0 is refused where the header has to supply the tables, as the test of bad
        // headers shows. A correct picture therefore proves that the tables came from the
        // segments.
        sample.Put(kHeaderQuality, 0, 2);
        CHECK(sample.Shown() == sample.Plain());
    }
    CHECK(Sample({.tables = JpegOptions{.extras = {JfifSegment()}}}).Outcome() == Result::UnsupportedStream);
}

TEST_CASE("Fields are woven or interpolated in every form that can describe them") {
    using enum PraxFields;
    for (const PraxForm form : kForms) {
        for (const PraxFields fields : {EvenOnly, EvenFirst, OddFirst, OneImage}) {
            // The heights lie around the edges of blocks and MCUs. 16 rows split into two fields
            // of 8, a single row of blocks, while 17 split into 9 and 8, so the first field needs
            // a second row of blocks.
            for (const int rows : {1, 2, 9, 12, 16, 17, 18, 35, 64}) {
                // The conditions from here on skip what a form cannot describe. Only Side32 can
                // put the odd field first or hold both fields in one image.
                if (form != PraxForm::Side32 && (fields == OddFirst || fields == OneImage)) continue;
                if (form == PraxForm::ShortHeader && rows % 2 == 1) continue;
                // Side16 can carry two fields only in frames of more than 16 rows.
                if (form == PraxForm::Side16 && fields == EvenFirst && rows <= 16) continue;
                // A single row has no odd rows, so there is nothing for a second field to hold.
                if (rows == 1 && (fields == EvenFirst || fields == OddFirst)) continue;
                CAPTURE(form);
                CAPTURE(fields);
                CAPTURE(rows);
                const Sample sample({.form = form, .fields = fields}, rows);
                CHECK(sample.Shown() == ExpectedFrame(sample, fields));
            }
        }
    }
    for (const PraxFields fields : {EvenOnly, EvenFirst}) {
        for (const int rows : {12, 35}) {
            const Sample withTables({.fields = fields, .tables = JpegOptions{}}, rows);
            CHECK(withTables.Shown() == ExpectedFrame(withTables, fields));
        }
    }
}

TEST_CASE("Bytes behind a lone field are not taken for a second one") {
    for (const PraxForm form : {PraxForm::ShortHeader, PraxForm::LongHeader, PraxForm::Side32}) {
        CAPTURE(form);
        Sample sample({.form = form, .fields = PraxFields::EvenOnly});
        // The 100 added bytes are zeros. A decoder that took leftover input as the sign of a
        // second field would weave them in instead of interpolating.
        sample.data.resize(sample.data.size() + 100);
        CHECK(sample.Shown() == ExpectedFrame(sample, PraxFields::EvenOnly));
    }
}

TEST_CASE("One field-order bit implies field mode") {
    for (const PraxFields fields : {PraxFields::EvenFirst, PraxFields::OddFirst}) {
        for (const int rows : {12, 35}) {
            Sample sample({.form = PraxForm::Side32, .fields = fields}, rows);
            // The exclusive or clears the bit that the writer set, and it has to be cleared in
            // both prefixes. The order bit in the field flags is then the one sign of fields. The
            // length in the first prefix is untouched, so SecondPrefix still finds the second.
            sample.data[kPrefixSampling] ^= kInterlaced;
            sample.data[sample.SecondPrefix() + kPrefixSampling] ^= kInterlaced;
            CHECK(sample.Shown() == ExpectedFrame(sample, fields));
        }
    }
}

TEST_CASE("An image lower than the frame starts at the frame's top") {
    for (const PraxForm form : kForms) {
        CAPTURE(form);
        Sample sample({.form = form}, 24);
        // This changes the frame that is asked for and not the coded image, which keeps its 24
        // rows.
        sample.height = 30;
        CHECK(TopRows(sample.Shown(), 24) == sample.Plain());
        for (const int rows : {48, 101}) {
            sample.height = rows;
            // Once the frame has at least twice the image's rows, the image is taken for a field:
            // its row 1 appears at row 2 of the frame.
            CHECK(TopRows(EvenField(sample.Shown()), 24) == sample.Plain());
        }
        // A frame one row lower than the image is refused rather than cropped.
        sample.height = 23;
        CHECK(sample.Outcome() == Result::InvalidSize);
    }
}

TEST_CASE("No claim about rows and fields reaches outside the frame") {
    const Sample original({.form = PraxForm::Side32, .fields = PraxFields::EvenFirst}, 40);
    for (const int claimedRows : {INT32_MIN, -1, 0, 1, 2, 3, 8, 17, 40, INT32_MAX}) {
        for (const int frameRows : {1, -1, 2, -3, 16, -17, 40, -41}) {
            for (int bits = 0; bits < 8; ++bits) {
                CAPTURE(claimedRows);
                CAPTURE(frameRows);
                CAPTURE(bits);
                // Each round starts from a fresh copy, so that damage does not add up.
                Sample sample = original;
                sample.sideHeader->frameRows = claimedRows;
                sample.height = frameRows;
                // Bits 1 and 2 go to the field flags and bit 0 to the interlaced bit, which covers
                // their eight combinations. With bits at 5, the flags are 4 and the interlaced bit
                // is set.
                sample.Put(kPrefixFieldFlags, bits & 6);
                sample.Put(kPrefixSampling, bits % 2 == 1 ? kInterlaced : 0);
                const Result result = sample.Outcome();
                // The result is known only when the claim is not positive or exceeds the frame,
                // whose negative heights count by their absolute value. For the other claims
                // either outcome is accepted, and the decoding itself is the test.
                if (claimedRows <= 0 || claimedRows > std::abs(frameRows)) CHECK(result == Result::InvalidSize);
            }
        }
    }
}

TEST_CASE("A prefix of version 32 overrides the side header") {
    Sample sample({.form = PraxForm::Side32, .sampling = k420});
    // The side header now contradicts the prefix in both quality and sampling, so the picture
    // comes out right only if the prefix wins.
    sample.sideHeader->quality = 99;
    sample.sideHeader->sampling = 0xE0;
    CHECK(sample.Shown() == sample.Plain());
}

TEST_CASE("Side versions other than 16 leave the first eight bytes untransformed") {
    Sample sample({.form = PraxForm::Side16});
    sample.sideHeader->version = 17;
    // The four length bytes are plain already, so bytes 4 to 7 are the rest of the first eight.
    // This relies on masking being its own inverse: a second pass gives back the plain bytes.
    std::ranges::copy(MaskPayload({&sample.data[4], &sample.data[8]}), &sample.data[4]);
    CHECK(sample.Shown() == sample.Plain());
}

TEST_CASE("A frame length is limited to the input, and must cover its own prefix") {
    for (const PraxForm form : {PraxForm::Side16, PraxForm::Side32}) {
        CAPTURE(form);
        // Writes the length into the last prefix: at 0 for a single image, otherwise at the
        // second. The first length must stay intact, because it locates the second prefix.
        const auto withLength = [&](PraxFields fields, uint32_t length) {
            Sample sample({.form = form, .fields = fields});
            sample.Put(fields == PraxFields::None ? 0 : sample.SecondPrefix(), length, 4);
            return sample;
        };
        for (const PraxFields fields : {PraxFields::None, PraxFields::EvenFirst}) {
            // These lengths go past the end of the data, and the last two would be negative as
            // signed 32-bit numbers.
            for (const uint32_t length : {100000U, 0x80000000U, UINT32_MAX}) {
                const Sample sample = withLength(fields, length);
                CHECK(sample.Shown() == ExpectedFrame(sample, fields));
            }
            CHECK(withLength(fields, 0).Outcome() == Result::UnsupportedStream);
            // One byte less than the prefix itself, which takes 4 bytes in Side16 and 8 in Side32.
            CHECK(withLength(fields, form == PraxForm::Side16 ? 3 : 7).Outcome() == Result::UnsupportedStream);
        }
    }
}

TEST_CASE("Bad headers get their result codes") {
    // The damage is applied to a valid sample of 24 by 24, so the change in the lambda is the one
    // cause of the result.
    const auto outcome = [](PraxForm form, auto damage) {
        Sample sample({.form = form});
        damage(sample);
        return sample.Outcome();
    };
    using enum PraxForm;
    using enum Result;
    CHECK(outcome(LongHeader, [](Sample& s) { s.Put(3, 'A'); }) == UnsupportedStream);
    CHECK(outcome(LongHeader, [](Sample& s) { s.Put(kHeaderDepth, 1); }) == UnsupportedStream);
    // 30 bytes end before the payload offset at 34, so the header itself is incomplete.
    CHECK(outcome(LongHeader, [](Sample& s) { s.data.resize(30); }) == BytesMissing);
    CHECK(outcome(ShortHeader, [](Sample& s) { s.data.resize(23); }) == BytesMissing);
    CHECK(outcome(ShortHeader, [](Sample& s) { --s.width; }) == InvalidSize);
    CHECK(outcome(Side32, [](Sample& s) { s.sideHeader.reset(); }) == UnsupportedStream);
    CHECK(outcome(Side32, [](Sample& s) { s.sideHeader->size = 19; }) == UnsupportedStream);
    CHECK(outcome(Side32, [](Sample& s) { s.sideHeader->version = 33; }) == UnsupportedStream);
    CHECK(outcome(Side32, [](Sample& s) { s.sideHeader->width = -24; }) == InvalidSize);
    for (const int sampling : {0x30, 0x40, 0x50, 0xF0}) {
        CHECK(outcome(ShortHeader, [=](Sample& s) { s.Put(kHeaderSampling, sampling); }) == UnsupportedStream);
        CHECK(outcome(Side32, [=](Sample& s) { s.Put(kPrefixSampling, sampling); }) == UnsupportedStream);
    }
    // The values just outside the valid range of 1 to 255. They are written as two bytes, since
    // one byte would turn 256 into 0.
    for (const int quality : {0, 256}) {
        CHECK(outcome(LongHeader, [=](Sample& s) { s.Put(kHeaderQuality, quality, 2); }) == InvalidQuantTable);
        CHECK(outcome(Side32, [=](Sample& s) { s.Put(kPrefixQuality, quality, 2); }) == InvalidQuantTable);
        CHECK(outcome(Side16, [=](Sample& s) { s.sideHeader->quality = quality; }) == InvalidQuantTable);
    }
}

// Decode reads from read-only memory, where a write faults. This is the same call on a copy that may be written.
Decoded DecodeWritable(const Bytes& stream, const DecodeOptions& options) {
    Bytes copy = stream;
    FrameBuffer frame(options.width, options.height, options.bitsPerPixel);
    // The pointer refers into options, which outlives the call; null stands for a frame without a
    // side header.
    const PRAXSideHeader* sideHeader = options.sideHeader ? &*options.sideHeader : nullptr;
    const Result result = DecompressFrame(options.processor.value(), copy, options.format, sideHeader,
                                          {frame.Data().data(), options.width, options.height, options.bitsPerPixel});
    // Writable input must come back unchanged too, so a write that does not fault is still
    // noticed.
    CHECK(copy == stream);
    return {result, std::move(frame)};
}

// The frames are compared even when decoding fails, so the pixels written before an error must
// agree as well.
void CheckSameAsWritable(const Bytes& stream, const DecodeOptions& options) {
    const Decoded readOnly = Decode(stream, options);
    const Decoded writable = DecodeWritable(stream, options);
    CHECK(readOnly.result == writable.result);
    CHECK(readOnly.frame == writable.frame);
}

TEST_CASE("Both forms decode from read-only memory, to the pixels of a copy that may be written") {
    using enum PraxFields;
    const std::optional<JpegOptions> codings[] = {std::nullopt, JpegOptions{.scans = ProgressiveScript(3)}};
    for (const PraxForm form : kForms) {
        for (const PraxFields fields : {None, EvenOnly, EvenFirst}) {
            for (const auto& tables : codings) {
                // Tables of its own are something only the long header can bring.
                if (tables && form != PraxForm::LongHeader) continue;
                CAPTURE(form);
                CAPTURE(fields);
                const Sample sample(MakePicture(40, 36, 3), {.form = form, .fields = fields, .tables = tables});
                const Decoded readOnly = Decode(sample.data, sample.Options());
                CHECK(readOnly.result == Result::Ok);
                CHECK(readOnly.frame.ToPicture() == ExpectedFrame(sample, fields));
                CHECK(readOnly.frame == DecodeWritable(sample.data, sample.Options()).frame);
            }
        }
    }
}

TEST_CASE("Wherever the frame ends and wherever its payload claims to begin, the input is only read") {
    for (const PraxForm form : kForms) {
        CAPTURE(form);
        // 18 rows is the lowest height that suits the four forms with two fields: the short header
        // needs an even number, and Side16 more than 16. The small picture keeps the loop below
        // short, as it decodes twice for each length.
        Sample sample(MakePicture(8, 18, 3), {.form = form, .fields = PraxFields::EvenFirst, .thumbnailBits = 24});
        for (; !sample.data.empty(); sample.data.pop_back()) CheckSameAsWritable(sample.data, sample.Options());
    }
    Sample sample({.fields = PraxFields::EvenFirst});
    // The offsets point at the header itself, beyond the end of the data, and at a value that
    // would overflow if a 32-bit position were added to it.
    for (const uint32_t offset : {0U, 20U, 47U, 100000U, UINT32_MAX}) {
        sample.Put(kHeaderPayloadOffset, offset, 4);
        CheckSameAsWritable(sample.data, sample.Options());
    }
}

TEST_CASE("A frame of more than a megabyte decodes from read-only memory") {
    // Random coefficients take more bytes than those of any picture, and no time to compute.
    DctImage image = BlankDctImage(1024, 640, kGray, ScaledQuantTables(1));
    Random random(1);
    for (Coefficients& block : image.components[0].blocks) {
        for (int16_t& coefficient : block) coefficient = static_cast<int16_t>(random.Between(-200, 200));
    }
    Segments segments = JpegSegments(image);
    // The scan data of the JPEG stream are masked to serve as the PRAX payload, so both streams
    // hold the same coefficients.
    const Bytes payload = MaskPayload(Find(segments, code::kSos)->data);
    // The image has 128 * 80 = 10240 blocks, or 655360 coefficients, so passing 1048576 bytes
    // takes more than 12.8 bits for each. The check keeps the test from silently shrinking below
    // the size it is about.
    REQUIRE(payload.size() > 1 << 20);
    // The tiny picture only provides a valid side header; the data and the dimensions are replaced
    // below. Quality 1 must match the tables given to BlankDctImage.
    Sample sample(MakePicture(1, 1, 1), {.form = PraxForm::Side16, .sampling = kGray, .quality = 1});
    // The length counts its own four bytes along with the payload.
    sample.data = Concatenate({LittleEndian(payload.size() + 4, 4), payload});
    sample.width = sample.sideHeader->width = image.width;
    sample.height = sample.sideHeader->frameRows = image.height;
    CHECK(DecodeFrame(sample.data, sample.Options()) == DecodeFrame(Join(segments), FrameFor(image)));
}

}  // namespace
}  // namespace vexa::test
