// From the samples of MCUs to pixels, in portable code, for any layout. Samples are replicated, never interpolated.

#pragma once

#include <array>
#include <cstdint>

#include "codec/block.h"
#include "codec/flags.h"
#include "codec/layouts.h"

namespace vexa {

// The sample that a component gives to pixel (x, y) is element row[y] + column[x] of the MCU.
struct SampleMap {
    std::array<uint16_t, kMaxMcuSide> row{};
    std::array<uint16_t, kMaxMcuSide> column{};
};

// What a converter knows of the frame.
struct ConverterSetup {
    OutputFormat format = OutputFormat::FromStream;
    int mcuWidth = 0;
    int mcuHeight = 0;
    int componentCount = 0;
    int blocksPerMcu = 0;
    std::array<SampleMap, kMaxComponents> maps{};

    StreamFlags flags;
    OptionFlags options;
    int adobeTransform = 0;
    std::array<int, 3> rgbComponents{0, 1, 2};  // For untransformed frames.
};

// Fills in all that follows from the layout.
ConverterSetup MakeConverterSetup(const SamplingLayout& layout, OutputFormat format);

// MCUs that lie side by side. `samples` and `rows`, one for each pixel row, address MCU 0.
struct McuRun {
    const int16_t* samples;
    uint8_t* const* rows;
    int begin;
    int end;
};

// Writes every pixel of the MCUs from `begin` up to `end`.
using ConverterFunction = void(const ConverterSetup& setup, const McuRun& run);
using OutputConverter = ConverterFunction*;

ConverterFunction ConvertGrayMCU;
ConverterFunction ConvertGrayMCU_MMX;  // Only for OutputFormat::OneByte.
ConverterFunction ConvertGray12MCU;
ConverterFunction ConvertYCCMCU;
ConverterFunction ConvertYCCMCU_MMX;
ConverterFunction ConvertGenericMCU;
ConverterFunction ConvertAltTransformMCU;
ConverterFunction ConvertUntransformedMCU;
ConverterFunction ConvertCMYKToBGRMCU;
ConverterFunction ConvertCMYKMCU;  // Only for pixels of four bytes.
ConverterFunction ConvertNothingMCU;

}  // namespace vexa
