// Lossless scans (T.81 Annex H). A sample is predicted from the one to its left, the first of a row from the one above.

#pragma once

#include <cstdint>

#include "codec/encode/symbol_writer.h"

namespace vexa {

struct EncoderContext;

// The left neighbours are the entropy coder's predictors. Both are kept less the start value 2^(P - 1), so that they
// begin and restart at zero like those of any other scan.
struct LosslessState {
    DCPredictors firstColumn{};  // Of the row above.
    bool startsRow = true;
    bool startsInterval = true;
};

// Codes `count` pixels of a row. Result::UnknownFormat unless the ColorType is a lossless one.
Result CompressLosslessRows(EncoderContext& context, const uint8_t* row, int count);

}  // namespace vexa
