/*
 * Runs the decoder once on a read-only copy of a stream and hands back its result with the whole
 * output buffer. Call picks one of two overloads of DecompressFrame, by whether the options hold a
 * processor, and brings both to a Result.
 */
#include "tests/common/decode.h"

#include <stdexcept>

#include "codec/decode/frame_decoder.h"
#include "tests/common/read_only_memory.h"

namespace vexa::test {
namespace {

Result Call(const ReadOnlyCopy& input, uint8_t* pixels, const DecodeOptions& options) {
    const PRAXSideHeader* sideHeader = options.sideHeader ? &*options.sideHeader : nullptr;
    if (options.processor) {
        return DecompressFrame(*options.processor, input.Bytes(), options.format, sideHeader,
                               {pixels, options.width, options.height, options.bitsPerPixel});
    }
    const int code = DecompressFrame(input.Address(), static_cast<uint32_t>(input.Bytes().size()), pixels,
                                     options.format, options.width, options.height, options.bitsPerPixel, sideHeader);
    // Errors are negative and cast straight to Result. Any other non-negative code would make a
    // meaningless Result, so it throws.
    if (code != kFrameSuccess && code >= 0) throw std::logic_error("DecompressFrame returned an undefined code.");
    return code == kFrameSuccess ? Result::Ok : static_cast<Result>(code);
}

}  // namespace

Decoded Decode(std::span<const uint8_t> stream, const DecodeOptions& options) {
    const ReadOnlyCopy input(stream);
    FrameBuffer frame(options.width, options.height, options.bitsPerPixel);
    const Result result = Call(input, frame.Data().data(), options);
    return {result, std::move(frame)};
}

Processor ProcessorWith(SimdLevel level, int count) {
    return {level, GetInstructionSet(), count};
}

std::vector<InstructionSet> AvailableInstructionSets() {
    std::vector sets = {InstructionSet::Portable, InstructionSet::Sse2, InstructionSet::Avx2};
    // Relies on the enumerators ascending, so that a greater value is a set this machine lacks.
    std::erase_if(sets, [](InstructionSet set) { return set > GetInstructionSet(); });
    return sets;
}

}  // namespace vexa::test
