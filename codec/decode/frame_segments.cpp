/*
 * Turns the payloads of SOF, SOS, DNL and DRI segments into the context's description of the frame
 * and its scans. A frame header goes into a local FrameHeader first, so that its fields are
 * checked before the context changes. ParseSOF then sets precision, size, component names and
 * colour flags, and ParseLaterSOF compares later headers with them. ParseSOS finds components by
 * those names and stores their table selectors. The coding flags, such as Lossless and
 * Progressive, must be set before the parsers run, because precision and scan rules depend on
 * them.
 */
#include "codec/decode/frame_segments.h"

#include <algorithm>

#include "codec/app_formats.h"
#include "codec/decode/decoder_context.h"
#include "codec/result.h"

namespace vexa {
namespace {

// ResetComponentIds fills the names with this, which makes FindScanComponent go by number.
constexpr uint8_t kUnnamedComponent = 255;

// A scan for every bit of every coefficient (T.81 G.1.1.1.2). A stream with more only repeats itself, and a few bytes
// of each could keep the decoder busy with the whole image for minutes.
constexpr int kMaxScans = kMaxComponents * kBlockSize * 14;

// Entries beyond `componentCount` keep their initial values, so whole arrays can be compared.
struct FrameHeader {
    int codedPrecision = 0;
    int width = 0;
    int height = 0;
    int componentCount = 0;
    ComponentIds ids{};
    SamplingFactors factors;
    std::array<int, kMaxComponents> quantIds{};
};

Result ReadFrameHeaderFields(ByteView payload, FrameHeader& header) {
    constexpr size_t kHeightOffset = 1;
    constexpr size_t kWidthOffset = 3;
    constexpr size_t kCountOffset = 5;
    constexpr size_t kFixedSize = 6;
    constexpr size_t kComponentSize = 3;
    const int count = payload[kCountOffset];
    if (count != 1 && count != 3 && count != 4) return Result::UnsupportedStream;
    // Three components need 6 + 3 * 3 = 15 bytes. Surplus bytes are tolerated up to the size of a
    // header with kMaxComponents.
    if (payload.Size() < kFixedSize + kComponentSize * count ||
        payload.Size() > kFixedSize + kComponentSize * kMaxComponents) {
        return Result::UnsupportedStream;
    }
    header.codedPrecision = payload[0];
    header.height = payload.BigEndian16(kHeightOffset);
    header.width = payload.BigEndian16(kWidthOffset);
    header.componentCount = count;
    for (int component = 0; component < count; ++component) {
        const ByteView fields = payload.From(kFixedSize + kComponentSize * component);
        header.ids[component] = fields[0];
        // The factors of a lone component do not matter (T.81 A.2.2).
        header.factors.h[component] = count == 1 ? 1 : fields.HighNibble(1);
        header.factors.v[component] = count == 1 ? 1 : fields.LowNibble(1);
        header.quantIds[component] = fields[2];
        // Checked here because NameComponents stores the id as a selector without looking at it
        // again.
        if (header.quantIds[component] >= kTableIdCount) return Result::InvalidQuantTable;
    }
    return Result::Ok;
}

// Coded depths become 8, 12 or 16: 10 gives 12, and 14 gives 16. A lossless frame works at 16
// whenever 16-bit output is wanted, even if coded with 10. Any other frame that would come to 16
// works at 8.
int WorkingPrecision(int codedPrecision, StreamFlags flags) {
    const int precision = codedPrecision == 8 ? 8 : codedPrecision <= 12 ? 12 : 16;
    if (flags.Has(StreamFlag::Lossless)) return flags.Has(StreamFlag::Output16Bit) ? 16 : precision;
    return precision == 16 ? 8 : precision;
}

// In an indexed stream the frame header describes a tile, and the container the image.
void SetImageSize(DecoderContext& context, int width, int height) {
    if (context.flags.Has(StreamFlag::IndexedSizeFromFrame)) {
        context.frame.width = width;
        context.frame.height = context.frame.frameRows = height;
        // With several segments the header's size becomes the image's, but the limits of the tile
        // grid stay as they are.
        if (context.segments.Size() > 1) return;
    }
    context.bandRequest.widthLimit = width;
    context.bandRequest.heightLimit = height;
}

// An image that is shorter than the caller's frame is one field of it.
void SetFrameSize(FrameDescription& frame, StreamFlags flags, int width, int height) {
    frame.width = width;
    if (flags.Has(StreamFlag::LongPRAXHeader) && frame.fieldMode) return;
    // In a frame of 480 rows, an image of 240 keeps that height and one of 248 is cut to 240,
    // while `frameRows` stays 480. A frame of zero rows takes over the image's height.
    if ((flags.HasAny(kFieldOrderFlags) && frame.frameRows > 0) || height < frame.frameRows) {
        frame.height = std::min(height, frame.frameRows - frame.frameRows / 2);
    } else {
        frame.height = frame.frameRows = height;
    }
}

// Finished coverage is cleared with the names, so that what earlier scans completed does not count
// for components that are named anew. The DC and AC selectors are left to ParseSOS.
void NameComponents(DecoderContext& context, const FrameHeader& header) {
    context.componentIds = header.ids;
    context.coverage.finished = {};
    for (int component = 0; component < header.componentCount; ++component) {
        context.streamTables.selectors[component].quant = header.quantIds[component];
    }
}

void SetColorModel(const FrameHeader& header, int adobeTransform, StreamFlags& flags) {
    const bool adobeRgb =
        flags.Has(StreamFlag::Adobe) && header.componentCount == 3 && adobeTransform == kAdobeNoTransform;
    // The unused entries are zero on both sides, so the comparison holds for exactly three names.
    if (adobeRgb || (header.componentCount == 3 && header.ids == ComponentIds{'R', 'G', 'B'})) {
        flags.Set(StreamFlag::Untransformed);
    }
    if (header.componentCount < 4 && !adobeRgb) flags.Clear(StreamFlag::Adobe);
}

// Each direction may have the full frame's size, the grid's, or the remainder that a tile at the
// edge has. With a frame 1000 wide and tiles of 256, widths 1000, 256 and 1000 % 256 = 232 can
// fit. The second test also lets a tile be higher than the grid.
bool FitsTileGrid(const FrameHeader& header, const FrameDescription& frame, const BandRequest& grid) {
    if ((header.width == frame.width || header.width == grid.widthLimit) &&
        (header.height == frame.height || header.height == grid.heightLimit)) {
        return true;
    }
    return (header.width == grid.widthLimit || header.width == frame.width % grid.widthLimit) &&
           (header.height >= grid.heightLimit || header.height == frame.height % grid.heightLimit);
}

Result CheckScanComponentCount(DecoderContext& context, int count) {
    const bool progressive = context.flags.Has(StreamFlag::Progressive);
    if (count > kMaxComponents) return Result::UnsupportedStream;
    if (progressive) return count > 0 ? Result::Ok : Result::InvalidScan;
    if (count == 0 || count > context.frame.componentCount) return Result::UnsupportedStream;
    if (count == context.frame.componentCount) return Result::Ok;
    // Only the first scan can turn a sequential frame into one of several scans. With three
    // components and a first scan of one, the flags below let the next scan pass by the
    // progressive rule above.
    if (context.coverage.scans > 0) return Result::InvalidScan;
    context.flags.Set(StreamFlag::Progressive);
    // Tells ReadScanParameters that the data are still sequential, so the spectral fields are not
    // read.
    context.flags.Set(StreamFlag::MultiScan);
    return Result::Ok;
}

// Some writers give several components one id. The scan then lists them in the frame's order.
Result FindScanComponent(const DecoderContext& context, const ScanHeader& scan, uint8_t id, int& component) {
    const auto isListed = [&](int index) { return std::ranges::count(scan.Components(), index) != 0; };
    const ComponentIds& ids = context.componentIds;
    // An id that names nothing is unsupported, while one whose components are all listed already
    // makes the scan invalid.
    Result failure = Result::UnsupportedStream;
    // Id 2 then means index 1. If the ids are 1, 1, 1 instead, three entries with id 1 get indexes
    // 0, 1 and 2, because listed ones are passed over.
    const bool byNumber = ids[0] == kUnnamedComponent && std::ranges::count(ids, id) == 0;
    for (component = 0; component < context.frame.componentCount; ++component) {
        if (byNumber ? component + 1 != id : ids[component] != id) continue;
        if (!isListed(component)) return Result::Ok;
        failure = Result::InvalidScan;
    }
    return failure;
}

Result ReadScanParameters(ByteView fields, const FrameDescription& frame, StreamFlags flags, ScanHeader& scan) {
    const bool lossless = flags.Has(StreamFlag::Lossless);
    if (!lossless && (!flags.Has(StreamFlag::Progressive) || flags.Has(StreamFlag::MultiScan))) return Result::Ok;
    if (fields.Size() < 3) return Result::UnsupportedStream;
    // The bytes can hold up to 255, so both are held to the positions inside a block.
    scan.ss = std::min<int>(fields[0], kBlockSize - 1);
    scan.se = std::min<int>(fields[1], kBlockSize - 1);
    scan.ah = fields.HighNibble(2);
    scan.al = fields.LowNibble(2);
    if (!lossless) return scan.ss <= scan.se ? Result::Ok : Result::InvalidScan;
    // In a lossless scan `ss` selects the predictor (T.81 H), and for this flag it is 1 whatever
    // the header holds.
    if (flags.Has(StreamFlag::Nitf)) scan.ss = 1;
    // Here `al` is the point transform, which must leave at least one bit of each sample: with a
    // precision of 8, 7 passes and 8 does not.
    return scan.al == 0 || scan.al < frame.losslessPrecision ? Result::Ok : Result::InvalidScan;
}

Result ReadNumber(ByteView payload, int& number) {
    if (payload.Size() < 2) return Result::UnsupportedStream;
    number = payload.BigEndian16(0);
    return Result::Ok;
}

}  // namespace

void ResetComponentIds(DecoderContext& context) {
    context.componentIds.fill(kUnnamedComponent);
    context.coverage.finished = {};
}

Result ParseSOF(DecoderContext& context, ByteView payload) {
    FrameHeader header;
    RETURN_IF_ERROR(ReadFrameHeaderFields(payload, header));
    // Comes before the first write to the context, so a refused header leaves the frame unchanged.
    if (header.codedPrecision > 16) return Result::UnsupportedStream;
    FrameDescription& frame = context.frame;
    // Holds the depth as coded for frames of any kind, since ParseLaterSOF compares against it,
    // while `precision` may have been rounded.
    frame.losslessPrecision = header.codedPrecision;
    frame.precision = WorkingPrecision(header.codedPrecision, context.flags);
    frame.componentCount = header.componentCount;
    frame.factors = header.factors;
    if (context.flags.Has(StreamFlag::Indexed)) {
        SetImageSize(context, header.width, header.height);
    } else {
        SetFrameSize(frame, context.flags, header.width, header.height);
    }
    NameComponents(context, header);
    SetColorModel(header, context.conventions.adobeTransform, context.flags);
    return Result::Ok;
}

Result ParseLaterSOF(DecoderContext& context, ByteView payload) {
    FrameHeader header;
    RETURN_IF_ERROR(ReadFrameHeaderFields(payload, header));
    const FrameDescription& frame = context.frame;
    const int codedPrecision = frame.losslessPrecision != 0 ? frame.losslessPrecision : frame.precision;
    if (header.codedPrecision != codedPrecision || header.componentCount != frame.componentCount ||
        header.factors != frame.factors || !FitsTileGrid(header, frame, context.bandRequest)) {
        return Result::FrameChanged;
    }
    // A tile at the right edge may be narrower than the grid. One that gives the whole frame's
    // width is held to the grid's.
    if (context.entropy.opensSegment && header.width > 0) {
        context.progress.segmentWidth = std::min(header.width, context.bands.gridWidth);
    }
    NameComponents(context, header);
    return Result::Ok;
}

Result ParseSOS(DecoderContext& context, ByteView payload) {
    constexpr size_t kMaxSize = 1 + 2 * kMaxComponents + 3;
    const size_t count = payload[0];
    // The count, a pair for each component and three parameter bytes make 1 + 6 + 3 = 10 for three
    // components. The lower bound leaves the last three out, as ReadScanParameters demands them
    // only where it uses them.
    if (payload.Size() > kMaxSize || payload.Size() < 1 + 2 * count) return Result::UnsupportedStream;
    if (context.flags.Has(StreamFlag::Progressive) && context.coverage.scans >= kMaxScans) return Result::InvalidScan;
    RETURN_IF_ERROR(CheckScanComponentCount(context, payload[0]));

    ScanHeader scan;
    for (ByteView fields = payload.From(1).First(2 * count); !fields.Empty(); fields = fields.From(2)) {
        int component = 0;
        RETURN_IF_ERROR(FindScanComponent(context, scan, fields[0], component));
        if (fields.HighNibble(1) >= kTableIdCount) return Result::InvalidDCTable;
        if (fields.LowNibble(1) >= kTableIdCount) return Result::InvalidACTable;
        context.streamTables.selectors[component].dc = fields.HighNibble(1);
        context.streamTables.selectors[component].ac = fields.LowNibble(1);
        // The index stays in range because the count was held to kMaxComponents above.
        scan.components[scan.componentCount++] = component;
    }
    RETURN_IF_ERROR(ReadScanParameters(payload.From(1 + 2 * count), context.frame, context.flags, scan));
    // Replaced only after the whole header has passed, although the selectors have been written by
    // then.
    context.scan = scan;
    UpdateScanCoverage(scan, context.frame.componentCount, context.flags, context.coverage);
    return Result::Ok;
}

Result ParseDNL(ByteView payload, FrameDescription& frame) {
    RETURN_IF_ERROR(ReadNumber(payload, frame.height));
    // Both change together, since the number is the height of the whole image and not of a field.
    frame.frameRows = frame.height;
    return Result::Ok;
}

// The option is cleared even if the payload then proves too short. An interval of zero turns
// restarts off.
Result ParseDRI(ByteView payload, OptionFlags& options, int& interval) {
    options.Clear(OptionFlag::RepositionOnMissingRestart);
    return ReadNumber(payload, interval);
}

}  // namespace vexa
