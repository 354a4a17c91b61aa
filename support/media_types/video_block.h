// Typed access to the start of a video format block, for code that has to tell the kinds of block apart.

#pragma once

#include <windows.h>

#include <vfwmsgs.h>

#include <cstddef>
#include <span>

#include "support/media_types/bitmap_header.h"

namespace vexa {

inline constexpr size_t kVideoInfoHeaderOffset = offsetof(VIDEOINFOHEADER, bmiHeader);
inline constexpr size_t kVideoInfo2HeaderOffset = offsetof(VIDEOINFOHEADER2, bmiHeader);

inline bool StartsWithVideoInfo2(const AM_MEDIA_TYPE& type) {
    return type.formattype == FORMAT_VideoInfo2 || type.formattype == FORMAT_MPEG2Video;
}

// Whether the type has a VideoInfo, VideoInfo2, MPEG-2 or grey block that is as long as its structure. MPEG-1 blocks
// are never converted or cropped, so they do not count.
inline bool HasWholeVideoBlock(const AM_MEDIA_TYPE& type) {
    const size_t size = FormatBytes(type).size();
    if (type.formattype == FORMAT_VideoInfo) return size >= sizeof(VIDEOINFOHEADER);
    if (type.formattype == FORMAT_VideoInfo2) return size >= sizeof(VIDEOINFOHEADER2);
    if (type.formattype == FORMAT_MPEG2Video) return size >= sizeof(MPEG2VIDEOINFO);
    return type.formattype == FORMAT_VGRYVideoInfo && size >= kGrayVideoInfoSize;
}

// The caller has checked that the block is long enough.
template <typename Structure>
Structure& BlockAs(const AM_MEDIA_TYPE& type) {
    return *reinterpret_cast<Structure*>(type.pbFormat);
}

inline SIZE PictureAspectOf(const VIDEOINFOHEADER2& info) {
    return {static_cast<LONG>(info.dwPictAspectRatioX), static_cast<LONG>(info.dwPictAspectRatioY)};
}

inline void StorePictureAspect(VIDEOINFOHEADER2& info, int64_t x, int64_t y) {
    info.dwPictAspectRatioX = static_cast<DWORD>(x);
    info.dwPictAspectRatioY = static_cast<DWORD>(y);
}

// The type's block from its bitmap header on, or nothing where LocateBitmapHeader refuses it.
inline std::span<BYTE> BitmapInfoBytes(const AM_MEDIA_TYPE& type) {
    auto* header = reinterpret_cast<BYTE*>(LocateBitmapHeader(type));
    return header ? FormatBytes(type).subspan(header - type.pbFormat) : std::span<BYTE>{};
}

}  // namespace vexa
