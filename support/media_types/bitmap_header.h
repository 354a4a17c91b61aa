// Finds the bitmap header and its neighbours in the five kinds of video format block. A block that is short, or that
// does not hold the header and colour table it declares, is refused here, so callers can trust what they are given.

#pragma once

#include <windows.h>

#include <strmif.h>

// These two need the declarations above.
#include <amvideo.h>
#include <dvdmedia.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "support/media_types/fourcc.h"
#include "support/media_types/media_type_holder.h"

namespace vexa {

// Our grey video format. Its block has at least 144 bytes and starts with a VIDEOINFOHEADER.
inline constexpr GUID FORMAT_VGRYVideoInfo = {
    0x5B1E62D0, 0x8C37, 0x4A95, {0xB2, 0xF4, 0x0D, 0x69, 0xE3, 0x1C, 0x7A, 0x58}};
inline constexpr ULONG kGrayVideoInfoSize = 144;
inline constexpr DWORD kGrayVideoFourcc = Fourcc("VGRY");

// In 64 bits, because the most negative height has no 32-bit opposite.
inline int64_t AbsoluteHeight(const BITMAPINFOHEADER& header) {
    return std::abs(int64_t{header.biHeight});
}

// The size of the colour masks and the palette that the header declares behind itself.
uint64_t DeclaredColorTableSize(const BITMAPINFOHEADER& header);

// The bitmap header at `offset`, or null unless the block holds all its biSize bytes and its colour table.
const BITMAPINFOHEADER* BitmapHeaderAt(std::span<const BYTE> block, size_t offset);

// VideoInfo, VideoInfo2, MPEG-2, MPEG-1 or grey video.
bool IsVideoFormatType(const GUID& formatType);

// Null for any other format type, and for a block that is refused.
BITMAPINFOHEADER* LocateBitmapHeader(const AM_MEDIA_TYPE& type);

// The type has a video format block, and LocateBitmapHeader refuses it.
bool HasMalformedVideoBlock(const AM_MEDIA_TYPE& type);

struct VideoFormatFields {
    RECT source;
    RECT target;
    REFERENCE_TIME frameTime;
    SIZE aspect;  // The shape of the picture, which is its size where the block gives no other.
    const BITMAPINFOHEADER* header;
};

std::optional<VideoFormatFields> GetVideoFormatFields(const AM_MEDIA_TYPE& type);

bool IsSquarePixelAspect(const VIDEOINFOHEADER2& info);
bool IsSquarePixelVideoInfo2(const AM_MEDIA_TYPE& type);
bool HasSquarePixels(const AM_MEDIA_TYPE& type);

}  // namespace vexa
