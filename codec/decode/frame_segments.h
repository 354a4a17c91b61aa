// The segments that describe a frame and its scans: SOF, SOS, DNL and DRI (T.81 B.2).

#pragma once

#include <array>
#include <cstdint>

#include "codec/block.h"
#include "codec/codec.h"
#include "codec/decode/byte_view.h"
#include "codec/flags.h"
#include "codec/frame.h"

namespace vexa {

struct DecoderContext;

// The names by which scans refer to components.
using ComponentIds = std::array<uint8_t, kMaxComponents>;

// Without a frame header to name them, scans count components from 1.
void ResetComponentIds(DecoderContext& context);

Result ParseSOF(DecoderContext& context, ByteView payload);

// A frame header behind the first scan may describe a tile, but may not change the frame.
Result ParseLaterSOF(DecoderContext& context, ByteView payload);

// A first scan that lacks components makes the frame one of several scans.
Result ParseSOS(DecoderContext& context, ByteView payload);

Result ParseDNL(ByteView payload, FrameDescription& frame);
Result ParseDRI(ByteView payload, OptionFlags& options, int& interval);

}  // namespace vexa
