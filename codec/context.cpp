/*
 * Puts a context into its starting state and ties a ColorType to the frame and geometry fields
 * that must agree with it. InitCodecContext first releases the previous image, then resets the
 * groups, and calls AdoptColorType last, because that fills in parts of the frame and geometry
 * just cleared.
 */
#include "codec/context.h"

namespace vexa {
namespace {

ColorMode ColorModeOf(ColorType colorType) {
    switch (colorType) {
        case ColorType::Gray:
        case ColorType::LosslessGray8: return ColorMode::Gray8;
        case ColorType::LosslessGray12: return ColorMode::Gray12;
        case ColorType::LosslessGray16: return ColorMode::Gray16;
        case ColorType::ThreeComponents:
        case ColorType::LosslessRGB24: return ColorMode::Untransformed;
        case ColorType::FourComponents:
        case ColorType::FourComponents420:
        case ColorType::FourComponents422: return ColorMode::FourChannels;
        default: return ColorMode::BGR24;
    }
}

// Some ColorTypes are only ever derived from a frame.
bool IsInitialMode(ColorType mode) {
    // The bounds rest on the order of ColorType's enumerators, so one added between Gray and
    // FourComponents422 counts as a starting mode unless it is excluded here.
    return mode >= ColorType::Gray && mode <= ColorType::FourComponents422 && mode != ColorType::Gray12 &&
           mode != ColorType::Generic && mode != ColorType::StandardTables;
}

}  // namespace

void InitCodecContext(CJPEGContext& context, ColorType mode) {
    ReleaseImage(context);
    context.container = Container::PRAX;
    context.flags = {};
    context.options.Clear(OptionFlag::AcceptResync);
    context.options.Clear(OptionFlag::GatherStatistics);
    context.options.Set(OptionFlag::Initialized);
    context.frame = {};
    context.colorOptions.requestedFormat = OutputFormat::FromStream;
    context.geometry = {};
    context.tables = {};
    context.bandRequest = {};
    // An unsuitable mode is not reported; YCC422 takes its place.
    AdoptColorType(IsInitialMode(mode) ? mode : ColorType::YCC422, context.frame, context.geometry);
}

void AdoptColorType(ColorType colorType, FrameDescription& frame, ColorGeometry& geometry) {
    geometry.colorType = colorType;
    geometry.layout = GetSamplingLayout(colorType);
    geometry.colorMode = ColorModeOf(colorType);
    // Reads the colour mode set on the line before, so the two must stay in this order.
    geometry.pixelFormat = GetPixelFormat(geometry.colorMode).channels;
    frame.componentCount = geometry.layout.componentCount;
    frame.factors = geometry.layout.factors;
}

void ReleaseImage(CJPEGContext& context) {
    context.store.buffer.Free();
    context.segments.Free();
    context.state = ImageState::Idle;
}

}  // namespace vexa
