/*
 * Turns a frame's component count, precision and sampling factors into the ColorType, output
 * format and MCU layout that coding works with. SetupColorGeometry drives it: SelectColorType
 * branches into encoding, lossless decoding or DCT decoding, GetMcuSize then checks and completes
 * the chosen layout, and the block counts come last because they are taken from that layout. DCT
 * decoding may also change the caller's StreamFlags.
 */
#include "codec/color_geometry.h"

#include <algorithm>

#include "codec/result.h"

namespace vexa {
namespace {

// How many channels of a pixel format count towards its size. The last entry has no pixel format.
constexpr std::array<int, kColorModeCount + 1> kColorModeBytesTable{1, 3, 3, 3, 3, 4, 1, 1, 3, 1, 1, 0};

// Frames of one or two components get a format of single samples: 8 bits give OneByte, 12 bits
// give Packed12 unless Output16Bit is set, and any other precision gives TwoBytes.
OutputFormat NativeFormat(const FrameDescription& frame, const ColorOptions& options, StreamFlags flags) {
    if (frame.componentCount >= 3) {
        const bool keepsFourChannels = frame.componentCount == 4 && (options.cmykOutput || options.fourChannelPixels);
        return keepsFourChannels ? OutputFormat::BGR32 : OutputFormat::BGR24;
    }
    if (frame.precision == 8) return OutputFormat::OneByte;
    return frame.precision == 12 && !flags.Has(StreamFlag::Output16Bit) ? OutputFormat::Packed12
                                                                        : OutputFormat::TwoBytes;
}

OutputFormat ResolveFormat(const FrameDescription& frame, const ColorOptions& options, StreamFlags flags) {
    const OutputFormat requested = options.requestedFormat;
    if (requested == OutputFormat::FromStream) return NativeFormat(frame, options, flags);
    if (BitsPerPixel(requested) != 0) return requested;
    return frame.componentCount > 1 ? OutputFormat::BGR24 : OutputFormat::OneByte;
}

// The search runs in ColorType order and the first match wins, so types that share their factors
// cannot be told apart here; the callers adjust the type afterwards. Without a match the geometry
// is left untouched.
bool FindLayout(const SamplingFactors& factors, ColorGeometry& geometry) {
    for (int index = 0; index < kColorTypeCount; ++index) {
        const auto colorType = static_cast<ColorType>(index);
        if (GetSamplingLayout(colorType).factors == factors) {
            geometry.colorType = colorType;
            geometry.layout = GetSamplingLayout(colorType);
            return true;
        }
    }
    return false;
}

Result FindColorMode(ColorGeometry& geometry) {
    // Packed YUV cannot be told from other 16-bit pixels by its channels.
    if (IsPackedYUV(geometry.colorMode)) return Result::Ok;
    for (int index = 0; index < kColorModeCount; ++index) {
        if (GetPixelFormat(static_cast<ColorMode>(index)).channels == geometry.pixelFormat) {
            geometry.colorMode = static_cast<ColorMode>(index);
            return Result::Ok;
        }
    }
    return Result::UnknownPixelFormat;
}

Result SelectForEncoding(const FrameDescription& frame, StreamFlags flags, ColorGeometry& geometry) {
    // A lossless ColorType is already in the geometry, so nothing is searched for it, and the
    // range checks below are all that stands between it and the table lookups.
    if (!flags.Has(StreamFlag::Lossless)) {
        RETURN_IF_ERROR(FindColorMode(geometry));
        if (!FindLayout(frame.factors, geometry)) return Result::InvalidSampling;
        if (geometry.colorMode == ColorMode::Gray12) geometry.colorType = ColorType::Gray12;
        if (geometry.colorType == ColorType::YCC444 && flags.Has(StreamFlag::Untransformed)) {
            geometry.colorType = ColorType::ThreeComponents;
        }
    }
    if (static_cast<int>(geometry.colorType) >= kColorTypeCount) return Result::UnknownFormat;
    if (static_cast<int>(geometry.colorMode) >= kColorModeCount) return Result::InvalidColorMode;
    // Looked up again because the type may have changed since FindLayout stored a layout, and
    // because the lossless path has stored none.
    geometry.layout = GetSamplingLayout(geometry.colorType);
    geometry.outputFormat = GetPixelFormat(geometry.colorMode).outputFormat;
    return Result::Ok;
}

void SelectForDctDecoding(const FrameDescription& frame, const ColorOptions& options, StreamFlags& flags,
                          ColorGeometry& geometry) {
    geometry.outputFormat = ResolveFormat(frame, options, flags);
    if (!FindLayout(frame.factors, geometry)) {
        geometry.colorType = frame.componentCount == 4 ? ColorType::FourComponents : ColorType::ThreeComponents;
    }
    if (flags.Has(StreamFlag::Nitf) && options.componentOrder.count == 3 && frame.componentCount >= 3) {
        flags.Set(StreamFlag::Untransformed);
    }
    // Untransformed output takes precedence over the generic path and replaces whatever type the
    // factors led to.
    if (flags.Has(StreamFlag::Untransformed)) {
        geometry.colorType = ColorType::ThreeComponents;
    } else if (flags.Has(StreamFlag::GenericColorPath)) {
        geometry.colorType = ColorType::Generic;
    }
    // The frame's own count, so that a component with factors of zero is refused rather than overlooked.
    geometry.layout = {frame.factors, frame.componentCount};
}

// Lossless samples are written as they are, so only frames that one of the four sample formats holds can be decoded.
Result SelectForLosslessDecoding(const FrameDescription& frame, const ColorOptions& options, StreamFlags flags,
                                 ColorGeometry& geometry) {
    if (frame.componentCount == 4 || options.cmykOutput || frame.losslessPrecision < 2) {
        return Result::UnsupportedStream;
    }
    const auto select = [&](ColorType colorType, ColorMode colorMode) {
        geometry.colorType = colorType;
        geometry.colorMode = colorMode;
        geometry.layout = GetSamplingLayout(colorType);
    };
    // The requested format plays no part here. With four components refused above, the default
    // case below is reached by BGR24 alone.
    geometry.outputFormat = NativeFormat(frame, options, flags);
    switch (geometry.outputFormat) {
        case OutputFormat::OneByte: select(ColorType::LosslessGray8, ColorMode::Gray8); break;
        case OutputFormat::Packed12: select(ColorType::LosslessGray12, ColorMode::Gray12); break;
        case OutputFormat::TwoBytes: select(ColorType::LosslessGray16, ColorMode::Gray16); break;
        default: select(ColorType::LosslessRGB24, ColorMode::Untransformed);
    }
    if (frame.factors != geometry.layout.factors) return Result::InvalidSampling;
    // Three components leave one byte for each sample in a 24-bit pixel, so 8 bits pass and 12
    // bits are a DepthMismatch.
    return frame.componentCount == 3 && frame.losslessPrecision > 8 ? Result::DepthMismatch : Result::Ok;
}

}  // namespace

Result SelectColorType(Direction direction, const FrameDescription& frame, const ColorOptions& options,
                       StreamFlags& flags, ColorGeometry& geometry) {
    if (direction == Direction::Encode) return SelectForEncoding(frame, flags, geometry);
    if (flags.Has(StreamFlag::Lossless)) return SelectForLosslessDecoding(frame, options, flags, geometry);
    SelectForDctDecoding(frame, options, flags, geometry);
    return Result::Ok;
}

Result GetMcuSize(StreamFlags flags, SamplingLayout& layout) {
    if (flags.Has(StreamFlag::Lossless)) {
        layout.mcuWidth = layout.mcuHeight = 1;
        return Result::Ok;
    }
    int maxH = 0;
    int maxV = 0;
    int maxBlocks = 0;
    for (int component = 0; component < layout.componentCount; ++component) {
        const int h = layout.factors.h[component];
        const int v = layout.factors.v[component];
        // T.81 sampling factors run from 1 to 4. The upper bound also keeps four components within
        // 4 * 4 * 4 = 64 blocks, which is kMaxBlocksPerMcu.
        if (std::min(h, v) < 1 || std::max(h, v) > kMaxSamplingFactor) return Result::InvalidSampling;
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
        maxBlocks = std::max(maxBlocks, h * v);
    }
    static_assert(kMaxComponents * kMaxSamplingFactor * kMaxSamplingFactor <= kMaxBlocksPerMcu);
    // Equal only if a single component has both maxima. Factors of 2x2, 1x1 and 1x1 give 4 = 2 * 2
    // and an MCU of 16 x 16; 2x1 beside 1x2 gives 2 against 4 and is refused.
    if (maxBlocks != maxH * maxV) return Result::InvalidSampling;
    layout.mcuWidth = kBlockSide * maxH;
    layout.mcuHeight = kBlockSide * maxV;
    return Result::Ok;
}

Result SetupColorGeometry(Direction direction, const FrameDescription& frame, const ColorOptions& options,
                          OptionFlags optionFlags, StreamFlags& flags, ColorGeometry& geometry) {
    RETURN_IF_ERROR(SelectColorType(direction, frame, options, flags, geometry));
    RETURN_IF_ERROR(GetMcuSize(flags, geometry.layout));
    // This overrides the format that SelectColorType took from the colour mode, so it has to come
    // after that call.
    if (direction == Direction::Encode && optionFlags.HasAny({OptionFlag::Cmyk, OptionFlag::Ycck}) &&
        !options.fourChannelPixels) {
        geometry.outputFormat = OutputFormat::BGR24;
    }
    // Cleared first, since the loop fills in only the components in use and the geometry may hold
    // those of an earlier frame. Factors of 2x2, 1x1 and 1x1 give {4, 1, 1, 0} and six blocks, so
    // FirstBlockOf(2) is 5.
    geometry.componentBlocks = {};
    geometry.blocksPerMcu = 0;
    for (int component = 0; component < geometry.layout.componentCount; ++component) {
        const SamplingFactors& factors = geometry.layout.factors;
        geometry.componentBlocks[component] = factors.h[component] * factors.v[component];
        geometry.blocksPerMcu += geometry.componentBlocks[component];
    }
    return Result::Ok;
}

Result GetOutputBitsPerPixel(const ColorGeometry& geometry, OutputFormat format, int& bits) {
    bits = BitsPerPixel(format);
    if (bits != 0) return Result::Ok;
    const auto colorMode = static_cast<size_t>(geometry.colorMode);
    // The table has one entry more than there are colour modes, so a mode equal to kColorModeCount
    // passes this check, adds up no channels and ends as UnknownPixelFormat.
    if (colorMode >= kColorModeBytesTable.size()) return Result::InvalidColorMode;
    for (int channel = 0; channel < kColorModeBytesTable[colorMode]; ++channel) {
        bits += geometry.pixelFormat.bits[channel] + geometry.pixelFormat.spare[channel];
    }
    return bits != 0 ? Result::Ok : Result::UnknownPixelFormat;
}

}  // namespace vexa
