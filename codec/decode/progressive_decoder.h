// Decodes progressive and multi-scan images: each scan adds to the coefficient store, band by band, and an output pass
// turns the store into pixels.

#pragma once

#include "codec/decode/reconstruction.h"
#include "codec/mapped_buffer.h"

namespace vexa {

struct DecoderContext;

struct ProgressiveState {
    MappedBuffer nonZeroMasks;  // One for each block of the store: see StoredBlock.
    bool outputAfterBand = false;
};

Result StartProgressiveImage(DecoderContext& context);

// Also writes the band's pixels, if the scan is one after which the image is shown.
Result DecodeProgressiveScanBand(DecoderContext& context, const BandTarget& target);
Result OutputProgressiveBand(DecoderContext& context, const BandTarget& target);

}  // namespace vexa
