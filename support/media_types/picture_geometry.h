// Reads the size, the shape and the visible part of the picture out of a video type.

#pragma once

#include "support/media_types/media_type_holder.h"

namespace vexa {

// The height keeps its sign, and a block without a picture aspect gives its size as the aspect. E_UNEXPECTED for an
// empty block, E_INVALIDARG for a format type that is not video, VFW_E_INVALID_MEDIA_TYPE for a malformed block.
HRESULT GetPictureSizeAndAspect(const AM_MEDIA_TYPE& type, SIZE& size, SIZE& aspect);

bool IsBottomUpRgbType(const AM_MEDIA_TYPE& type);

// The size of the rectangle, but no more than `limit`. An empty rectangle stands for the whole of `limit`.
SIZE ClampToRect(const RECT& rect, SIZE limit);

struct VisibleGeometry {
    SIZE visible{};
    LONG stride = 0;
    LONG fullHeight = 0;
};

// VFW_E_INVALID_MEDIA_TYPE when the rows of the bitmap do not fit in 32 bits.
HRESULT GetVisibleSizeAndStride(const RECT& rect, const BITMAPINFOHEADER& header, VisibleGeometry& geometry);

// The same for the type's target rectangle. E_INVALIDARG for a short block, and for MPEG-1 as for types without video.
HRESULT GetTypeVisibleSizeAndStride(const AM_MEDIA_TYPE& type, VisibleGeometry& geometry);

// Whether either rectangle picks out something other than the whole bitmap. A type that is refused gives empty ones.
bool HasNonDefaultRects(const AM_MEDIA_TYPE& type, RECT& source, RECT& target);

}  // namespace vexa
