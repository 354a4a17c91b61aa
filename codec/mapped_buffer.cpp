/*
 * Provides a large byte buffer, on the heap if possible and otherwise in a mapping seen through a
 * movable view. Create comes first; GetRange then moves the view when a request falls outside it.
 */
#include "codec/mapped_buffer.h"

#include <algorithm>

#include "codec/arithmetic.h"
#include "codec/result.h"

namespace vexa {

Result MappedBuffer::Create(uint64_t size) {
    Free();
    // Set before MapView, which limits the view by it.
    size_ = size;
    if (size < UINT32_MAX && heap_.Allocate(DivideRoundingUp(size, sizeof(Block))) == Result::Ok) {
        // This view spans the whole buffer, so GetRange never has to map for heap memory.
        view_ = {reinterpret_cast<uint8_t*>(heap_.Data()), static_cast<size_t>(size)};
        return Result::Ok;
    }
    // There is no third resort: the decoder leaves no temporary file on its host's disk.
    if (mapping_.Create(size) && MapView(0, 1) == Result::Ok) return Result::Ok;
    Free();
    return Result::NoMemory;
}

Result MappedBuffer::Zero() {
    std::span<uint8_t> bytes;
    // Each step clears all that the view offers, not just the one byte asked for.
    for (uint64_t position = 0; position < size_; position += bytes.size()) {
        RETURN_IF_ERROR(GetRange(position, 1, bytes));
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    return Result::Ok;
}

void MappedBuffer::Free() {
    heap_.Free();
    mapping_.Close();
    size_ = 0;
    view_ = {};
    viewOffset_ = 0;
}

Result MappedBuffer::GetRange(uint64_t position, uint64_t length, std::span<uint8_t>& bytes) {
    if (size_ == 0) return Result::NoSegmentData;
    // Subtracting avoids the overflow that position + length could have.
    if (position > size_ || length > size_ - position) return Result::InvalidArgument;
    if (position < viewOffset_ || position + length > viewOffset_ + view_.size()) {
        RETURN_IF_ERROR(MapView(position, length));
    }
    // Runs to the end of the view, so it may be longer than `length`.
    bytes = view_.subspan(static_cast<size_t>(position - viewOffset_));
    return Result::Ok;
}

// Prefers a view of one allocation unit or more, and settles for less down to what is needed.
Result MappedBuffer::MapView(uint64_t position, uint64_t length) {
    const uint64_t granularity = GetAllocationGranularity();
    const uint64_t offset = RoundDown(position, granularity);
    const uint64_t needed = position - offset + length;
    if (needed > UINT32_MAX) return Result::NoMemory;
    viewOffset_ = offset;
    for (uint64_t wanted = std::min(std::max(granularity, needed), size_ - offset);; wanted /= 2) {
        // With granularity 65536, position 70000 and length 100, the offset is 65536 and 4564
        // bytes are needed; tries halve from 65536 and end at exactly 4564.
        view_ = mapping_.Map(offset, static_cast<size_t>(std::max(wanted, needed)));
        if (!view_.empty()) return Result::Ok;
        if (wanted <= needed) return Result::NoMemory;
    }
}

}  // namespace vexa
