/*
 * Turns the payloads of APP0, APP1, APP14 and COM segments into stream flags, options, a pixel
 * density and the sizes of two fields. ParseAPPn picks a parser by the marker and the text that
 * the payload begins with; a segment that no parser recognises changes nothing, and none of them
 * reports an error. SetColorTransformFlags works on what the Adobe segment left behind and on the
 * frame's component count, so both have to be known before it is called.
 */
#include "codec/decode/conventions.h"

#include <algorithm>
#include <string_view>

#include "codec/app_formats.h"

namespace vexa {
namespace {

constexpr size_t kVjifKindOffset = 12;
constexpr uint8_t kVjifMarkedKind = 2;
constexpr size_t kVjifTrailerSize = 8;

// In QuickTime's APP1 segment.
constexpr size_t kQuickTimeTagOffset = 4;
constexpr size_t kQuickTimeFieldsOffset = 8;

bool IsVjif(ByteView payload) {
    // The least size also keeps the subtraction in CallbackPayload from wrapping around.
    return payload.StartsWith("VJIF") && payload.Size() >= kVjifTrailerSize;
}

// A thumbnail of pixels begins with a byte each for its width and its height.
bool HasThumbnailSize(ByteView thumbnail) {
    return thumbnail[0] != 0 && thumbnail[1] != 0;
}

void ParseJFIF(ByteView payload, CJPEGContext& context) {
    constexpr size_t kUnitsOffset = 7;
    constexpr size_t kXDensityOffset = 8;
    constexpr size_t kYDensityOffset = 10;
    constexpr size_t kThumbnailOffset = 12;
    constexpr size_t kSize = 14;
    // Fourteen bytes reach just past the two thumbnail sizes at 12 and 13, so every field read
    // below is present.
    if (payload.Size() < kSize) return;
    context.options.Set(OptionFlag::JfifSeen);
    Density& density = context.frame.density;
    // The first density that is not zero in both directions stays; a later JFIF segment does not
    // replace it.
    if (density.x == 0 && density.y == 0) {
        density = {static_cast<DensityUnits>(payload[kUnitsOffset]), payload.BigEndian16(kXDensityOffset),
                   payload.BigEndian16(kYDensityOffset)};
    }
    if (HasThumbnailSize(payload.From(kThumbnailOffset))) context.flags.Set(StreamFlag::Thumbnail);
}

// A JPEG thumbnail counts by its kind alone. The palette and RGB kinds also need a width and a
// height other than zero, in the two bytes behind the kind.
bool HasJFXXThumbnail(ByteView payload) {
    const uint8_t kind = payload[kJFXXName.size()];
    const bool hasSize = HasThumbnailSize(payload.From(kJFXXName.size() + 1));
    return kind == kJFXXJpeg || ((kind == kJFXXPalette || kind == kJFXXRGB) && hasSize);
}

void ParseAVI1(ByteView payload, StreamFlags& flags, StreamConventions& conventions) {
    // Some writers give the polarity as a digit.
    const uint8_t polarity = payload[kAVI1PolarityOffset];
    const bool evenFirst = polarity == kAVI1EvenField || polarity == '0' + kAVI1EvenField;
    const bool oddFirst = polarity == kAVI1OddField || polarity == '0' + kAVI1OddField;
    if (polarity == kAVI1WholeFrame || evenFirst || oddFirst) flags.Set(StreamFlag::Motion);
    if (evenFirst) flags.Set(StreamFlag::EvenFieldFirst);
    if (oddFirst) flags.Set(StreamFlag::OddFieldFirst);

    // Cleared before the length is checked, so that a short AVI1 segment does not leave the sizes
    // of an earlier one in force. The polarity flags above are set even then.
    conventions.firstImageSize = conventions.secondImageSize = 0;
    if (payload.Size() < kAVI1PayloadSize) return;
    const uint32_t paddedSize = payload.BigEndian32(kAVI1PaddedSizeOffset);
    // Where the text stands in place of the second size, the first is used for both, but only with
    // the even field first; otherwise both stay zero. The bytes 00 10 00 00 read as 0x00100000 and
    // are swapped to 0x1000, which is 4096.
    if (!payload.From(kAVI1SizeOffset).StartsWith("96 A")) {
        conventions.firstImageSize = paddedSize;
        conventions.secondImageSize = payload.BigEndian32(kAVI1SizeOffset);
    } else if (flags.Has(StreamFlag::EvenFieldFirst)) {
        // One writer has a single, little-endian size, and text where the second belongs.
        conventions.firstImageSize = conventions.secondImageSize = __builtin_bswap32(paddedSize);
    }
}

void ParseAPP0(ByteView payload, CJPEGContext& context, StreamConventions& conventions) {
    if (payload.Size() < kJFIFName.size()) return;
    if (payload.StartsWith(kJFIFName)) {
        ParseJFIF(payload, context);
    } else if (payload.StartsWith(kJFXXName)) {
        // JfifSeen is set by ParseJFIF, so the order of the segments matters: a thumbnail
        // announced here counts only once that option is set.
        if (context.options.Has(OptionFlag::JfifSeen) && HasJFXXThumbnail(payload)) {
            context.flags.Set(StreamFlag::Thumbnail);
        }
    } else if (payload.StartsWith(kAVI1Name)) {
        ParseAVI1(payload, context.flags, conventions);
    } else if (IsVjif(payload) && payload[kVjifKindOffset] == kVjifMarkedKind) {
        context.flags.Set(StreamFlag::Vjif);
    }
}

void ReadAPP1FieldOffsets(ByteView offsets, StreamConventions& conventions) {
    constexpr size_t kSize = 32;
    if (offsets.Size() < kSize) return;
    // The second field's size comes first here, the reverse of AVI1. Offsets that are too short
    // leave both sizes as they were.
    conventions.secondImageSize = offsets.BigEndian32(0);
    conventions.firstImageSize = offsets.BigEndian32(sizeof(uint32_t));
}

void ParseAdobe(ByteView payload, StreamFlags& flags, StreamConventions& conventions) {
    constexpr std::string_view kName = "adobe";
    constexpr size_t kTransformOffset = 11;
    constexpr size_t kSize = 12;
    constexpr uint8_t kLowerCase = 0x20;
    // Setting bit 0x20 turns a capital ASCII letter into its small one, 'A' 0x41 into 'a' 0x61, so
    // the name matches in either case.
    const auto sameLetter = [](char letter, uint8_t byte) { return letter == (byte | kLowerCase); };
    if (payload.Size() < kSize || !std::ranges::equal(kName, payload.First(kName.size()).Span(), sameLetter)) return;
    flags.Set(StreamFlag::Adobe);
    // The version directly follows the five letters, in bytes 5 and 6.
    conventions.adobeVersion = payload.BigEndian16(kName.size());
    conventions.adobeTransform = payload[kTransformOffset];
}

}  // namespace

void ParseAPPn(Marker marker, ByteView payload, bool hasMarkerCallback, CJPEGContext& context,
               StreamConventions& conventions) {
    if (marker == Marker::APP0) {
        ParseAPP0(payload, context, conventions);
    } else if (marker == Marker::APP1 && payload.From(kQuickTimeTagOffset).StartsWith("mjpg")) {
        context.options.Set(OptionFlag::FieldOffsetsSeen);
        // The option above is set in either case; only the reading of the sizes depends on the
        // callback.
        if (!hasMarkerCallback) ReadAPP1FieldOffsets(payload.From(kQuickTimeFieldsOffset), conventions);
    } else if (marker == Marker::APP14 && !context.options.Has(OptionFlag::IgnoreAdobe)) {
        ParseAdobe(payload, context.flags, conventions);
    }
}

ByteView CallbackPayload(Marker marker, ByteView payload) {
    // Of a VJIF payload of 20 bytes the callback sees the first 12.
    return marker == Marker::APP0 && IsVjif(payload) ? payload.First(payload.Size() - kVjifTrailerSize) : payload;
}

void ParseCOM(ByteView payload, OptionFlags& options, StreamConventions& conventions) {
    // The comment has to be the signature and nothing more, while AVID below needs at least one
    // byte behind it.
    if (payload.Size() == kMakerSignatureText.size() && payload.StartsWith(kMakerSignatureText)) {
        conventions.headerMode = kMakerHeaderMode;
    }
    if (payload.Size() > 4 && payload.StartsWith("AVID")) options.Set(OptionFlag::AvidComment);
}

bool IsWangComment(ByteView payload) {
    // The four letters and exactly two more bytes, whose values do not matter.
    return payload.Size() == 6 && payload.StartsWith("WANG");
}

void SetColorTransformFlags(CJPEGContext& context, const StreamConventions& conventions) {
    const bool fourComponents = context.frame.componentCount == 4;
    const bool adobe = context.flags.Has(StreamFlag::Adobe);
    const bool indexedCmyk =
        context.flags.Has(StreamFlag::Indexed) && context.geometry.colorType == ColorType::FourComponents;
    // Counts only together with the Adobe flag, as adobeTransform holds its default of zero until
    // an Adobe segment has been parsed.
    const bool transformed = conventions.adobeTransform != kAdobeNoTransform;
    // Four components with an Adobe segment are CMYK without a transform and YCCK with one, never
    // both. Without that segment they are CMYK only if the stream is indexed and its geometry has
    // four components too; otherwise neither option applies.
    context.options.Set(OptionFlag::Cmyk, fourComponents && (adobe ? !transformed : indexedCmyk));
    context.options.Set(OptionFlag::Ycck, fourComponents && adobe && transformed);
}

}  // namespace vexa
