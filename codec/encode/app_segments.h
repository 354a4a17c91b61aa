// The application segments and comments that the encoder writes: JFIF, JFXX, AVI1, Exif, NITF and Adobe.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "codec/encode/output_sink.h"
#include "codec/frame.h"
#include "codec/markers.h"
#include "codec/memory.h"

namespace vexa {

struct EncoderContext;

// Supplies a thumbnail or a PRAX user block for APP0, and Exif data for APP1, or leaves the block empty. A thumbnail is
// a JPEG stream, or else starts with a byte each for its width, its height and its bits a pixel.
using EncoderMarkerCallback = std::function<Result(Marker marker, HeapArray<uint8_t>& block)>;

// What a caller may ask for.
struct HeaderRequest {
    EncoderMarkerCallback markerCallback;
    bool jfxxThumbnail = false;
    std::string_view comment;  // Cut to what one segment holds.
    bool fieldBit = false;     // Passed on in the PRAX stream prefix.
    bool compactPRAXHeader = false;
};

// Leaves the block empty if there is no callback.
Result RequestUserBlock(const HeaderRequest& request, Marker marker, HeapArray<uint8_t>& block);

// For APP0, APP1, APP6, APP14, and COM with the caller's comment. Writes nothing where there is nothing to say.
Result WriteAPPnSegment(EncoderContext& context, Marker marker);

Result WriteVersionComment(OutputSink& sink);

// Changes to dots a centimetre if dots an inch do not fit in 16 bits, and then limits to that.
Density ComputeJFIFDensity(Density density);

// Pads a motion-JPEG image, the first `size` bytes of `buffer`, and enters both sizes in its AVI1 payload.
Result FinishAVI1Image(std::span<uint8_t> buffer, size_t payloadPosition, size_t& size);

}  // namespace vexa
