// Builds the media type of an uncompressed video format, and gives one type the display geometry of another.

#pragma once

#include "support/media_types/media_type_holder.h"
#include "support/media_types/pixel_format.h"

namespace vexa {

// The holder's format type, VideoInfo or VideoInfo2, chooses the block. The size is rounded down to what the format can
// hold, and a paletted format gets its standard palette.
HRESULT BuildVideoMediaType(CMediaTypeHolder& type, const GUID& subtype, LONG width, LONG height,
                            REFERENCE_TIME frameTime, PixelFormat format);

// `source` must have a VideoInfo2 block (E_UNEXPECTED). A VideoInfo2 target takes over its flags and picture aspect. A
// target that starts with a VIDEOINFOHEADER has no such fields, and is resized to show that aspect with square pixels.
HRESULT ApplyDisplayGeometry(CMediaTypeHolder& target, const AM_MEDIA_TYPE& source);

}  // namespace vexa
