// What the encoder's format codes and qualities stand for.

#pragma once

#include <cstdint>

#include "codec/codec.h"
#include "codec/context.h"

namespace vexa {

enum class QualityRule {
    Presets,  // The quality chooses the sampling too, and may halve the height. Negative ones name presets.
    Lossy,
    LossyOrLossless,
};

struct EncoderFormat {
    int code = 0;
    Container container = Container::PRAX;
    QualityRule qualityRule = QualityRule::Presets;
    ColorType colorType = ColorType::Gray;  // For colour input, unless the quality chooses.
    StreamFlags flags;
    int requiredDepth = 0;  // Zero if any will do.
};

// Null for a code that the encoder does not know.
const EncoderFormat* FindEncoderFormat(int code);

struct CodingChoice {
    ColorType colorType = ColorType::Gray;
    int quality = 0;          // What the quantisation tables are scaled by.
    bool halfHeight = false;  // Only the even rows are coded.
};

// A frame of very few rows is never halved, and is quantised twice as coarsely instead.
Result SelectCompressionColorType(int format, int depth, int quality, int64_t frameRows, CodingChoice& choice);

// Tells ahead of time whether a bitmap would be coded at half its height.
Result SelectColorTypeForBitmap(int format, const BitmapInfoHeader& header, int quality, bool& halfHeight);

}  // namespace vexa
