// Codes one image: BeginCompress writes the headers, and CompressRows is called until it has had every row.

#pragma once

#include <cstdint>
#include <span>

#include "codec/band_plan.h"
#include "codec/encode/encoder_context.h"

namespace vexa {

// A context that has finished an image may begin another, as a new stream. An image that is progressive or gathers
// statistics gets no headers: they belong to the pass that writes its scans.
Result BeginCompress(EncoderContext& context);

// The part of the image whose rows CompressRows takes next; empty when there is none.
BandRect CurrentWindow(const EncoderContext& context);

// `rows` are the addresses of the current window's first column, from its top. Sets `next` to the window that follows.
Result CompressRows(EncoderContext& context, std::span<const uint8_t* const> rows, BandRect& next);

// Opens the bit writer for a scan or a tile, with nothing carried over from the one before.
Result StartEntropyCoding(EncoderContext& context);

// Abandons an unfinished image and frees what the context holds for the last one.
void EndCompress(EncoderContext& context);

}  // namespace vexa
