// What the marker parser puts up with, and what it refuses with which code.

#include <numeric>

#include "tests/codec/decode/decode_checks.h"

namespace vexa::test {
namespace {

using namespace code;

// Offsets in the payloads of SOF and SOS.
constexpr int kPrecision = 0;
// Only the low bytes are named because the test picture is 24 by 13, so both high bytes are 0.
// Clearing one low byte makes the whole dimension 0.
constexpr int kHeightLow = 2;
constexpr int kWidthLow = 4;
constexpr int kComponentCount = 5;
// Components begin at byte 6 of the SOF and take three bytes each: identifier, sampling factors,
// quantiser selector. The factors of the second are thus at 6 + 3 + 1 = 10.
constexpr int kFirstFactors = 7;
constexpr int kFirstQuantTable = 8;
constexpr int kSecondFactors = 10;
constexpr int kFirstScanId = 1;
constexpr int kFirstScanTables = 2;
// A table begins with one byte for its class and number and 16 counts, so its first symbol is byte
// 17.
constexpr int kFirstSymbol = 17;

// Built on first use and then shared. Neither side is a multiple of the 16 by 8 units of 4:2:2, so
// the stream also codes padding at the right and bottom that must not reach the picture.
const DctImage& Image() {
    static const DctImage kImage = Quantize(MakePicture(24, 13, 3), k422);
    return kImage;
}

// Takes the stream apart, lets `edit` change the list of segments in place, and joins it again.
// The edit runs before this returns, which is why callers may capture their arguments by
// reference.
template <typename Edit>
Bytes Edited(Edit edit, const JpegOptions& options = {}) {
    Segments segments = JpegSegments(Image(), options);
    edit(segments);
    return Join(segments);
}

// `skip` passes over that many earlier segments with the same marker. The offset goes through
// at(), so a position outside the payload throws instead of writing past its end.
Bytes WithByte(uint8_t marker, int offset, int value, int skip = 0) {
    return Edited([=](Segments& s) { Find(s, marker, skip)->payload.at(offset) = value; });
}

// Cuts the payload, or extends it with zeros if `size` is more than the writer made.
Bytes WithPayloadSize(uint8_t marker, size_t size, const JpegOptions& options = {}) {
    return Edited([=](Segments& s) { Find(s, marker)->payload.resize(size); }, options);
}

// Puts raw bytes between this segment and the next marker, outside the payload. They may be junk
// or, behind SOI, whole segments written by hand with lengths that are wrong.
Bytes WithBytesAfter(uint8_t marker, const Bytes& bytes) {
    return Edited([&](Segments& s) { Find(s, marker)->data = bytes; });
}

Bytes WithExtras(const Segments& extras) {
    return WriteJpeg(Image(), {.extras = extras});
}

Bytes WithPrefix(const Bytes& prefix) {
    return Concatenate({prefix, WriteJpeg(Image())});
}

// Only the marker code changes, while the payload and the scan stay those of a baseline frame. So
// SOF1 can still give the same picture, and the other codes must be refused for the code itself.
Bytes WithFrameCode(uint8_t marker) {
    return Edited([=](Segments& s) { Find(s, kSof0)->code = marker; });
}

Bytes Without(uint8_t marker, int skip = 0) {
    return Edited([=](Segments& s) { s.erase(Find(s, marker, skip)); });
}

// Joins the payloads in their order into one segment behind the first entry of the list, SOI. They
// have to be collected before Remove takes the sources away, and the order has to be kept because
// a later definition of a table replaces an earlier one.
void MergeSegments(Segments& segments, uint8_t marker) {
    Bytes payload;
    for (const Segment& segment : segments) {
        if (segment.code == marker) payload = Concatenate({payload, segment.payload});
    }
    Remove(segments, marker);
    segments.insert(segments.begin() + 1, {marker, payload});
}

struct Case {
    doctest::String name;
    Bytes stream;
    // A row that names no result expects success, and then its picture is compared as well.
    Result result = Result::Ok;
};

// Decodes each stream with the options for Image() and holds it against one reference. For a
// refused stream only the result code is checked, not what the frame may contain.
void CheckCases(std::initializer_list<Case> cases) {
    const Picture expected = PlainPicture(Image());
    for (const Case& each : cases) {
        CAPTURE(each.name);
        const Decoded decoded = Decode(each.stream, FrameFor(Image()));
        CHECK(decoded.result == each.result);
        if (each.result == Result::Ok) CHECK(decoded.frame.ToPicture() == expected);
    }
}

TEST_CASE("The start of the image is found behind junk, within a window") {
    const Segment comment = CommentSegment("first");
    // The rows bracket the search: 1000 bytes of junk are passed over, 5000 are too many. An FF D8
    // inside the junk must not end the search when the byte behind it is not FF, as with the 4
    // here. The last four prefixes lead to a refusal although the real start is only two to five
    // bytes further on.
    CheckCases({
        {"1000 bytes of junk", WithPrefix(Bytes(1000, 0x11))},
        {"one zero", WithPrefix({0x00})},
        {"FF D8 without a marker behind it", WithPrefix({1, 2, 3, 0xFF, kSoi, 4})},
        {"18 xx 9C", WithPrefix({0x18, 0x55, 0x9C, 1, 2})},
        {"a comment in place of SOI", Edited([&](Segments& s) { s.front() = comment; })},
        {"5000 bytes of junk", WithPrefix(Bytes(5000, 0x11)), Result::UnsupportedStream},
        {"18 xx 9D", WithPrefix({0x18, 0x55, 0x9D, 1, 2}), Result::UnsupportedStream},
        {"compound document", WithPrefix({0xD0, 0xCF, 0x11, 0xE0}), Result::UnsupportedStream},
        {"little-endian TIFF", WithPrefix(Text("II")), Result::UnsupportedStream},
        {"big-endian TIFF", WithPrefix(Text("MM")), Result::UnsupportedStream},
    });
}

TEST_CASE("The habits of motion-JPEG writers do not change the picture") {
    const Bytes junk = {1, 2, 3, 4, 5, 6, 7};
    // The high byte of the height is 0 already, so clearing the low one leaves the SOF without a
    // height. The DNL supplies the 13 in two bytes, in front of the scan instead of behind it.
    const auto heightFromEarlyDnl = [](Segments& s) {
        Find(s, kSof0)->payload[kHeightLow] = 0;
        s.insert(Find(s, kSos), {kDnl, BigEndian(Image().height, 2)});
    };
    // The longest payload is 65533 bytes because the 16-bit length counts its own two. The comment
    // of length 10 claims 8 bytes but has 2, so the claim covers six bytes of the next segment.
    // The DHT claims 23: its name, 16 counts with six codes of three bits, and six symbols, of
    // which two are there and four fall on the segment behind. Skipping the claimed length blindly
    // would lose the start of that segment.
    CheckCases({
        {"JFIF and comments", WithExtras({JfifSegment(), CommentSegment(""), CommentSegment("WANG\1\1")})},
        {"an APPn holding a thumbnail", WithExtras({{kApp1, WriteJpeg(BlankDctImage(8, 8, kGray))}})},
        {"the longest APPn", WithExtras({{kApp1, Bytes(65533, 0xFF)}})},
        {"APPn too short for their names", WithExtras({{kApp0, Text("AVI")}, {kApp1, {}}, {kApp14, Text("Adobe")}})},
        {"APPn length too short", WithExtras({{kApp0, Text("JFIF"), junk}})},
        {"5000 bytes behind an APPn", WithExtras({{kApp0, {}, Bytes(5000, 0x11)}, {kApp0, {}, Bytes(5000, 0x11)}})},
        {"APPn length too long", WithBytesAfter(kSoi, {0xFF, kApp0, 0, 5, 1, 0xFF, kCom, 0, 4, 2, 3})},
        {"comment length too short", WithExtras({{kCom, Text("abc"), junk}})},
        {"comment length too long", WithBytesAfter(kSoi, {0xFF, kCom, 0, 10, 'a', 'b'})},
        {"length below 2", WithBytesAfter(kSoi, {0xFF, kCom, 0, 1, 9, 9})},
        {"markers without a length", WithBytesAfter(kSoi, {0xFF, 0xF0, 9, 0xFF, kRst0, 9, 0xFF, kSoi})},
        {"a zero before a marker", WithBytesAfter(kDqt, {0})},
        {"junk behind DHT", WithBytesAfter(kDht, junk)},
        {"junk behind SOF", WithBytesAfter(kSof0, junk)},
        {"junk behind EOI", WithBytesAfter(kEoi, junk)},
        {"one DHT for all tables", Edited([](Segments& s) { MergeSegments(s, kDht); })},
        {"one DQT for all tables", Edited([](Segments& s) { MergeSegments(s, kDqt); })},
        {"a DHT that runs into the next marker",
         WithBytesAfter(kSoi, Concatenate({{0xFF, kDht, 0, 25, 3, 0, 0, 6}, Bytes(13), {0, 1}}))},
        {"an interval of 0", WithExtras({{kDri, {0, 0}}})},
        {"a DNL in the header", Edited(heightFromEarlyDnl)},
        {"precision 16 for 8", WithByte(kSof0, kPrecision, 16)},
        {"SOF1", WithFrameCode(kSof1)},
    });
}

TEST_CASE("Only motion JPEG may leave out its Huffman tables") {
    // The writer codes the scan as usual and leaves out only the tables. An AVI1 segment is enough
    // to make the decoder fall back on default ones; without it the missing DC table is reported.
    CheckCases({
        {"plain", WriteJpeg(Image(), {.omitDht = true}), Result::InvalidDCTable},
        {"AVI1", WriteJpeg(Image(), {.omitDht = true, .extras = {Avi1Segment(0)}})},
    });
    // Noise at the finest quantisation reaches the long codes of all four tables.
    const DctImage noise = Quantize(MakePicture(64, 64, 3, Pattern::Noise), k444, ScaledQuantTables(3));
    DecodeOptions options = FrameFor(noise);
    // This stream gets no AVI1 segment, so here it is the format named by the caller that permits
    // the default tables.
    options.format = kFormatMotionJpeg;
    CHECK(DecodePicture(WriteJpeg(noise, {.omitDht = true}), options) == PlainPicture(noise));
}

TEST_CASE("Frames that cannot be decoded get their result codes") {
    // In 4:2:2 the first component has the factors 2 by 1. With 1 by 2 for the second, the largest
    // horizontal and the largest vertical factor belong to different components, and none has
    // both.
    const auto twoLargest = [](Segments& s) { Find(s, kSof0)->payload[kSecondFactors] = 0x12; };
    // The high half of a factor byte is horizontal, the low half vertical: 0x20 is 2 by 0, and
    // 0x51 is 5 by 1, where 4 is the most allowed. A width of 0 is refused at once, but a height
    // of 0 might still be supplied by a DNL, so that row fails only when the input ends. Three
    // components take 6 + 3 * 3 = 15 bytes of SOF and 1 + 3 * 2 + 3 = 10 of SOS, which the long
    // ones exceed.
    CheckCases({
        {"hierarchical", WithFrameCode(0xC5), Result::UnsupportedStream},
        {"arithmetic", WithFrameCode(0xC9), Result::UnsupportedStream},
        {"JPEG-LS", WithFrameCode(0xF7), Result::JpegLsStream},
        {"reserved marker", WithExtras({{0x02}}), Result::UnsupportedStream},
        {"junk behind DQT", WithBytesAfter(kDqt, {1, 2, 3}), Result::UnsupportedStream},
        {"precision 17", WithByte(kSof0, kPrecision, 17), Result::UnsupportedStream},
        {"two components", WithByte(kSof0, kComponentCount, 2), Result::UnsupportedStream},
        {"long SOF", WithPayloadSize(kSof0, 19), Result::UnsupportedStream},
        {"long SOS", WithPayloadSize(kSos, 13), Result::UnsupportedStream},
        {"unknown component", WithByte(kSos, kFirstScanId, 9), Result::UnsupportedStream},
        {"no width", WithByte(kSof0, kWidthLow, 0), Result::InvalidSize},
        {"no height and no DNL", WithByte(kSof0, kHeightLow, 0), Result::InputEndedInSegment},
        {"factor 0", WithByte(kSof0, kFirstFactors, 0x20), Result::InvalidSampling},
        {"factor 5", WithByte(kSof0, kFirstFactors, 0x51), Result::InvalidSampling},
        {"no largest component", Edited(twoLargest), Result::InvalidSampling},
    });
}

TEST_CASE("Bad and missing tables get their result codes") {
    // Inserts a table in front of the first scan, where it replaces an earlier one of the same
    // name. `counts` may stop early but must not exceed 16 entries: the zeros behind it first
    // complete the 16 and then serve as symbols. Five counts and 18 symbols need 11 + 18 = 29
    // zeros.
    const auto withTable = [](int name, const Bytes& counts, size_t symbols) {
        const Segment table = {kDht, Concatenate({BigEndian(name, 1), counts, Bytes(16 - counts.size() + symbols)})};
        return Edited([&](Segments& s) { s.insert(Find(s, kSos), table); });
    };
    // Only the symbols change. The counts stay valid, so the table can still be built and the
    // fault shows when the scan is decoded, as InvalidCode and not as InvalidDCTable.
    const auto categories16 = [](Segments& s) {
        Bytes& table = Find(s, kDht)->payload;
        std::fill(table.begin() + kFirstSymbol, table.end(), 16);
    };
    // The long payloads are just past what tables can fill: four 16-bit quantisers take 4 * (1 +
    // 128) = 516 bytes, eight Huffman tables for 8 bits 4 * (17 + 12) + 4 * (17 + 162) = 832. Two
    // codes of one bit use up the code space, so neither a third nor a 16-bit code fits behind
    // them; both rows give InvalidACTable, even the one with a DC table. The 18 DC codes would fit
    // into five bits and are refused for their number.
    CheckCases({
        {"no DQT", Edited([](Segments& s) { Remove(s, kDqt); }), Result::UnsupportedStream},
        {"undefined quantisers", Without(kDqt, 1), Result::InvalidQuantTable},
        {"DQT for table 4", WithByte(kDqt, 0, 4), Result::InvalidQuantTable},
        {"long DQT", WithPayloadSize(kDqt, 517), Result::InvalidQuantTable},
        {"quantiser selector 4", WithByte(kSof0, kFirstQuantTable, 4), Result::InvalidQuantTable},
        {"quantiser selector 255", WithByte(kSof0, kFirstQuantTable, 255), Result::InvalidQuantTable},
        {"DC selector 4", WithByte(kSos, kFirstScanTables, 0x40), Result::InvalidDCTable},
        {"AC selector 15", WithByte(kSos, kFirstScanTables, 0x0F), Result::InvalidACTable},
        {"DHT for table 4", WithByte(kDht, 0, 4), Result::UnsupportedStream},
        {"long DHT", WithPayloadSize(kDht, 834), Result::UnsupportedStream},
        {"18 DC codes", withTable(0, {0, 0, 0, 0, 18}, 18), Result::InvalidDCTable},
        {"257 AC codes", withTable(kAcTableClass, {0, 0, 0, 0, 0, 0, 0, 0, 255, 2}, 257), Result::InvalidACTable},
        {"three DC codes of one bit", withTable(0, {3}, 3), Result::InvalidACTable},
        {"too many long AC codes", withTable(kAcTableClass, Concatenate({{2}, Bytes(14), {1}}), 3),
         Result::InvalidACTable},
        {"DC category 16", Edited(categories16), Result::InvalidCode},
    });
}

// Every symbol that a table of this class may code (T.81 F.1.2 and G.1.2): the DC categories, or a run of zeros before
// each size, ZRL, and EOB or in a progressive frame the end-of-band runs.
Bytes AllSymbols(bool isAC, int precision, bool progressive) {
    Bytes symbols;
    if (!isAC) {
        // Categories 0 to 11 for 8 bits, 0 to 15 for 12.
        for (int category = 0; category < precision + 4; ++category) symbols.push_back(category);
        return symbols;
    }
    // These symbols have 0 in their low half. A sequential frame has just 0x00, a progressive one
    // 0x00 to 0xE0. A run of 15 is left out because 0xF0 is ZRL, which is added below.
    for (int run = 0; run < (progressive ? 15 : 1); ++run) symbols.push_back(run << 4);
    for (int run = 0; run < 16; ++run) {
        // The largest size is 10 for 8 bits and 14 for 12, which fits into the low half. An AC
        // table thus has 1 + 160 + 1 = 162 symbols for 8 bits, 226 for 12, and 176 for 8 bits in a
        // progressive frame.
        for (int size = 1; size <= precision + 2; ++size) symbols.push_back(run << 4 | size);
    }
    symbols.push_back(0xF0);
    return symbols;
}

// A DHT payload in which each table of `payload` codes every symbol that it may, and all eight tables are defined. The
// symbols that a table lacks get codes of 16 bits, behind all others, so that the codes of the rest stay as they were.
Bytes LongestTables(const Bytes& payload, int precision, bool progressive) {
    Bytes longest;
    // The tables still to be written. Each call of append strikes one off, so what is left after
    // the payload has been read are the tables that it lacks.
    std::vector<int> names = {0, 1, 2, 3, kAcTableClass, kAcTableClass | 1, kAcTableClass | 2, kAcTableClass | 3};
    // Counts and values are copies because both grow here. Even a progressive 12-bit table has
    // only 240 symbols, so the last count stays within its byte.
    const auto append = [&](uint8_t name, Bytes counts, Bytes values) {
        for (const uint8_t symbol : AllSymbols(name >= kAcTableClass, precision, progressive)) {
            if (std::ranges::find(values, symbol) != values.end()) continue;
            values.push_back(symbol);
            ++counts.back();
        }
        longest = Concatenate({longest, {name}, counts, values});
        std::erase(names, name);
    };
    // Walks the tables in the payload: a name, 16 counts, then as many values as the counts add up
    // to. The payload must end exactly where a table ends, since that is the only place where the
    // loop stops.
    for (auto table = payload.begin(); table != payload.end();) {
        const uint8_t name = *table;
        const Bytes counts(table + 1, table + 17);
        const auto values = table + 17;
        // Moves on to the next table before append is called, so that `values` and `table` now
        // enclose the values of this one.
        table = values + std::accumulate(counts.begin(), counts.end(), 0);
        append(name, counts, Bytes(values, table));
    }
    // Loops over a copy because append erases from `names` meanwhile. For an empty payload all
    // eight tables are made here.
    for (const int name : std::vector(names)) append(static_cast<uint8_t>(name), Bytes(16), {});
    return longest;
}

TEST_CASE("A 12-bit frame may define all eight tables in one DHT, wherever one may stand") {
    const DctImage deep = Quantize(MakePicture(64, 32, 3, Pattern::Photo, 12), k444);
    // One scan for each component, so that there is a place between scans for the third placement.
    const Segments separate = JpegSegments(deep, {.scans = ScanPerComponent(3)});
    Segments merged = separate;
    MergeSegments(merged, kDht);
    const Segment longest = {kDht, LongestTables(Find(merged, kDht)->payload, 12, false)};
    // Four DC tables of 17 + 16 bytes and four AC tables of 17 + 226. The check makes sure that
    // the helper filled every table before the decoder is tried with the result.
    REQUIRE(longest.payload.size() == 1104);
    const Decoded expected = Decode(Join(separate), FrameFor(deep));
    REQUIRE(expected.result == Result::Ok);

    Segments inFront = merged;
    *Find(inFront, kDht) = longest;
    Segments behind = separate;
    // With the separate tables gone, the scans depend on the long DHT alone.
    Remove(behind, kDht);
    behind.insert(Find(behind, kSos), longest);
    Segments between = separate;
    // The first scan uses the separate tables and the later ones the long DHT. Their data still
    // decodes because the symbols in use have kept their codes.
    between.insert(Find(between, kSos, 1), longest);
    const std::pair<doctest::String, Segments> placements[] = {
        {"in front of the SOF", inFront}, {"behind the SOF", behind}, {"between scans", between}};
    for (const auto& placement : placements) {
        CAPTURE(placement.first);
        const Decoded decoded = Decode(Join(placement.second), FrameFor(deep));
        CHECK(decoded.result == Result::Ok);
        CHECK(decoded.frame == expected.frame);
    }
    // That is more than an 8-bit frame can need, wherever it stands.
    for (const bool inFrontOfFrame : {true, false}) {
        CAPTURE(inFrontOfFrame);
        Segments stream = JpegSegments(Image());
        // Without this segment the stream decodes. With it, 1104 bytes stand against the 832 that
        // eight tables for 8 bits can fill.
        stream.insert(inFrontOfFrame ? Find(stream, kSof0) : Find(stream, kSos), longest);
        CHECK(ResultOf(Join(stream), FrameFor(Image())) == Result::UnsupportedStream);
    }
}

TEST_CASE("A progressive frame may define all eight tables in one DHT, with every end-of-band run") {
    Segments stream = JpegSegments(Image(), {.scans = ProgressiveScript(3)});
    const Decoded expected = Decode(Join(stream), FrameFor(Image()));
    REQUIRE(expected.result == Result::Ok);
    // Each scan brings tables of its own, which replace these.
    const Segment longest = {kDht, LongestTables({}, 8, true)};
    // Four tables of 17 + 12 bytes and four of 17 + 176. This also exceeds the 832 bytes of a
    // sequential 8-bit frame, so the limit has to depend on the kind of frame.
    REQUIRE(longest.payload.size() == 888);
    stream.insert(Find(stream, kDht), longest);
    const Decoded decoded = Decode(Join(stream), FrameFor(Image()));
    CHECK(decoded.result == Result::Ok);
    CHECK(decoded.frame == expected.frame);
}

TEST_CASE("A segment too short for its contents is refused") {
    // What each payload must at least hold: 6 + 3 * 3 bytes in SOF, 1 + 3 * 2 in SOS up to the end
    // of its component list, 1 + 64 in an 8-bit DQT, 17 + 12 in the first DHT, and the two bytes
    // of the interval.
    const std::pair<uint8_t, size_t> needs[] = {{kSof0, 15}, {kSos, 7}, {kDqt, 65}, {kDht, 29}, {kDri, 2}};
    for (const auto& [marker, needed] : needs) {
        for (size_t size = 1; size < needed; ++size) {
            const int markerCode = marker;
            CAPTURE(markerCode);
            CAPTURE(size);
            // The restart interval is there to give the stream a DRI that can be shortened. Any
            // error is accepted.
            CHECK(ResultOf(WithPayloadSize(marker, size, {.restartInterval = 2}), FrameFor(Image())) != Result::Ok);
        }
    }
    // A DNL carries a height of two bytes, and this one has a single byte.
    CHECK(ResultOf(WithExtras({{kDnl, {1}}}), FrameFor(Image())) != Result::Ok);
}

TEST_CASE("A header that ends early is an error and writes nothing") {
    // The interval and the extras add a DRI, a comment and an APPn, so that some of the cuts fall
    // inside these too.
    const Segments segments =
        JpegSegments(Image(), {.restartInterval = 2, .extras = {CommentSegment("a"), JfifSegment()}});
    const Bytes stream = Join(segments);
    // Goes from the empty stream to the one that stops a byte short of the scan data.
    for (size_t size = 0; size < ScanDataOffset(segments); ++size) {
        CAPTURE(size);
        const Decoded decoded = Decode(std::span(stream).first(size), FrameFor(Image()));
        // A search for the next marker that meets the end has a code of its own.
        CHECK((decoded.result == Result::InputEndedInSegment || decoded.result == Result::BytesMissing));
        CHECK(decoded.frame.WrittenRows() == 0);
    }
    CHECK(ResultOf(Bytes{0xFF, kSoi}, FrameFor(Image())) == Result::InputEndedInSegment);
    CHECK(ResultOf(Bytes{0xFF, kSoi, 0xFF, kEoi}, FrameFor(Image())) != Result::Ok);
    CHECK(ResultOf(Without(kSos), FrameFor(Image())) != Result::Ok);
    CHECK(ResultOf(Without(kSof0), FrameFor(Image())) != Result::Ok);
}

TEST_CASE("Fill bytes may follow a comment or an APPn between scans and before EOI, in every mode") {
    const Picture picture = MakePicture(24, 13, 3);
    const DctImage image = Quantize(picture, k422);
    const DctImage deep = Quantize(MakePicture(24, 13, 3, Pattern::Photo, 12), k422);
    // All modes code 24 by 13 pixels, so the options for `image` also serve the 12-bit and the
    // lossless streams. Each mode is compared with its own unedited stream and not with a common
    // picture.
    const struct {
        const char* name;
        Segments segments;
    } modes[] = {
        {"sequential", JpegSegments(image)},
        {"a scan for each component", JpegSegments(image, {.scans = ScanPerComponent(3)})},
        {"a scan for each component, with restarts",
         JpegSegments(image, {.scans = ScanPerComponent(3), .restartInterval = 2})},
        {"12-bit, a scan for each component", JpegSegments(deep, {.scans = ScanPerComponent(3)})},
        {"progressive", JpegSegments(image, {.scans = ProgressiveScript(3)})},
        {"progressive, with restarts", JpegSegments(image, {.scans = ProgressiveScript(3), .restartInterval = 3})},
        {"lossless", LosslessSegments(picture)},
        {"lossless, a scan for each component", LosslessSegments(picture, {.stream = {.scans = ScanPerComponent(3)}})},
    };
    const Segment skipped[] = {CommentSegment("between"), {kApp1, Text("app")}, {kApp14, {}}};
    for (const auto& mode : modes) {
        const Segments& segments = mode.segments;
        const Bytes plain = Join(segments);
        const Decoded expected = Decode(plain, FrameFor(image));
        REQUIRE(expected.result == Result::Ok);
        for (const Segment& segment : skipped) {
            // One place is tried behind each scan, so a stream with a single scan is tested only
            // before EOI.
            const int scans = static_cast<int>(std::ranges::count(segments, kSos, &Segment::code));
            for (int scan = 1; scan <= scans; ++scan) {
                CAPTURE(mode.name);
                CAPTURE(segment.code);
                CAPTURE(scan);
                // Behind the data of this scan: before the next scan's segments, or before EOI.
                Segments edited = segments;
                // `scan` counts from 1, whereas Find takes the number of scans to skip. Restart
                // markers are segments of their own that still belong to the scan, so the loop
                // below passes them; otherwise the insertion would split the scan.
                auto next = std::next(Find(edited, kSos, scan - 1));
                while (next->code >= kRst0 && next->code < kSoi) ++next;
                // insert invalidates `next`, so the position is taken from its return value. One
                // step further is the segment that used to follow the scan, and the fill bytes are
                // set on that one, behind the inserted segment.
                next = std::next(edited.insert(next, segment));
                next->fillBytes = 3;
                const Decoded decoded = Decode(Join(edited), FrameFor(image));
                CHECK(decoded.result == Result::Ok);
                CHECK(decoded.frame == expected.frame);
            }
        }
    }
}

TEST_CASE("A frame header between scans must repeat the first") {
    // Puts an altered copy of the SOF in front of the second SOS, which exists only because each
    // component has a scan of its own.
    const auto withLaterSof = [](int offset, int value) {
        const auto edit = [=](Segments& s) {
            Segment frame = *Find(s, kSof0);
            frame.payload[offset] = value;
            // Keeps the length in step with the component count, 9 bytes for one and 18 for four,
            // so that a row fails because the frame differs and not because the segment is
            // malformed. A fourth component consists of ones.
            frame.payload.resize(6 + 3 * frame.payload[kComponentCount], 1);
            s.insert(Find(s, kSos, 1), frame);
        };
        return Edited(edit, {.scans = ScanPerComponent(3)});
    };
    // The first row writes the 8 that is there already, so its header is an exact repeat and must
    // change nothing.
    CheckCases({
        {"the same", withLaterSof(kPrecision, 8)},
        {"precision", withLaterSof(kPrecision, 12), Result::FrameChanged},
        {"width", withLaterSof(kWidthLow, 200), Result::FrameChanged},
        {"height", withLaterSof(kHeightLow, 5), Result::FrameChanged},
        {"fewer components", withLaterSof(kComponentCount, 1), Result::FrameChanged},
        {"more components", withLaterSof(kComponentCount, 4), Result::FrameChanged},
        {"factors", withLaterSof(kFirstFactors, 0x44), Result::FrameChanged},
    });
}

}  // namespace
}  // namespace vexa::test
