// Converts format blocks between VIDEOINFOHEADER and VIDEOINFOHEADER2, and from the MPEG-2 and grey blocks. Where the
// source does not hold what its bitmap header declares, or the target has no room for it, the result is
// VFW_E_INVALID_MEDIA_TYPE and nothing is written.

#pragma once

#include <span>

#include "support/media_types/media_type_holder.h"

namespace vexa {

// A VIDEOINFOHEADER has no picture aspect. Fit enlarges the bitmap until square pixels give the same shape.
enum class PictureAspect { Drop, Fit };

// Whether the palette or the colour masks are copied, and with them any extension of the bitmap header.
enum class ColorTable { Omit, Copy };

// Copies an extension of the bitmap header even when the colour table is omitted.
HRESULT VideoInfoToVideoInfo2(std::span<BYTE> target, std::span<const BYTE> source, ColorTable table);
HRESULT VideoInfo2ToVideoInfo(std::span<BYTE> target, std::span<const BYTE> source, PictureAspect aspect,
                              ColorTable table);

// The sequence header of an MPEG-2 block becomes an extension of the bitmap header.
HRESULT ConvertTypeToVideoInfo(const AM_MEDIA_TYPE& source, CMediaTypeHolder& target, PictureAspect aspect);

// On failure the holder is unchanged. An MPEG-2 block starts with a VIDEOINFOHEADER2 already, and the second leaves it.
HRESULT MakeVideoInfoInPlace(CMediaTypeHolder& type, PictureAspect aspect);
HRESULT MakeVideoInfo2InPlace(CMediaTypeHolder& type);

// E_INVALIDARG for a block that is shorter than its structure.
HRESULT CopyFormatAsVideoInfo(const AM_MEDIA_TYPE& type, std::span<BYTE> target, ColorTable table);
HRESULT CopyFormatAsVideoInfo2(const AM_MEDIA_TYPE& type, std::span<BYTE> target, ColorTable table);

}  // namespace vexa
