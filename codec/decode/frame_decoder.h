// Decodes a whole frame: one image, one field whose other lines are interpolated, two fields, or both fields in one
// image.

#pragma once

#include <cstdint>
#include <span>

#include "codec/codec.h"
#include "codec/processor.h"

namespace vexa {

struct DecoderContext;

struct OutputFrame {
    uint8_t* pixels;
    int width;
    int height;  // Negative for bottom-up rows.
    int bitsPerPixel;
};

// Prepares a fresh context to read a frame from memory. `frameRows` may be zero when the caller has no frame in mind.
Result OpenMemorySource(DecoderContext& context, std::span<const uint8_t> input, int format, int frameRows,
                        const PRAXSideHeader* sideHeader);

// Decodes the frame that OpenMemorySource was given.
Result DecodeFrame(DecoderContext& context, const OutputFrame& output);

// What the entry point does, on a processor of the caller's choosing.
Result DecompressFrame(const Processor& processor, std::span<const uint8_t> input, int format,
                       const PRAXSideHeader* sideHeader, const OutputFrame& output);

}  // namespace vexa
