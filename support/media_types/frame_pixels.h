// Paints and copies the pixels of uncompressed frames.

#pragma once

#include <span>

#include "support/media_types/media_type_holder.h"

namespace vexa {

// Black is Y 16 with chroma 128 in the common packed 4:2:2 and planar 4:2:0 subtypes, and zeros in any other.
void FillBlack(const AM_MEDIA_TYPE& type, std::span<BYTE> frame);

// Fills the sample's actual data length.
HRESULT FillBlack(const AM_MEDIA_TYPE& type, IMediaSample* sample);

// Returns 0, or -1 for a null pointer. A stride is negative for bottom-up rows, and `rowBytes` may share its sign.
int CopyRows(const BYTE* source, int sourceStride, BYTE* target, int targetStride, int rows, int rowBytes);

// Reverses the order of contiguous rows.
void CopyRowsFlipped(BYTE* target, const BYTE* source, int rowBytes, int rows);

}  // namespace vexa
