// What application segments and comments say about a frame: JFIF, AVI1, QuickTime Motion-JPEG, Adobe and others.

#pragma once

#include <cstdint>

#include "codec/context.h"
#include "codec/decode/byte_view.h"
#include "codec/markers.h"

namespace vexa {

struct StreamConventions {
    uint32_t firstImageSize = 0;  // With its padding: where the second field begins. Zero when not announced.
    uint32_t secondImageSize = 0;
    int adobeVersion = 0;
    int adobeTransform = 0;
    int headerMode = 1;
    uint8_t fieldFlags = 0;  // Of a PRAX prefix.
};

inline constexpr int kMakerHeaderMode = 4;

// A marker callback takes QuickTime's field offsets into its own hands.
void ParseAPPn(Marker marker, ByteView payload, bool hasMarkerCallback, CJPEGContext& context,
               StreamConventions& conventions);

// The part of a segment that a marker callback is shown.
ByteView CallbackPayload(Marker marker, ByteView payload);

void ParseCOM(ByteView payload, OptionFlags& options, StreamConventions& conventions);

// Its writer puts the scan's data apart from the tables.
bool IsWangComment(ByteView payload);

// Decides whether four components are CMYK or YCCK.
void SetColorTransformFlags(CJPEGContext& context, const StreamConventions& conventions);

}  // namespace vexa
