// Finding markers in the input, where a writer's lengths cannot be trusted or entropy-coded data lie between.

#pragma once

#include <optional>

#include "codec/decode/input_source.h"
#include "codec/frame.h"
#include "codec/markers.h"

namespace vexa {

// Leaves the input at the next FF D8 FF within `window` bytes; with a negative window, at the last FF D8 that lies no
// further back.
Result FindSOI(InputSource& input, std::optional<uint8_t> requiredFirstByte, int window);

// Leave the input at the next marker, of any kind or of one kind, that begins within `window` bytes.
Result SkipToNextMarker(InputSource& input, int window);
Result FindMarker(InputSource& input, int window, Marker marker);

// Passes over fill bytes and reads the code behind them. Gives nothing at the end of the input.
Result ReadMarkerCode(InputSource& input, std::optional<Marker>& marker);

// Passes over entropy-coded data and reads the marker behind them. Gives nothing at the end of the input.
Result ReadNextMarker(InputSource& input, std::optional<Marker>& marker);

// The markers whose segments can be passed over inside entropy-coded data.
bool IsKnownMarker(Marker marker);

// A tolerant search takes a marker that is not followed by a sound segment for damaged data, and stays behind it.
enum class Tolerance { Strict, Tolerant };
Result SkipMarkerSegment(InputSource& input, Marker marker, Tolerance tolerance);

// These two look ahead from the start of a scan's data and leave the input there.
Result ScanForDNL(InputSource& input, FrameDescription& frame);

// The position behind the image's EOI; failing that, of the next SOI or of the end of the input.
Result FindImageEnd(InputSource& input, int64_t& end);

}  // namespace vexa
