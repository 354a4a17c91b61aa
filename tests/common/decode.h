// Calls DecompressFrame on buffers of exactly the right size, and keeps everything that the call did.

#pragma once

#include <optional>
#include <span>
#include <vector>

#include "codec/codec.h"
#include "codec/processor.h"
#include "tests/common/frame_buffer.h"

namespace vexa::test {

struct DecodeOptions {
    int width = 0;
    int height = 0;  // Negative for bottom-up rows.
    int bitsPerPixel = 24;
    int format = kFormatDetect;
    std::optional<PRAXSideHeader> sideHeader{};
    std::optional<Processor> processor{};  // Without one, the call goes through the public entry point.
};

struct Decoded {
    Result result;
    FrameBuffer frame;
};

// The stream lies in read-only memory for the call, so a decoder that writes to its input faults.
Decoded Decode(std::span<const uint8_t> stream, const DecodeOptions& options);

// This machine with another arithmetic and number of processors. 1, 2 and 3 processors give 0, 1 and 2 workers.
Processor ProcessorWith(SimdLevel level, int count = 1);

// The instruction sets that this machine can run, the portable one first.
std::vector<InstructionSet> AvailableInstructionSets();

}  // namespace vexa::test
