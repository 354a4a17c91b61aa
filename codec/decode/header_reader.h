// Reads the marker segments in front of an image's first scan, with the patience that Motion-JPEG writers need.

#pragma once

#include <cstdint>
#include <functional>

#include "codec/codec.h"
#include "codec/decode/byte_view.h"

namespace vexa {

struct DecoderContext;

// Is shown each segment of the header; anything but Ok ends the header with that result. A container's reader fills the
// segment index from here, because an image starts without one.
using MarkerCallback = std::function<Result(int code, ByteView payload)>;

struct HeaderOptions {
    MarkerCallback markerCallback;
    const PRAXSideHeader* sideHeader = nullptr;
    int searchWindow = 4000;          // The bytes in which a marker is looked for. It grows at the first APPn.
    bool isSecondField = false;       // Of a frame with two images.
    bool notifyStartOfImage = false;  // Once, although table segments have no SOI.
};

struct SegmentsSeen {
    bool dht = false;
    bool dqt = false;
    bool sos = false;
    bool frame = false;          // Its precision and process are known, from a SOF or from a PRAX header.
    size_t longestEarlyDHT = 0;  // The longest DHT payload in front of that.
};

// From the start of a JPEG stream through its first SOS.
Result ReadFrameHeader(DecoderContext& context);

// The segments behind a 46-byte PRAX header, through the SOS. Nothing but tables and comments is allowed there.
Result ReadTableSegments(DecoderContext& context);

// A block of tables that a container keeps apart from its images.
Result ReadTablesAt(DecoderContext& context, int32_t offset, uint32_t size, SegmentsSeen& seen);

}  // namespace vexa
