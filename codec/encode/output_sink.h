// Where every byte of the encoder goes: chunks of the output stream that a write callback hands out and takes back.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>

#include "codec/codec.h"
#include "codec/prax_format.h"

namespace vexa {

inline constexpr int64_t kCurrentPosition = -1;

enum class WriteOperation { NextChunk = 0, Close = 5 };

struct WriteRequest {
    WriteOperation operation = WriteOperation::NextChunk;
    int64_t position = kCurrentPosition;  // Where the next chunk must start; by default, behind the committed bytes.
    size_t committed = 0;                 // How many bytes of the last chunk are now final.
    PayloadRange payloadRange;            // The callback transforms the committed bytes that lie in it.
};

// Sets `chunk` to the next writable bytes, which remain the callback's own.
using WriteCallback = std::function<Result(const WriteRequest& request, std::span<uint8_t>& chunk)>;

struct OutputSink {
    WriteCallback write;
    PayloadRange payloadRange;
    int64_t chunkStart = 0;
    std::span<uint8_t> chunk;  // Empty while none is held.
    size_t used = 0;

    std::span<uint8_t> Room() const { return chunk.subspan(used); }
};

// Starts a new stream on the same callback.
void ResetOutput(OutputSink& sink);

int64_t GetOutputPosition(const OutputSink& sink);

// Hands the bytes written so far to the callback and takes the chunk behind them.
Result CommitOutputChunk(OutputSink& sink);

// Accounts for bytes that were written straight into the sink's room.
Result AdvanceOutput(OutputSink& sink, size_t count);

// These three leave the sink with some room at the new position.
Result SeekOutput(OutputSink& sink, int64_t position);
Result SkipOutput(OutputSink& sink, int64_t offset);
Result RewindOutput(OutputSink& sink);

Result WriteOutputBytes(OutputSink& sink, std::span<const uint8_t> bytes);

template <typename Record>
Result WriteOutputRecord(OutputSink& sink, const Record& record) {
    static_assert(std::has_unique_object_representations_v<Record>, "Padding would go into the stream.");
    return WriteOutputBytes(sink, {reinterpret_cast<const uint8_t*>(&record), sizeof record});
}

// Overwrites the first four bytes of the stream.
Result PatchStreamLength(OutputSink& sink, uint32_t length);

Result CloseOutput(OutputSink& sink);

// An output stream in one buffer of the caller's.
struct MemorySink {
    std::span<uint8_t> buffer;
    size_t position = 0;
    size_t bytesWritten = 0;
};

Result MemorySinkWrite(MemorySink& memory, const WriteRequest& request, std::span<uint8_t>& chunk);

// `memory` must outlive the sink's use.
void AttachMemorySink(OutputSink& sink, MemorySink& memory);

}  // namespace vexa
