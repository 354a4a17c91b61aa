// Tolerant equality of media types: two video types are equivalent when they describe the same pictures, however
// their format blocks spell it. A malformed video block is equivalent to nothing.

#pragma once

#include <span>

#include "support/media_types/media_type_holder.h"

namespace vexa {

bool MediaTypesEquivalent(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);
inline bool MediaTypesDiffer(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    return !MediaTypesEquivalent(a, b);
}

// Looks only at the format blocks, which may be of different kinds.
bool VideoFormatsEquivalent(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

// An edge of 0 stands for the edge of the whole bitmap.
bool RectsEquivalent(const RECT& a, const RECT& b, const BITMAPINFOHEADER& header);

bool FormatBlocksEqual(std::span<const BYTE> a, std::span<const BYTE> b);

}  // namespace vexa
