// Decodes lossless scans (T.81 Annex H), a row at a time. Samples are written as they were coded: there is no colour
// transform and no scaling.

#pragma once

#include <cstdint>

#include "codec/memory.h"

namespace vexa {

struct DecoderContext;

// The samples of the scan's components, interleaved, and before the point transform is undone.
struct LosslessRows {
    HeapArray<uint16_t> current;
    HeapArray<uint16_t> previous;
    int decodedPixels = 0;  // Of the current row: fewer than its width where the input ended.
};

Result StartLosslessImage(DecoderContext& context);

// Decodes the current band, and writes what the crop window shows of it into `row`, which may be null.
Result DecodeLosslessRows(DecoderContext& context, uint8_t* row);

}  // namespace vexa
