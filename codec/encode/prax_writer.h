// What surrounds the entropy-coded data of a PRAX image.

#pragma once

#include "codec/codec.h"

namespace vexa {

struct EncoderContext;

// Refuses an image that PRAX has no way to describe.
Result CheckPRAXImage(const EncoderContext& context);

// Each of the three starts the payload transform behind itself and its user block. The headers go on to the tables.
Result WritePRAXHeader(EncoderContext& context);
Result WritePRAXHeader14(EncoderContext& context);
Result WritePRAXStreamPrefix(EncoderContext& context);

// Ends the entropy-coded data, and enters the length in a prefix.
Result WriteEndOfStream(EncoderContext& context);

}  // namespace vexa
