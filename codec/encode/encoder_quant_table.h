// The form in which the forward DCT takes a quantisation table.

#pragma once

#include "codec/block.h"
#include "codec/tables.h"

namespace vexa {

// Each entry is a quantiser's reciprocal, with the scale that the transform leaves at its position.
struct EncoderQuantTable {
    Block multipliers;            // Row-major.
    Block transposedMultipliers;  // The vector kernels leave a block transposed.
};

// No entry of the table may be zero.
void BuildQuantTable(const QuantTable& table, EncoderQuantTable& built);

}  // namespace vexa
