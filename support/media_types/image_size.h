// Row strides and image sizes of the pixel formats. A negative width, and a stride or size that does not fit in 32
// bits, give VFW_E_INVALID_MEDIA_TYPE. The sign of a height tells only the order of the rows.

#pragma once

#include "support/media_types/pixel_format.h"

namespace vexa {

// `size` may be null.
HRESULT CalcStrideAndSize(PixelFormat format, LONG width, LONG height, WORD bitCount, bool planar, LONG& stride,
                          DWORD* size);

// 0 where CalcStrideAndSize fails.
LONG GetStride(PixelFormat format, LONG width, WORD bitCount, bool planar);

// CalcStrideAndSize with the format's own bit count and planar flag.
HRESULT GetStrideAndSize(PixelFormat format, LONG width, LONG height, LONG* stride, DWORD* size);

enum class Rounding { Down, Up };

struct FrameGeometry {
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
    DWORD size = 0;
    WORD bitCount = 0;
    DWORD compression = BI_RGB;
};

// Rounds both sides to the format's subsampling. E_INVALIDARG when the format is unknown or a side becomes 0.
HRESULT GetAlignedFrameGeometry(PixelFormat format, LONG width, LONG height, Rounding rounding,
                                FrameGeometry& geometry);

// The size of one frame of the type, with both sides rounded up.
HRESULT GetTypeImageSize(const AM_MEDIA_TYPE& type, DWORD& size);

}  // namespace vexa
