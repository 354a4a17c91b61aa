// The uncompressed video formats that the library knows, and how a media type is recognised as one of them.

#pragma once

#include <cstdint>

#include "support/media_types/media_type_holder.h"

namespace vexa {

enum class PixelFormat : int32_t {
    Rgb32,
    Argb32,
    Rgb24,
    Rgb555,
    Rgb565,
    Rgb8Gray,
    Rgb8Color,
    Rgb4Gray,
    Rgb4Color,
    Rgb1Gray,
    Rgb1Color,
    Gray12,
    Gray16,
    Yuy2,
    Uyvy,
    Yv12,
    Yvyu,
    Iyu2,
    Iyu1,
    Y41p,
    Yvu9,
    Iy41,
    Iuyv,
    I420,
    Iyuv,
    V210,
    Nv12,
    Y800,
    P010,
    Unknown,
};

struct PixelFormatInfo {
    WORD bitCount = 0;
    DWORD compression = BI_RGB;
    bool planar = false;
};

// The pixels that share their chroma, or that are packed together.
struct Subsampling {
    int horizontal = 1;
    int vertical = 1;
};

// Paletted RGB counts as grey only when the format block holds a grey ramp. A malformed block makes any format unknown.
PixelFormat GetPixelFormatIndex(const AM_MEDIA_TYPE& type);

// The format whose FOURCC is this biCompression value, where the code alone settles it.
PixelFormat PixelFormatOfFourcc(DWORD fourcc);

// An unknown format gives VFW_E_INVALID_MEDIA_TYPE and only clears `info.planar`.
HRESULT GetPixelFormatInfo(PixelFormat format, PixelFormatInfo& info);

// GUID_NULL for an unknown format.
const GUID& GetPixelFormatSubtype(PixelFormat format);

// Returns `format`. An unknown format has factors of 1.
PixelFormat GetSubsampling(PixelFormat format, Subsampling& factors);

bool IsRgbSubtype(const AM_MEDIA_TYPE& type);

}  // namespace vexa
