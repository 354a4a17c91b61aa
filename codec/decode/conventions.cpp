#include "codec/decode/conventions.h"

#include <algorithm>

namespace vexa {
namespace {

using namespace std::string_view_literals;

constexpr size_t kVjifTrailerSize = 8;

bool IsVjif(ByteView payload) {
    return payload.StartsWith("VJIF") && payload.Size() >= kVjifTrailerSize;
}

void ParseJFIF(ByteView payload, CJPEGContext& context) {
    constexpr size_t kSize = 14;
    if (payload.Size() < kSize) return;
    context.options.Set(OptionFlag::JfifSeen);
    Density& density = context.frame.density;
    if (density.x == 0 && density.y == 0) {
        density = {static_cast<DensityUnits>(payload[7]), payload.BigEndian16(8), payload.BigEndian16(10)};
    }
    if (payload[12] != 0 && payload[13] != 0) context.flags.Set(StreamFlag::Thumbnail);
}

bool HasJFXXThumbnail(ByteView payload) {
    constexpr uint8_t kJpegThumbnail = 0x10;
    constexpr uint8_t kPaletteThumbnail = 0x11;
    constexpr uint8_t kRgbThumbnail = 0x13;
    const uint8_t kind = payload[5];
    const bool hasSize = payload[6] != 0 && payload[7] != 0;
    return kind == kJpegThumbnail || ((kind == kPaletteThumbnail || kind == kRgbThumbnail) && hasSize);
}

void ParseAVI1(ByteView payload, StreamFlags& flags, StreamConventions& conventions) {
    const uint8_t polarity = payload[4];
    const bool evenFirst = polarity == 1 || polarity == '1';
    const bool oddFirst = polarity == 2 || polarity == '2';
    if (polarity == 0 || evenFirst || oddFirst) flags.Set(StreamFlag::Motion);
    if (evenFirst) flags.Set(StreamFlag::EvenFieldFirst);
    if (oddFirst) flags.Set(StreamFlag::OddFieldFirst);

    constexpr size_t kSizeWithFields = 14;
    conventions.firstImageSize = conventions.secondImageSize = 0;
    if (payload.Size() < kSizeWithFields) return;
    if (!payload.From(10).StartsWith("96 A")) {
        conventions.firstImageSize = payload.BigEndian32(6);
        conventions.secondImageSize = payload.BigEndian32(10);
    } else if (flags.Has(StreamFlag::EvenFieldFirst)) {
        // One writer has a single, little-endian size, and text where the second belongs.
        conventions.firstImageSize = conventions.secondImageSize = __builtin_bswap32(payload.BigEndian32(6));
    }
}

void ParseAPP0(ByteView payload, CJPEGContext& context, StreamConventions& conventions) {
    if (payload.Size() < "JFIF\0"sv.size()) return;
    if (payload.StartsWith("JFIF\0"sv)) {
        ParseJFIF(payload, context);
    } else if (payload.StartsWith("JFXX\0"sv)) {
        if (context.options.Has(OptionFlag::JfifSeen) && HasJFXXThumbnail(payload))
            context.flags.Set(StreamFlag::Thumbnail);
    } else if (payload.StartsWith("AVI1")) {
        ParseAVI1(payload, context.flags, conventions);
    } else if (IsVjif(payload) && payload[12] == 2) {
        context.flags.Set(StreamFlag::Vjif);
    }
}

void ReadAPP1FieldOffsets(ByteView offsets, StreamConventions& conventions) {
    constexpr size_t kSize = 32;
    if (offsets.Size() < kSize) return;
    conventions.secondImageSize = offsets.BigEndian32(0);
    conventions.firstImageSize = offsets.BigEndian32(4);
}

void ParseAdobe(ByteView payload, StreamFlags& flags, StreamConventions& conventions) {
    constexpr size_t kSize = 12;
    constexpr uint8_t kLowerCase = 0x20;
    const auto sameLetter = [](char letter, uint8_t byte) { return letter == (byte | kLowerCase); };
    if (payload.Size() < kSize || !std::ranges::equal("adobe"sv, payload.First(5).Span(), sameLetter)) return;
    flags.Set(StreamFlag::Adobe);
    conventions.adobeVersion = payload.BigEndian16(5);
    conventions.adobeTransform = payload[11];
}

}  // namespace

void ParseAPPn(Marker marker, ByteView payload, bool hasMarkerCallback, CJPEGContext& context,
               StreamConventions& conventions) {
    if (marker == Marker::APP0) {
        ParseAPP0(payload, context, conventions);
    } else if (marker == Marker::APP1 && payload.From(4).StartsWith("mjpg")) {
        context.options.Set(OptionFlag::FieldOffsetsSeen);
        if (!hasMarkerCallback) ReadAPP1FieldOffsets(payload.From(8), conventions);
    } else if (marker == Marker::APP14 && !context.options.Has(OptionFlag::IgnoreAdobe)) {
        ParseAdobe(payload, context.flags, conventions);
    }
}

ByteView CallbackPayload(Marker marker, ByteView payload) {
    return marker == Marker::APP0 && IsVjif(payload) ? payload.First(payload.Size() - kVjifTrailerSize) : payload;
}

void ParseCOM(ByteView payload, OptionFlags& options, StreamConventions& conventions) {
    if (payload.Size() == kMakerSignatureText.size() && payload.StartsWith(kMakerSignatureText)) {
        conventions.headerMode = kMakerHeaderMode;
    }
    if (payload.Size() > 4 && payload.StartsWith("AVID")) options.Set(OptionFlag::AvidComment);
}

bool IsWangComment(ByteView payload) {
    return payload.Size() == 6 && payload.StartsWith("WANG");
}

void SetColorTransformFlags(CJPEGContext& context, const StreamConventions& conventions) {
    const bool fourComponents = context.frame.componentCount == 4;
    const bool adobe = context.flags.Has(StreamFlag::Adobe);
    const bool indexedCmyk =
        context.flags.Has(StreamFlag::Indexed) && context.geometry.colorType == ColorType::FourComponents;
    context.options.Set(OptionFlag::Cmyk, fourComponents && (adobe ? conventions.adobeTransform == 0 : indexedCmyk));
    context.options.Set(OptionFlag::Ycck, fourComponents && adobe && conventions.adobeTransform != 0);
}

}  // namespace vexa
