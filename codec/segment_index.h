// Where each cell of a tiled image lies in the stream.

#pragma once

#include <algorithm>
#include <cstdint>

#include "codec/memory.h"
#include "codec/result.h"

namespace vexa {

struct IndexedSegment {
    int64_t offset;
    int64_t length;
};

using SegmentIndex = HeapArray<IndexedSegment>;

inline Result AllocSegmentLists(SegmentIndex& index, int64_t count) {
    RETURN_IF_ERROR(index.Allocate(static_cast<uint64_t>(count)));
    std::fill_n(index.Data(), index.Size(), IndexedSegment{});
    return Result::Ok;
}

}  // namespace vexa
