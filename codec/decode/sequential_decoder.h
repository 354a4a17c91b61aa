// Turns one band of a single-scan image into pixels, on the calling thread or with the workers' help.

#pragma once

#include "codec/codec.h"
#include "codec/decode/reconstruction.h"

namespace vexa {

struct DecoderContext;

// Both go on from the band's next MCU, and paint those that a lost restart has skipped.
Result DecodeBandSequential(DecoderContext& context, const BandTarget& target);
Result DecodeBandPooled(DecoderContext& context, const BandTarget& target);

}  // namespace vexa
