// Derives the layout code, the pixel format and the size of an MCU from a frame's description.

#pragma once

#include <array>
#include <numeric>

#include "codec/codec.h"
#include "codec/flags.h"
#include "codec/frame.h"
#include "codec/layouts.h"

namespace vexa {

enum class Direction { Encode = 1, Decode = 2 };

// Names the components that supply red, green and blue to untransformed output. It counts only with StreamFlag::Nitf.
struct ComponentOrder {
    int count = 0;
    std::array<int, 3> components{};
};

// What a caller may ask for.
struct ColorOptions {
    OutputFormat requestedFormat = OutputFormat::FromStream;
    bool cmykOutput = false;  // Four-component frames decode to CMYK rather than to BGR.
    bool fourChannelPixels = false;
    ComponentOrder componentOrder;
};

struct ColorGeometry {
    // The encoder's caller describes its input with these two.
    ChannelBits pixelFormat;
    ColorMode colorMode = ColorMode::Gray8;

    ColorType colorType = ColorType::Gray;
    SamplingLayout layout;  // The ColorType's, or the frame's own where no layout has its factors.
    OutputFormat outputFormat = OutputFormat::FromStream;
    std::array<int, kMaxComponents> componentBlocks{};
    int blocksPerMcu = 0;

    // Where the component's blocks begin in an MCU.
    int FirstBlockOf(int component) const {
        return std::accumulate(componentBlocks.begin(), componentBlocks.begin() + component, 0);
    }
};

// Sets the geometry's colorType, colorMode, outputFormat and layout. The encoder chooses a lossless ColorType itself.
// A component order sets StreamFlag::Untransformed.
Result SelectColorType(Direction direction, const FrameDescription& frame, const ColorOptions& options,
                       StreamFlags& flags, ColorGeometry& geometry);

// Checks the layout's sampling factors (T.81 B.2.2, and one component must have both maxima) and sets its MCU size.
Result GetMcuSize(StreamFlags flags, SamplingLayout& layout);

// SelectColorType and GetMcuSize, and then the rest of the geometry.
Result SetupColorGeometry(Direction direction, const FrameDescription& frame, const ColorOptions& options,
                          OptionFlags optionFlags, StreamFlags& flags, ColorGeometry& geometry);

// The bits of a pixel in `format`; for OutputFormat::FromStream, those of the geometry's pixel format.
Result GetOutputBitsPerPixel(const ColorGeometry& geometry, OutputFormat format, int& bits);

}  // namespace vexa
