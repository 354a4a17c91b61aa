// Reads the two forms of a PRAX stream's description, and undoes the payload transform of the data behind it.

#pragma once

#include "codec/codec.h"

namespace vexa {

struct DecoderContext;

// The header of 24 or 46 bytes in the stream.
Result ReadPRAXHeader(DecoderContext& context);

// The side header that the caller gave, and the frame's prefix.
Result ReadPRAXSideHeader(DecoderContext& context);

}  // namespace vexa
