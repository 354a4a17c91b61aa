/*
 * Writes bare markers and whole segments to an output sink, giving up at the first failed write.
 */
#include "codec/encode/segment_writer.h"

#include "codec/result.h"

namespace vexa {

Result WriteMarker(OutputSink& sink, Marker marker) {
    return WriteOutputBytes(sink, std::array{kMarkerPrefix, static_cast<uint8_t>(marker)});
}

Result WriteSegment(OutputSink& sink, Marker marker, const SegmentBody& body, std::span<const uint8_t> data) {
    // Checked before the marker goes out, so a rejected payload writes nothing. The length field
    // counts itself: 5 payload bytes give 7.
    if (data.size() > kMaxSegmentPayload - body.View().size()) return Result::UnsupportedStream;
    const size_t length = kSegmentLengthSize + body.View().size() + data.size();
    RETURN_IF_ERROR(WriteMarker(sink, marker));
    RETURN_IF_ERROR(
        WriteOutputBytes(sink, std::array{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}));
    RETURN_IF_ERROR(WriteOutputBytes(sink, body.View()));
    return WriteOutputBytes(sink, data);
}

}  // namespace vexa
