/*
 * Feeds the decoder bytes from a callback or from memory, a chunk at a time, under one cursor.
 * Reads go through GetInputBytes, which has ReadChunk fetch more once the cursor stands at the end
 * of the chunk; seeks turn to ReadChunk only for positions outside it. ReadChunk also undoes the
 * payload transform, so the readers above it see plain bytes. A view from GetInputBytes is good
 * until the next chunk is read, and its taker must advance the cursor itself.
 */
#include "codec/decode/input_source.h"

#include <algorithm>
#include <array>

#include "codec/markers.h"
#include "codec/result.h"

namespace vexa {
namespace {

// Reading on is cheaper for a file than a positioned request, up to about this distance.
constexpr int64_t kShortSeekDistance = 512;
constexpr size_t kSegmentBufferSize = 1 << 16;
// The payload is copied on in pieces that stay in the cache until the bit reader has taken them.
constexpr uint32_t kPlainChunkSize = 1 << 16;

bool IsInMemory(const InputSource& input) {
    return !input.memory.bytes.empty();
}

int64_t ChunkEnd(const InputSource& input) {
    return input.chunkPosition + static_cast<int64_t>(input.chunk.bytes.size());
}

// Only the start is compared, as a range set here runs to the end. With a start of 1000, 100 bytes
// at 900 stop just short of it, and 101 reach it.
bool ReachesPayload(const InputSource& input, int64_t position, int64_t size) {
    return !input.payload.Empty() && position + size > input.payload.start;
}

// Only a chunk that the payload range reaches is a copy.
bool IsCallersMemory(const InputSource& input) {
    return IsInMemory(input) && !ReachesPayload(input, input.chunkPosition, std::ssize(input.chunk.bytes));
}

// The caller's bytes are never written, so the transform is undone in a copy.
Result UndoPayloadTransform(InputSource& input) {
    const std::span<const uint8_t> stored = input.chunk.bytes;
    if (!ReachesPayload(input, input.chunkPosition, std::ssize(stored))) return Result::Ok;
    if (input.plainChunk.Size() < stored.size()) {
        RETURN_IF_ERROR(input.plainChunk.Allocate(std::max<size_t>(stored.size(), kPlainChunkSize)));
    }
    const std::span<uint8_t> plain = input.plainChunk.Span().first(stored.size());
    CopyWithPayloadTransform(stored, plain, input.chunkPosition, input.payload);
    input.chunk.bytes = plain;
    return Result::Ok;
}

Result ReadChunk(InputSource& input, int64_t position) {
    // Without a chunk in hand, nothing says where the source stands.
    const bool continues = position == ChunkEnd(input) && !input.chunk.bytes.empty();
    input.chunk = {};
    input.chunkPosition = position;
    input.cursor = 0;
    // The chunk is kept small as soon as one of full size could touch the payload. With the
    // payload at 2,000,000 and a read at 1,000,000, a full chunk would end at 2,048,576, so 65,536
    // bytes are asked for; these stop short of the payload and need no copy.
    const uint32_t wanted = ReachesPayload(input, position, kMaxChunkSize) ? kPlainChunkSize : kMaxChunkSize;
    RETURN_IF_ERROR(input.read(continues ? kContinue : position, wanted, input.chunk));
    // An empty chunk is an error only if the source marks it as the last. Otherwise GetInputBytes
    // passes it on as the end of the input.
    if (input.chunk.bytes.empty() && input.chunk.last) return Result::BytesMissing;
    return UndoPayloadTransform(input);
}

Result Copy(InputSource& input, std::span<uint8_t> destination, Result whenShort) {
    while (!destination.empty()) {
        std::span<const uint8_t> bytes;
        RETURN_IF_ERROR(GetInputBytes(input, bytes));
        if (bytes.empty()) return whenShort;
        const size_t count = std::min(bytes.size(), destination.size());
        std::copy_n(bytes.begin(), count, destination.begin());
        input.cursor += count;
        destination = destination.subspan(count);
    }
    return Result::Ok;
}

}  // namespace

Result MemorySourceRead(MemorySource& source, int64_t position, uint32_t wanted, Chunk& chunk) {
    const auto size = static_cast<int64_t>(source.bytes.size());
    source.position = std::clamp<int64_t>(position == kContinue ? source.position : position, 0, size);
    const int64_t end = source.limit != 0 ? std::min(source.limit, size) : size;
    // A position behind the limit gives an empty chunk: with 100 bytes, a limit of 40 and position
    // 60, the -20 is raised to 0. The end shows only as an empty chunk, since `last` is not set
    // here.
    const int64_t length = std::clamp<int64_t>(end - source.position, 0, wanted);
    chunk = {source.bytes.subspan(static_cast<size_t>(source.position), static_cast<size_t>(length)), false};
    source.position += length;
    return Result::Ok;
}

void SetMemorySource(InputSource& input, std::span<const uint8_t> bytes) {
    input.payload = {};
    input.memory = {bytes, 0, static_cast<int64_t>(bytes.size())};
    // The callback keeps a reference to input.memory, so the InputSource has to stay in place
    // while this callback is in use.
    input.read = [&source = input.memory](int64_t position, uint32_t wanted, Chunk& chunk) {
        return MemorySourceRead(source, position, wanted, chunk);
    };
    RewindInput(input);
}

// The source and the payload range stay. With the chunk gone, the next read names position 0
// instead of kContinue.
void RewindInput(InputSource& input) {
    input.chunk = {};
    input.chunkPosition = 0;
    input.cursor = 0;
    input.budgetEnd = InputSource::kNoBudget;
}

Result SetPayloadTransformRange(InputSource& input, int64_t start) {
    if (!input.payload.Empty()) return Result::Ok;
    input.payload = {start, PayloadRange::kToTheEnd};
    // The chunk in hand holds the bytes as they are stored.
    return ReachesPayload(input, input.chunkPosition, std::ssize(input.chunk.bytes)) ? RefreshChunk(input) : Result::Ok;
}

Result SeekInput(InputSource& input, int64_t position) {
    if (position < 0) return Result::BytesMissing;
    const int64_t gap = position - ChunkEnd(input);
    // A short way ahead, the next chunk is read in order: if this one ends at 1000 and the target
    // is 1300, the new one starts at 1000 and the cursor lands on 300. If it ends too soon, the
    // positioned read below follows.
    if (gap > 0 && gap < kShortSeekDistance) RETURN_IF_ERROR(ReadChunk(input, ChunkEnd(input)));
    if (position < input.chunkPosition || position > ChunkEnd(input)) {
        RETURN_IF_ERROR(ReadChunk(input, position));
        if (input.chunk.bytes.empty()) return Result::BytesMissing;
    }
    input.cursor = static_cast<size_t>(position - input.chunkPosition);
    return Result::Ok;
}

Result SkipInput(InputSource& input, int64_t distance) {
    return SeekInput(input, InputPosition(input) + distance);
}

Result RefreshChunk(InputSource& input) {
    const int64_t position = InputPosition(input);
    // With no chunk in hand, ReadChunk asks for the position itself, even where it equals
    // ChunkEnd.
    input.chunk = {};
    return ReadChunk(input, position);
}

Result GetInputBytes(InputSource& input, std::span<const uint8_t>& bytes) {
    bytes = {};
    // A spent budget looks like the end of the input but leaves chunk and cursor alone, so reading
    // can go on once budgetEnd is raised.
    const int64_t budget = input.budgetEnd - InputPosition(input);
    if (budget <= 0) return Result::Ok;
    if (input.cursor == input.chunk.bytes.size() && !input.chunk.last) {
        RETURN_IF_ERROR(ReadChunk(input, ChunkEnd(input)));
    }
    bytes = input.chunk.bytes.subspan(input.cursor);
    if (budget < static_cast<int64_t>(bytes.size())) bytes = bytes.first(static_cast<size_t>(budget));
    return Result::Ok;
}

Result ReadByte(InputSource& input, int& byte) {
    std::span<const uint8_t> bytes;
    RETURN_IF_ERROR(GetInputBytes(input, bytes));
    byte = bytes.empty() ? kEndOfInput : bytes[0];
    if (!bytes.empty()) ++input.cursor;
    return Result::Ok;
}

Result ReadInputExact(InputSource& input, std::span<uint8_t> destination) {
    return Copy(input, destination, Result::BytesMissing);
}

Result ReadHeaderBytes(InputSource& input, std::span<uint8_t> destination) {
    return Copy(input, destination, Result::InputEndedInSegment);
}

Result ReadSegmentLength(InputSource& input, int& length) {
    std::array<uint8_t, kSegmentLengthSize> field{};
    RETURN_IF_ERROR(ReadHeaderBytes(input, field));
    // The field counts itself: a stored 16 gives 14, and the largest, 65535, gives 65533, which
    // still fits segmentBuffer.
    length = ByteView(field).BigEndian16(0) - kSegmentLengthSize;
    return Result::Ok;
}

// The length must not be negative, as it becomes an unsigned size, nor above kSegmentBufferSize
// where the payload is copied.
Result ReadSegmentPayload(InputSource& input, int length, ByteView& payload) {
    const auto size = static_cast<size_t>(length);
    std::span<const uint8_t> bytes;
    // Fetches the next chunk if this one is used up, so that the test below judges the chunk in
    // which the payload starts.
    RETURN_IF_ERROR(GetInputBytes(input, bytes));
    // The caller's memory outlasts any chunk. Not copying also keeps it cheap to step back into a long segment.
    if (IsCallersMemory(input) && size <= bytes.size()) {
        payload = ByteView(bytes.first(size));
        input.cursor += size;
        return Result::Ok;
    }
    if (input.segmentBuffer.Empty()) RETURN_IF_ERROR(input.segmentBuffer.Allocate(kSegmentBufferSize));
    const std::span<uint8_t> copy = input.segmentBuffer.Span().first(size);
    payload = ByteView(copy);
    return ReadHeaderBytes(input, copy);
}

Result ReadMarkerSegment(InputSource& input, ByteView& payload) {
    int length = 0;
    RETURN_IF_ERROR(ReadSegmentLength(input, length));
    return length < 0 ? Result::UnsupportedStream : ReadSegmentPayload(input, length, payload);
}

}  // namespace vexa
