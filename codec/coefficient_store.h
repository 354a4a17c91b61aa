// Holds the coefficients of a whole image for the passes of a progressive or multi-scan frame.

#pragma once

#include <cstdint>
#include <span>

#include "codec/block.h"
#include "codec/color_geometry.h"
#include "codec/frame.h"
#include "codec/mapped_buffer.h"

namespace vexa {

// MCUs in raster order, each with its blocks in stream order, each block in zigzag order.
struct CoefficientStore {
    MappedBuffer buffer;
    int mcusPerRow = 0;
    int blocksPerRow = 0;
};

// Every coefficient starts as zero.
Result AllocCoefficientStore(const FrameDescription& frame, const ColorGeometry& geometry, CoefficientStore& store);

// Leaves the zeroing to the caller.
Result CreateCoefficientStore(const FrameDescription& frame, const ColorGeometry& geometry, CoefficientStore& store);

// The blocks stay where they are until the next call.
Result GetMcuRow(CoefficientStore& store, int mcuRow, std::span<Block>& blocks);

}  // namespace vexa
