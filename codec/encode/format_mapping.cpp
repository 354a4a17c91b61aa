/*
 * Translates a format code, a bit depth and a quality into the colour type, table quality and
 * halving that the encoder works with. SelectCompressionColorType looks up the format, checks the
 * quality and depth against it, and then either lets the quality choose the sampling or takes the
 * format's own. The depth has the last word, since grey and lossless input replace that choice.
 * SelectColorTypeForBitmap runs the same selection just to learn whether the height would be
 * halved.
 */
#include "codec/encode/format_mapping.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "codec/result.h"

namespace vexa {
namespace {

constexpr int kMinQuality = 2;
constexpr int kMaxQuality = 255;
constexpr int kMax444Quality = 7;
constexpr int kMin420Quality = 49;
constexpr int kMax420Quality = 94;
constexpr int kMaxFullHeightQuality = 100;
constexpr int kPRAXQualityOffset = 6;
constexpr int kMaxUnhalvedRows = 8;
constexpr int kNoFormat = -1;

using enum ColorType;
using enum Container;
using enum QualityRule;

// For rows with Presets the colour type is not consulted, because ChooseByQuality supplies one.
constexpr auto kFormats = std::to_array<EncoderFormat>({
    {kFormatPRAX, PRAX, Presets, Gray, {}},
    {kFormatPRAXAlternate, PRAX, Presets, Gray, {}},
    {kFormatPRAXSeparateFields, PRAX, Presets, Gray, {}},
    {kFormatPRAXPayload, PRAX, Presets, Gray, {StreamFlag::PayloadOnly}},
    {kFormatPRAX444, PRAX, LossyOrLossless, YCC444, {}},
    {kFormatPRAX420, PRAX, LossyOrLossless, YCC420, {}},
    {kFormatPRAX422, PRAX, LossyOrLossless, YCC422, {}},
    {kFormatPRAXFourChannel444, PRAX, LossyOrLossless, FourComponents, {}},
    {kFormatPRAXFourChannel420, PRAX, LossyOrLossless, FourComponents420, {}},
    {kFormatPRAXFourChannel422, PRAX, LossyOrLossless, FourComponents422, {}},
    {kFormatJpeg444, Jpeg, LossyOrLossless, YCC444, {}},
    {kFormatJpeg420, Jpeg, LossyOrLossless, YCC420, {}},
    {kFormatJpeg422, Jpeg, LossyOrLossless, YCC422, {}},
    {kFormatExif420, Jpeg, Lossy, YCC420, {StreamFlag::Exif}},
    {kFormatExif422, Jpeg, Lossy, YCC422, {StreamFlag::Exif}},
    {kFormatJpegGeneric444, Jpeg, LossyOrLossless, YCC444, {StreamFlag::GenericColorPath}},
    {kFormatJpegGeneric420, Jpeg, LossyOrLossless, YCC420, {StreamFlag::GenericColorPath}},
    {kFormatJpegGeneric422, Jpeg, LossyOrLossless, YCC422, {StreamFlag::GenericColorPath}},
    {kFormatJpegRGB, Jpeg, LossyOrLossless, ThreeComponents, {StreamFlag::Untransformed}, 24},
    {kFormatJpegFourChannel444, Jpeg, Lossy, FourComponents, {}, 32},
    {kFormatJpegFourChannel420, Jpeg, Lossy, FourComponents420, {}, 32},
    {kFormatJpegFourChannel422, Jpeg, Lossy, FourComponents422, {}, 32},
});

// For the qualities -1, -2 and so on.
constexpr auto kQualityPresets = std::to_array<CodingChoice>({
    {YCC444, 5},
    {YCC422, 5},
    {YCC422, 15},
    {YCC422, 30},
    {YCC420, 45},
    {YCC420, 90},
    {YCC422, 55, true},
    {YCC422, 93, true},
    {YCC422, 93, true},
});

// Lossless is tested first, so that its code is never judged as a number in the ordinary range.
// Presets formats refuse it, which is why ChooseByQuality need not handle it.
bool AcceptsQuality(QualityRule rule, int quality) {
    if (quality == kQualityLossless) return rule == LossyOrLossless;
    if (quality < 0) return rule == Presets && quality >= -std::ssize(kQualityPresets);
    return quality >= kMinQuality && quality <= kMaxQuality;
}

CodingChoice ChoosePreset(int quality, bool mayHalve) {
    // Quality -1 is entry 0. Quality -7 is entry 6: table quality 55 at half height, or 110 at
    // full height when the frame is too short to halve.
    const CodingChoice& preset = kQualityPresets[-quality - 1];
    return preset.halfHeight && !mayHalve ? CodingChoice{preset.colorType, 2 * preset.quality} : preset;
}

// Up to 100, the quality picks the sampling and is raised by 6: 5 gives 4:4:4 at 11, 30 gives
// 4:2:2 at 36, 60 gives 4:2:0 at 66, and 95 returns to 4:2:2 at 101.
CodingChoice ChooseByQuality(int quality, bool mayHalve) {
    if (quality < 0) return ChoosePreset(quality, mayHalve);
    // Above 100, half of the coarseness is traded for half of the rows: 140 becomes 70 at half
    // height, or stays 140 if the frame may not be halved.
    if (quality > kMaxFullHeightQuality) return {YCC422, mayHalve ? quality / 2 : quality, mayHalve};
    const ColorType subsampled = quality >= kMin420Quality && quality <= kMax420Quality ? YCC420 : YCC422;
    return {quality <= kMax444Quality ? YCC444 : subsampled, quality + kPRAXQualityOffset};
}

ColorType LosslessColorType(int depth) {
    switch (depth) {
        case 8: return LosslessGray8;
        case 12: return LosslessGray12;
        case 16: return LosslessGray16;
        // A depth of 32 also ends here, and so is coded as three components.
        default: return LosslessRGB24;
    }
}

}  // namespace

// The result points into the constant table, so it stays valid and is not to be freed.
const EncoderFormat* FindEncoderFormat(int code) {
    const auto* format = std::find_if(kFormats.begin(), kFormats.end(), [&](auto& each) { return each.code == code; });
    return format == kFormats.end() ? nullptr : format;
}

Result SelectCompressionColorType(int format, int depth, int quality, int64_t frameRows, CodingChoice& choice) {
    const EncoderFormat* description = FindEncoderFormat(format);
    if (!description) return Result::UnknownFormat;
    if (!AcceptsQuality(description->qualityRule, quality)) return Result::QualityOutOfRange;
    if (description->requiredDepth != 0 && depth != description->requiredDepth) return Result::DepthMismatch;

    // A frame of 8 rows is kept whole; one of 9 may be halved.
    choice = description->qualityRule == Presets ? ChooseByQuality(quality, frameRows > kMaxUnhalvedRows)
                                                 : CodingChoice{description->colorType, quality};
    if (quality != kQualityLossless) {
        // Grey depths override the sampling but keep the quality and halving chosen above.
        if (depth == 8 || depth == 12 || depth == 16) choice.colorType = Gray;
    } else if (GetSamplingLayout(choice.colorType).componentCount < kMaxComponents) {
        // A format with the full number of components keeps its colour type; the others switch to
        // the lossless type for their depth.
        choice.colorType = LosslessColorType(depth);
    }
    return Result::Ok;
}

Result SelectColorTypeForBitmap(int format, const BitmapInfoHeader& header, int quality, bool& halfHeight) {
    halfHeight = false;
    // Widened first, because the absolute value of the smallest 32-bit height does not fit in an
    // int.
    const int64_t frameRows = std::abs(int64_t{header.biHeight});
    // Answers early without looking up the format, so even an unknown code succeeds for such a
    // short frame.
    if (frameRows <= kMaxUnhalvedRows || format == kNoFormat) return Result::Ok;
    CodingChoice choice;
    RETURN_IF_ERROR(SelectCompressionColorType(format, header.biBitCount, quality, frameRows, choice));
    halfHeight = choice.halfHeight;
    return Result::Ok;
}

}  // namespace vexa
