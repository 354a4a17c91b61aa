// The decoder's input: chunks that a callback hands out by 64-bit stream position, and a cursor in the current one.

#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "codec/decode/byte_view.h"
#include "codec/memory.h"
#include "codec/os/os.h"
#include "codec/prax_format.h"

namespace vexa {

inline constexpr uint32_t kMaxChunkSize = 1 << 20;

// As a position: behind the previous chunk.
inline constexpr int64_t kContinue = -1;

struct Chunk {
    std::span<const uint8_t> bytes;  // Valid until the next read.
    bool last = false;
};

// Hands out at most `wanted` bytes, which the decoder only reads.
using ReadCallback = std::function<Result(int64_t position, uint32_t wanted, Chunk& chunk)>;

struct MemorySource {
    std::span<const uint8_t> bytes;
    int64_t position = 0;
    int64_t limit = 0;  // Zero for none.
};

Result MemorySourceRead(MemorySource& source, int64_t position, uint32_t wanted, Chunk& chunk);

struct InputSource : Immovable {
    static constexpr int64_t kNoBudget = INT64_MAX;

    ReadCallback read;
    MemorySource memory;
    PayloadRange payload;  // Where the bytes are stored changed by the payload transform.

    Chunk chunk;
    int64_t chunkPosition = 0;
    size_t cursor = 0;
    int64_t budgetEnd = kNoBudget;  // The header and entropy readers see the input end here.

    // A chunk that the payload range reaches is read into here, with the transform undone, and handed out from here.
    HeapArray<uint8_t> plainChunk;
    HeapArray<uint8_t> segmentBuffer;
};

// Reads from `bytes` from now on, with no payload range.
void SetMemorySource(InputSource& input, std::span<const uint8_t> bytes);
void RewindInput(InputSource& input);

// From `start` to the end of the input, the bytes are handed out with the transform undone, unless a range was set
// already.
Result SetPayloadTransformRange(InputSource& input, int64_t start);

inline int64_t InputPosition(const InputSource& input) {
    return input.chunkPosition + static_cast<int64_t>(input.cursor);
}

Result SeekInput(InputSource& input, int64_t position);
Result SkipInput(InputSource& input, int64_t distance);

// Asks for the bytes at the current position again.
Result RefreshChunk(InputSource& input);

// The unread bytes of the chunk, or of the next one, as far as the budget allows; none at the end of the input. The
// caller takes as many as it likes by advancing the cursor.
Result GetInputBytes(InputSource& input, std::span<const uint8_t>& bytes);

inline constexpr int kEndOfInput = -1;

// Gives a byte or kEndOfInput.
Result ReadByte(InputSource& input, int& byte);

// These two differ in how they report an input that ends too early: BytesMissing, and InputEndedInSegment.
Result ReadInputExact(InputSource& input, std::span<uint8_t> destination);
Result ReadHeaderBytes(InputSource& input, std::span<uint8_t> destination);

// The length field of a marker segment, less its own two bytes: negative for a field that cannot be right.
Result ReadSegmentLength(InputSource& input, int& length);

// The view lasts until the next segment is read.
Result ReadSegmentPayload(InputSource& input, int length, ByteView& payload);

// Both of the above. A length field below two makes the stream unsupported.
Result ReadMarkerSegment(InputSource& input, ByteView& payload);

}  // namespace vexa
