/*
 * Builds the inputs that fuzzing starts from: small streams and encoder inputs made in code, and
 * third-party files where a corpus is at hand. The helpers at the top write pictures into streams,
 * the Add functions pair these with settings, and a SeedList gathers the samples and gives out
 * processor choices in turn. As that turn is shared, a seed added in the middle can shift the
 * processors of those after it. Samples made here carry the result expected of them, Ok unless
 * stated; corpus files carry none.
 */
#include "codec/app_formats.h"
#include "codec/encode/input_frame.h"
#include "codec/flags.h"
#include "codec/markers.h"
#include "fuzz/samples.h"
#include "tests/common/corpus.h"
#include "tests/common/prax_writer.h"

namespace vexa::fuzz {
namespace {

using namespace test;
using namespace std::string_view_literals;

// Not whole MCUs either way, and high enough to be taken for two fields.
constexpr int kWidth = 37;
// In MCUs of 16 by 16 this is 3 by 2, with 5 columns and 6 rows used in the last ones.
constexpr int kHeight = 22;

const Sampling kFourComponents = {{2, 1}, {1, 1}, {1, 1}, {2, 1}};

Picture SmallPicture(size_t channels, int precision = 8) {
    return MakePicture(kWidth, kHeight, static_cast<int>(channels), Pattern::Photo, precision);
}

// Short tables and coarse steps keep a seed small, so that more mutations land where they matter.
Segments SmallSegments(const Picture& picture, const Sampling& sampling, JpegOptions options = {}) {
    // Without a DHT segment a decoder has only the standard tables to go by, so those streams must
    // keep the standard codes.
    if (options.codes == HuffmanCodes::Standard && !options.omitDht) options.codes = HuffmanCodes::Fitted;
    return JpegSegments(Quantize(picture, sampling, ScaledQuantTables(40)), options);
}

Bytes SmallJpeg(const Sampling& sampling, const JpegOptions& options = {}, int precision = 8) {
    return Join(SmallSegments(SmallPicture(sampling.size(), precision), sampling, options));
}

// AddLossless describes its frames as 9 by 6 as well; the two must change together.
Bytes SmallLossless(int channels, int precision, const LosslessOptions& options = {}) {
    return WriteLossless(MakePicture(9, 6, channels, Pattern::Photo, precision), options);
}

// Two complete streams back to back, with the even rows first and the extras in both. Of 22 rows
// each field gets 11.
Bytes TwoFields(const Segments& extras, bool omitDht) {
    const Picture picture = SmallPicture(3);
    const JpegOptions options{.omitDht = omitDht, .extras = extras};
    return Concatenate({Join(SmallSegments(EvenField(picture), k422, options)),
                        Join(SmallSegments(OddField(picture), k422, options))});
}

Bytes WithoutSegment(Segments segments, uint8_t markerCode) {
    Remove(segments, markerCode);
    return Join(segments);
}

class SeedList {
public:
    Samples Take() { return std::move(seeds_); }

    // A stream seeds both decoding targets.
    void AddStream(const std::string& name, const Bytes& stream, uint8_t depth = 24, const StreamChoice& choice = {}) {
        const ProcessorChoice processor = NextProcessor();
        // The 24-bit frames get a negative height, so both signs are seeded.
        const auto height = static_cast<int16_t>(depth == 24 ? -kHeight : kHeight);
        seeds_.emplace_back(name, FrameSettings{processor, choice, kWidth, height, depth}, stream);
        seeds_.emplace_back(name, ImageSettings{processor, choice}, stream);
    }

    void AddLossless(const std::string& name, const Bytes& stream, uint8_t depth) {
        seeds_.emplace_back(name, FrameSettings{.width = 9, .height = 6, .bitsPerPixel = depth}, stream);
        seeds_.emplace_back(name, ImageSettings{}, stream);
    }

    void AddPrax(const std::string& name, const PraxOptions& options) {
        const PraxFrame frame = WritePrax(SmallPicture(options.sampling.size()), options);
        // A default side header fills the field when the frame has none, and the flag before it
        // tells the two cases apart.
        AddStream("prax " + name, frame.data, 24,
                  {static_cast<int16_t>(frame.format), frame.sideHeader.has_value(),
                   frame.sideHeader.value_or(PRAXSideHeader{})});
    }

    template <typename Settings>
    void Add(const std::string& name, Settings settings, const Bytes& data, Result expected = Result::Ok) {
        // No workers counts as no choice made. A caller that sets a processor of its own must
        // therefore give workers a value other than 0.
        if (settings.processor.workers == 0) settings.processor = NextProcessor();
        seeds_.emplace_back(name, settings, data, expected);
    }

private:
    // Goes through all 27 combinations.
    ProcessorChoice NextProcessor() {
        const int turn = turn_++;
        // A base-3 digit of the turn, counted down from 2, so turn 0 gives 2, 2, 2. Turn 5 is 012
        // in base 3 and gives 0, 2, 1: the first value changes at each turn, the third at every
        // third, the second at every ninth.
        const auto digit = [turn](int weight) { return static_cast<uint8_t>(2 - turn / weight % 3); };
        return {digit(1), digit(9), digit(3)};
    }

    Samples seeds_;
    int turn_ = 0;
};

void AddSequential(SeedList& list) {
    list.AddStream("gray", SmallJpeg(kGray), 8);
    list.AddStream("gray as colour", SmallJpeg(kGray, {.codes = HuffmanCodes::Long}), 32);
    list.AddStream("gray 12", SmallJpeg(kGray, {}, 12), 12);
    list.AddStream("gray 12 as 16", SmallJpeg(kGray, {}, 12), 16);
    list.AddStream("colour 12", SmallJpeg(k422, {}, 12));
    list.AddStream("444", SmallJpeg(k444, {.extras = {JfifSegment(), CommentSegment("WANG")}}));
    list.AddStream("422", SmallJpeg(k422, {.restartInterval = 2, .fillBytes = 3}), 32);
    // A DNL segment gives the number of lines after the first scan, so it is still unknown when
    // the frame header is read.
    list.AddStream("420", SmallJpeg(k420, {.heightInDnl = true}));
    list.AddStream("411", SmallJpeg({{4, 1}, {1, 1}, {1, 1}}));
    list.AddStream("odd sampling", SmallJpeg({{3, 2}, {1, 2}, {3, 1}}));
    // Adobe's transform 0 says that three components are RGB, not YCbCr.
    list.AddStream("rgb", SmallJpeg(k444, {.extras = {AdobeSegment(0)}}));
    list.AddStream("four components", SmallJpeg(kFourComponents));
    // A scan header long enough for the count that it claims, which no frame can have.
    Segments fiveInScan = SmallSegments(SmallPicture(4), kFourComponents);
    // The first byte of an SOS payload is its component count, for which JPEG allows 1 to 4.
    Find(fiveInScan, code::kSos)->payload[0] = 5;
    list.Add("five components in a scan", FrameSettings{.width = kWidth, .height = kHeight}, Join(fiveInScan),
             Result::UnsupportedStream);
    list.AddStream("cmyk", SmallJpeg(kFourComponents, {.extras = {AdobeSegment(0)}}));
    list.AddStream("ycck", SmallJpeg(kFourComponents, {.extras = {AdobeSegment(2)}}), 32);
    list.AddStream("no dht", SmallJpeg(k422, {.omitDht = true}), 24, {kFormatMotionJpeg});
    list.AddStream("wrapped", Concatenate({{0x18, 0, 0x9C}, SmallJpeg(kGray)}));
    // The sv suffix keeps the zero bytes, at which a plain C string would end. The JFXX thumbnail
    // is 1 by 1, a single pixel of three bytes.
    const Segments thumbnails{
        JfifSegment(), {code::kApp0, Text("JFXX\0\x13\1\1rgb"sv)}, {code::kApp0, Text("VJIF\0\0\0\0\0\0\0\0\2"sv)}};
    list.AddStream("thumbnails", SmallJpeg(kGray, {.extras = thumbnails}));
    list.AddStream("short VJIF", SmallJpeg(kGray, {.extras = {{code::kApp0, Text("VJIF\0\2"sv)}}}));
    list.AddStream("signed", SmallJpeg(kGray, {.extras = {CommentSegment(kMakerSignatureText)}}));
    Segments cut = SmallSegments(SmallPicture(1), kGray, {.restartInterval = 2});
    // Gray at 37 by 22 has 5 by 3 MCUs. With a restart every 2, the first 6 of the 15 remain, and
    // no end marker; the expected result is still Ok.
    cut.erase(Find(cut, code::kRst0 + 2), cut.end());
    list.AddStream("cut off at a restart", Join(cut));
    // More MCUs in a row than a batch holds, and more bytes than the bit reader's buffer.
    const Bytes wide = WriteJpeg(Quantize(MakePicture(800, 16, 3, Pattern::Noise), k422));
    list.Add("wide", FrameSettings{.width = 800, .height = 16}, wide);
    list.Add("wide", ImageSettings{}, wide);
}

void AddSeveralScans(SeedList& list) {
    // A fixed seed, so that the random script is the same on each run.
    Random random(1);
    list.AddStream("scan for each component", SmallJpeg(k420, {.scans = ScanPerComponent(3)}));
    list.AddStream("progressive", SmallJpeg(k420, {.scans = ProgressiveScript(3)}));
    list.AddStream("progressive restarts", SmallJpeg(k422, {.scans = ProgressiveScript(3), .restartInterval = 3}));
    list.AddStream("progressive 12", SmallJpeg(kGray, {.scans = RandomProgressiveScript(1, random)}, 12), 16);
    // Each is a DC scan with one byte of data, and there are more of them than any image can use.
    Segments endless = SmallSegments(BlankPicture(8, 8, 1), kGray, {.scans = {{{0}, 0, 0}}});
    // A copy, since inserting into the vector may move the original.
    const Segment scan = *Find(endless, code::kSos);
    // The original stays, so 3601 identical scans precede the end marker.
    endless.insert(Find(endless, code::kEoi), 3600, scan);
    list.Add("endless scans", FrameSettings{.width = 8, .height = 8}, Join(endless), Result::InvalidScan);
    list.AddLossless("lossless 8", SmallLossless(1, 8), 8);
    list.AddLossless("lossless 12", SmallLossless(1, 12, {.predictor = 4, .pointTransform = 2}), 12);
    // Lossless restarts have to fall at the start of a row: 18 samples are two rows of 9.
    list.AddLossless("lossless 16", SmallLossless(1, 16, {.predictor = 7, .stream = {.restartInterval = 18}}), 16);
    list.AddLossless("lossless largest difference", WriteLossless(BlankPicture(9, 6, 1, 16)), 16);
    // A code too long for the lookup's shortcut.
    list.AddLossless("lossless largest difference, long code",
                     WriteLossless(BlankPicture(9, 6, 1, 16), {.stream = {.codes = HuffmanCodes::Long}}), 16);
    list.AddLossless("lossless rgb", SmallLossless(3, 8, {.predictor = 5}), 24);
    list.Add("lossless rgb 12", FrameSettings{.width = 9, .height = 6}, SmallLossless(3, 12), Result::DepthMismatch);
    list.AddLossless("lossless scans", SmallLossless(3, 8, {.stream = {.scans = ScanPerComponent(3)}}), 24);
}

void AddFields(SeedList& list) {
    const auto firstHalf = [](const Segment& extra) {
        return Join(SmallSegments(EvenField(SmallPicture(3)), k422, {.extras = {extra}}));
    };
    const auto frame = FrameSettings{.width = kWidth, .height = kHeight};
    list.Add("even field first", frame, TwoFields({Avi1Segment(1)}, true));
    list.Add("odd field first", frame, TwoFields({Avi1Segment(2)}, false));
    list.Add("fields unannounced", frame, TwoFields({CommentSegment("AVID\1")}, false));
    // The segment holds the length of the very stream that it sits in, so a first pass with 0
    // measures it. This relies on the segment being equally long for both values.
    const auto size = static_cast<uint32_t>(firstHalf(MjpgSegment(0)).size());
    list.Add("quicktime fields", frame, TwoFields({MjpgSegment(size)}, false));
    list.Add("low frame", FrameSettings{.width = 8, .height = 6},
             WritePrax(MakePicture(8, 6, 3), {.fields = PraxFields::EvenOnly}).data);
    // The same length is given, but no second stream follows.
    list.Add("one field", frame, firstHalf(MjpgSegment(size)));
}

void AddPrax(SeedList& list) {
    using enum PraxForm;
    using enum PraxFields;
    const JpegOptions progressive{.scans = ProgressiveScript(3)};
    list.AddPrax("short", {.form = ShortHeader, .sampling = k420, .quality = 60, .thumbnailBits = 24});
    list.AddPrax("short fields", {.form = ShortHeader, .quality = 60, .fields = EvenFirst});
    list.AddPrax("long", {.sampling = kGray, .quality = 60, .thumbnailBits = 8, .palette = true});
    list.AddPrax("long one field", {.sampling = k444, .quality = 60, .fields = EvenOnly});
    list.AddPrax("long fields", {.quality = 60, .fields = EvenFirst, .tables = JpegOptions{.restartInterval = 2}});
    list.AddPrax("long progressive", {.quality = 60, .tables = progressive});
    // Handed over under the payload format instead of the one that WritePrax reports, and without
    // a side header.
    list.AddStream("prax as payload", WritePrax(SmallPicture(3), {.quality = 60}).data, 24, {kFormatPRAXPayload});
    list.AddPrax("side 16", {.form = Side16, .quality = 60, .fields = EvenOnly});
    list.AddPrax("side 32", {.form = Side32, .quality = 60});
    list.AddPrax("side 32 fields", {.form = Side32, .quality = 60, .fields = OddFirst});
    list.AddPrax("side 32 one image", {.form = Side32, .quality = 60, .fields = OneImage});
}

void AddImageOptions(SeedList& list) {
    const Bytes colour = SmallJpeg(k420);
    const Bytes progressive = SmallJpeg(k422, {.scans = ProgressiveScript(3)});
    for (const OutputFormat format : {OutputFormat::OneByte, OutputFormat::TwoBytes, OutputFormat::Nibble}) {
        // The window is 33 by 16 pixels, and none of its edges lies on a block boundary of 8.
        const ImageSettings settings{.cropWindow = {2, 3, 35, 19}, .outputFormat = static_cast<uint8_t>(format)};
        list.Add("cropped colour " + std::to_string(settings.outputFormat), settings, colour);
        list.Add("cropped gray " + std::to_string(settings.outputFormat), settings, SmallJpeg(kGray));
    }
    // At 3 bytes a pixel the whole image would take 2442 bytes, so this budget cannot hold it at
    // once.
    list.Add("small budget", ImageSettings{.bands = {.byteBudget = 1000}}, colour);
    list.Add("small regions", ImageSettings{.bands = {.regionWidth = 4, .regionHeight = 2}}, SmallLossless(1, 12));
    list.Add("alternative transform", ImageSettings{.streamFlags = Bits(StreamFlag::AltTransform)}, colour);
    list.Add("generic", ImageSettings{.streamFlags = Bits(StreamFlag::GenericColorPath)}, colour);
    list.Add("inks", ImageSettings{.cmykOutput = 1}, SmallJpeg(kFourComponents, {.extras = {AdobeSegment(2)}}));
    // At most 7 bytes a read, so headers are split between chunks.
    list.Add("every scan shown", ImageSettings{.displayMode = kDisplayEveryScan, .chunkSize = 7}, progressive);
    list.Add("prax in chunks", ImageSettings{.chunkSize = 50, .hasMarkerCallback = 1},
             WritePrax(SmallPicture(3),
                       {.quality = 60, .thumbnailBits = 24, .tables = JpegOptions{.extras = {CommentSegment("note")}}})
                 .data);
}

void AddContainerOptions(SeedList& list) {
    const uint32_t nitf = Bits(StreamFlag::Nitf);
    list.Add("component order", ImageSettings{.streamFlags = nitf, .hasComponentOrder = 1, .componentOrder = {2, 0, 1}},
             SmallJpeg(k444));
    // With neither DQT nor DHT in the stream, the quantisation table has to come from the index
    // and the Huffman codes from the standard tables.
    list.Add("predefined table", ImageSettings{.streamFlags = nitf, .container = {.predefinedQuantIndex = 3}},
             WithoutSegment(SmallSegments(SmallPicture(1), kGray, {.omitDht = true}), code::kDqt));
    list.Add(
        "predefined table for colour", ImageSettings{.streamFlags = nitf, .container = {.predefinedQuantIndex = 3}},
        WithoutSegment(SmallSegments(SmallPicture(3), k444, {.omitDht = true}), code::kDqt), Result::InvalidQuantTable);
    // The container claims a restart every 2 MCUs, but the stream is written without any.
    list.Add(
        "restarts left out",
        ImageSettings{.optionFlags = Bits(OptionFlag::RepositionOnMissingRestart), .container = {.restartInterval = 2}},
        SmallJpeg(k420));
    list.Add("stored inks",
             ImageSettings{.streamFlags = Bits(StreamFlag::Indexed, StreamFlag::IndexedSizeFromFrame), .cmykOutput = 1},
             SmallJpeg(Sampling(4)));
    Segments wang = SmallSegments(SmallPicture(1), kGray, {.extras = {CommentSegment("WANG\0\0"sv)}});
    // Joining what precedes the SOS segment gives its offset in the whole stream.
    const auto scanOffset = static_cast<int16_t>(Join({wang.begin(), Find(wang, code::kSos)}).size());
    // The callback is needed here, since OnMarker is what hands the segment to the decoder.
    list.Add("scan apart from the tables",
             ImageSettings{.container = {.segmentCount = 1, .segments = {{{scanOffset, 0}}}}, .hasMarkerCallback = 1},
             Join(wang));
    // At 37 by 22 in 4:2:2 there are 9 MCUs and so the markers RST0 to RST3. RST1 occurs once, and
    // without it the sequence jumps from 0 to 2.
    list.Add("lost restart",
             ImageSettings{.optionFlags = Bits(OptionFlag::AcceptResync, OptionFlag::TrackCompletedRegion)},
             WithoutSegment(SmallSegments(SmallPicture(3), k422, {.restartInterval = 2}), code::kRst0 + 1));
}

// Four tiles, each a stream of its own. The first also serves as the container's tables.
void AddTiles(SeedList& list, const std::string& name, const Bytes& tile, uint16_t width, uint16_t height) {
    // Offsets are kept in int16_t, so three times this size must not exceed 32767.
    const auto size = static_cast<int16_t>(tile.size());
    ImageSettings settings{.streamFlags = Bits(StreamFlag::Indexed),
                           .container = {.width = width, .height = height, .segmentCount = 4},
                           .hasMarkerCallback = 1};
    for (int index = 0; index < 4; ++index) {
        settings.container.segments[index] = {static_cast<int16_t>(index * size), size};
    }
    const Bytes stream = Concatenate({tile, tile, tile, tile});
    list.Add(name, settings, stream);
    // Any number but 0 stops Add from assigning a processor. ChosenProcessor makes 3 workers of
    // this 2.
    settings.processor.workers = 2;
    settings.optionFlags = Bits(OptionFlag::TrackCompletedRegion, OptionFlag::AcceptResync);
    // One column short of the image, so a region as wide as this cannot span it.
    settings.bands = {.regionWidth = width - 1, .regionHeight = height};
    list.Add(name + " one at a time", settings, stream);
    // Half of what the image takes at 3 bytes a pixel: 1215 of 2430 bytes for 30 by 27. The
    // assignment also puts the region size back to its defaults.
    settings.bands = {.byteBudget = width * height * 3 / 2};
    settings.container.tables = {0, size};
    // The bottom right 4 by 4 pixels, which lie within the last tile for the sizes that MakeSeeds
    // uses.
    settings.cropWindow = {width - 4, height - 4, width, height};
    list.Add(name + " cropped", settings, stream);
}

void AddEncodings(SeedList& list) {
    Random random(1);
    // The same 61 bytes serve for each encoding, far fewer than 37 by 21 pixels take.
    Bytes pixels(61);
    for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random.Next());
    const auto add = [&](const std::string& name, EncoderSettings settings, Result expected = Result::Ok) {
        // Overrides the size in the caller's settings. The height becomes 21, which two fields
        // cannot share evenly.
        settings.width = kWidth;
        settings.height = kHeight - 1;
        list.Add(name, settings, pixels, expected);
    };
    for (const int16_t format : {kFormatPRAX, kFormatPRAXSeparateFields, kFormatPRAXPayload, kFormatPRAX420,
                                 kFormatJpeg444, kFormatExif420, kFormatJpegGeneric422, kFormatJpegRGB}) {
        add("format " + std::to_string(format), {.format = format});
        add("fields " + std::to_string(format), {.format = format, .flags = kCompressMotion | kCompressTwoFields});
    }
    for (const uint8_t depth : {8, 12, 16, 24, 32}) {
        add("lossless " + std::to_string(depth), {.quality = kQualityLossless, .bitsPerPixel = depth});
    }
    add("half height", {.format = kFormatPRAX, .quality = -7, .topRowCount = 3});
    add("gray", {.flags = kCompressNoDHT, .compression = kCompressionVGRY, .bitsPerPixel = 8});
    add("gray 12", {.bitsPerPixel = 12});
    add("yuy2", {.compression = kCompressionYUY2, .bitsPerPixel = 16});
    add("uyvy", {.format = kFormatJpeg420, .compression = kCompressionUYVY, .bitsPerPixel = 16});
    add("four channels", {.format = kFormatJpegFourChannel420, .bitsPerPixel = 32});
    // The output does not fit into 900 bytes, and the encoder has to say so.
    add("no room", {.capacity = 900}, Result::BytesMissing);
}

// Colour of whatever precision is asked for at 24 bits, gray at 8, or at 16 when its samples have
// another precision, such as 12.
uint8_t NativeDepth(const CorpusFile& file) {
    return file.components != 1 ? 24 : file.precision == 8 ? 8 : 16;
}

}  // namespace

Samples MakeSeeds() {
    SeedList list;
    AddSequential(list);
    AddSeveralScans(list);
    AddFields(list);
    AddPrax(list);
    AddImageOptions(list);
    AddContainerOptions(list);
    // Each of the three sizes needs 2 by 2 tiles. Here the last column shows 14 of its 16 pixels
    // and the last row 11.
    AddTiles(list, "tiles", Join(SmallSegments(MakePicture(16, 16, 3), k422, {.restartInterval = 1})), 30, 27);
    AddTiles(list, "lossless tiles", SmallLossless(1, 8), 16, 11);
    AddTiles(list, "tiles of inks", Join(SmallSegments(MakePicture(8, 8, 4), Sampling(4))), 16, 15);
    AddEncodings(list);
    return list.Take();
}

Samples LoadCorpusSeeds(bool onlyDamaged) {
    Samples seeds;
    for (const CorpusFile& file : LoadCorpus("fuzzing with third-party files")) {
        if (onlyDamaged && file.process != "damaged") continue;
        // Two seeds a file make this the number of files taken so far, so the worker count goes
        // round: the fifth file has 8 / 2 = 4, which ChosenProcessor turns into 1 + 4 % 3 = 2
        // workers.
        const ProcessorChoice processor{.workers = static_cast<uint8_t>(seeds.size() / 2)};
        const StreamChoice stream{kFormatMotionJpeg};
        const FrameSettings frame{processor, stream, static_cast<uint16_t>(file.width),
                                  static_cast<int16_t>(file.height), NativeDepth(file)};
        // Without an expected result, since nothing here knows whether a file should decode.
        seeds.emplace_back(file.path, frame, file.Read(), std::nullopt);
        seeds.emplace_back(file.path, ImageSettings{processor, stream}, file.Read(), std::nullopt);
    }
    return seeds;
}

}  // namespace vexa::fuzz
