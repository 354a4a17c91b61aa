// From coefficients to the caller's pixels: dequantisation, inverse DCT, colour conversion and clipping. The
// sequential, pooled and progressive decoders all end here.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/band_plan.h"
#include "codec/context.h"
#include "codec/decode/kernels/kernel_table.h"
#include "codec/decode/quant_record.h"

namespace vexa {

// Where one MCU row of a tile goes.
struct BandTarget {
    int originX = 0;  // Of the tile, in the image.
    int originY = 0;
    BandRect visible = kEmptyRect;             // The pixels to write, relative to the origin.
    std::array<uint8_t*, kMaxMcuSide> rows{};  // rows[i] addresses the pixel (visible.x0, visible.y0 + i).
};

// The samples of so many blocks wait between the inverse DCT and the converter, which keeps them in the first cache.
inline constexpr int kBlocksPerBatch = 96;

// All that ReconstructMcus reads. It does not change while workers run, so they share it without a lock.
struct Reconstruction {
    TablePointers<QuantRecord> quant{};
    InverseDCTRoutine inverseDCT = nullptr;
    OutputConverter convert = nullptr;
    ConverterSetup setup;
    int mcusPerBatch = 0;
    std::array<uint8_t, kBlocksPerBatch> componentOfBlock{};
};

// Chooses the kernels for the context's frame, geometry, flags and processor. The caller sets `quant`.
Reconstruction PlanReconstruction(const CJPEGContext& context, int adobeTransform);

// Writes the visible part of the tile's MCUs from `firstMcu` on. `blocks` holds whole MCUs of row-major coefficients.
void ReconstructMcus(const Reconstruction& plan, std::span<const Block> blocks, int firstMcu, const BandTarget& target);

}  // namespace vexa
