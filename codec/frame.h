// What is known about the image that is being decoded or encoded.

#pragma once

#include <cstdint>

#include "codec/layouts.h"

namespace vexa {

inline constexpr int kMaxImageSide = 65535;

// In a frame this low, an image that is rounded up to whole blocks cannot be told from a field unless the stream says.
inline constexpr int kMaxRowsWithoutFields = 16;

enum class DensityUnits : uint8_t { AspectOnly = 0, PerInch = 1, PerCentimeter = 2, Unknown = 3 };

inline constexpr int kCentimetersPerHundredInches = 254;

struct Density {
    DensityUnits units = DensityUnits::AspectOnly;
    int x = 0;
    int y = 0;
};

struct FrameDescription {
    int width = 0;
    int height = 0;     // Of the image, which may be one field of the frame.
    int frameRows = 0;  // Of the whole frame.
    bool fieldMode = false;
    int precision = 8;          // The bits a sample that the codec works with: 8, 12, or 16 when lossless.
    int losslessPrecision = 0;  // P as the frame header has it.
    int componentCount = 1;
    SamplingFactors factors;
    int quality = 25;
    int restartInterval = 0;
    Density density;
};

}  // namespace vexa
