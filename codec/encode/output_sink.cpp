/*
 * Moves the encoder's bytes into chunks that a write callback supplies, and keeps track of the
 * stream position across them. When a chunk is full, committed or left by a seek, the callback
 * learns how many of its bytes are final and hands out the next one. The position is the chunk's
 * start plus the bytes used in it. A ready-made callback serves a single memory buffer.
 */
#include "codec/encode/output_sink.h"

#include <algorithm>

#include "codec/result.h"

namespace vexa {
namespace {

Result TakeChunk(OutputSink& sink, int64_t position, size_t committed) {
    // Dropped before the call, so that after a failure the sink has no room and the same bytes
    // cannot be committed twice.
    sink.chunk = {};
    sink.used = 0;
    if (!sink.write) return Result::NoCallback;
    std::span<uint8_t> chunk;
    RETURN_IF_ERROR(sink.write({WriteOperation::NextChunk, position, committed, sink.payloadRange}, chunk));
    if (!chunk.data() || chunk.empty()) return Result::BytesMissing;
    sink.chunk = chunk;
    return Result::Ok;
}

}  // namespace

void ResetOutput(OutputSink& sink) {
    sink.payloadRange = {};
    sink.chunkStart = 0;
    sink.chunk = {};
    sink.used = 0;
}

int64_t GetOutputPosition(const OutputSink& sink) {
    return sink.chunkStart + static_cast<int64_t>(sink.used);
}

Result CommitOutputChunk(OutputSink& sink) {
    if (sink.used == 0) return Result::Ok;
    // Must precede TakeChunk, which sets `used` to zero.
    sink.chunkStart = GetOutputPosition(sink);
    return TakeChunk(sink, kCurrentPosition, sink.used);
}

Result AdvanceOutput(OutputSink& sink, size_t count) {
    if (count > sink.Room().size()) return Result::InvalidOperation;
    sink.used += count;
    return sink.Room().empty() ? CommitOutputChunk(sink) : Result::Ok;
}

Result SeekOutput(OutputSink& sink, int64_t position) {
    if (position == kCurrentPosition) position = GetOutputPosition(sink);
    if (position == GetOutputPosition(sink) && !sink.Room().empty()) return Result::Ok;
    RETURN_IF_ERROR(CommitOutputChunk(sink));
    sink.chunkStart = position;
    // The chunk held by now has no bytes to commit, whether the commit above has just fetched it
    // or it was still untouched.
    return TakeChunk(sink, position, 0);
}

Result SkipOutput(OutputSink& sink, int64_t offset) {
    const int64_t position = GetOutputPosition(sink) + offset;
    // A target of -1 must not reach SeekOutput, which would take it for kCurrentPosition.
    return position < 0 ? Result::InvalidArgument : SeekOutput(sink, position);
}

Result RewindOutput(OutputSink& sink) {
    return SeekOutput(sink, 0);
}

Result WriteOutputBytes(OutputSink& sink, std::span<const uint8_t> bytes) {
    // Ensures that there is room, as the loop would otherwise copy zero bytes for ever.
    RETURN_IF_ERROR(SeekOutput(sink, kCurrentPosition));
    while (!bytes.empty()) {
        const size_t count = std::min(bytes.size(), sink.Room().size());
        std::copy_n(bytes.data(), count, sink.Room().data());
        bytes = bytes.subspan(count);
        RETURN_IF_ERROR(AdvanceOutput(sink, count));
    }
    return Result::Ok;
}

Result PatchStreamLength(OutputSink& sink, uint32_t length) {
    RETURN_IF_ERROR(RewindOutput(sink));
    return WriteOutputRecord(sink, length);
}

// Commits nothing, so bytes still in the chunk must be committed beforehand.
Result CloseOutput(OutputSink& sink) {
    if (!sink.write) return Result::NoCallback;
    std::span<uint8_t> none;
    return sink.write({WriteOperation::Close, kCurrentPosition, 0, sink.payloadRange}, none);
}

Result MemorySinkWrite(MemorySink& memory, const WriteRequest& request, std::span<uint8_t>& chunk) {
    if (request.operation == WriteOperation::Close) return Result::Ok;
    if (request.position != kCurrentPosition) {
        // The cast turns a negative position into a huge one, which fails the same test.
        if (static_cast<uint64_t>(request.position) > memory.buffer.size()) return Result::OutputOverflow;
        memory.position = static_cast<size_t>(request.position);
    }
    const std::span<uint8_t> rest = memory.buffer.subspan(memory.position);
    if (request.committed > rest.size()) return Result::OutputOverflow;
    ApplyPayloadTransform(rest.first(request.committed), static_cast<int64_t>(memory.position), request.payloadRange);
    memory.position += request.committed;
    // Going back to patch the start of the stream must not shrink the size.
    memory.bytesWritten = std::max(memory.bytesWritten, memory.position);
    chunk = rest.subspan(request.committed);
    return Result::Ok;
}

void AttachMemorySink(OutputSink& sink, MemorySink& memory) {
    sink.write = [&memory](const WriteRequest& request, std::span<uint8_t>& chunk) {
        return MemorySinkWrite(memory, request, chunk);
    };
}

}  // namespace vexa
