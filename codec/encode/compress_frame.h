// CompressFrame for callers that choose the arithmetic and the instructions themselves.

#pragma once

#include <cstdint>

#include "codec/codec.h"
#include "codec/processor.h"

namespace vexa {

int CompressFrame(const uint8_t* rows, const BitmapInfoHeader* header, uint8_t* out, uint32_t* size, int quality,
                  uint32_t flags, int format, const uint8_t* rows2, int rows2Count, const Processor& processor);

}  // namespace vexa
