// Tests a proposed media type against the formats that a pin can take.

#pragma once

#include "support/media_types/media_type_holder.h"

namespace vexa {

// The bits of the mask of AcceptVideoTypeByMask.
inline constexpr DWORD kAcceptRgb8Gray = 0x0001;
inline constexpr DWORD kAcceptRgb8 = 0x0002;
inline constexpr DWORD kAcceptRgb555 = 0x0004;
inline constexpr DWORD kAcceptRgb565 = 0x0008;
inline constexpr DWORD kAcceptRgb24 = 0x0010;
inline constexpr DWORD kAcceptRgb32 = 0x0020;
inline constexpr DWORD kAcceptYuy2 = 0x0040;
inline constexpr DWORD kAcceptUyvy = 0x0080;
inline constexpr DWORD kAcceptYv12 = 0x0100;
inline constexpr DWORD kAcceptGray12 = 0x0200;
inline constexpr DWORD kAcceptGray16 = 0x0400;
inline constexpr DWORD kAcceptYuyv = 0x0800;
inline constexpr DWORD kAcceptIyu2 = 0x1000;
inline constexpr DWORD kAcceptAllVideo = 0x1FFF;

enum class FormatMode { VideoInfoOnly, VideoInfo2Only, Both };

// S_OK or VFW_E_TYPE_NOT_ACCEPTED, and VFW_E_INVALID_MEDIA_TYPE for a malformed block.
HRESULT AcceptVideoTypeByMask(const AM_MEDIA_TYPE& type, DWORD mask, FormatMode mode);

// The flags of CheckPcmAudioType.
inline constexpr DWORD kAcceptAnyAudio = 0x10000;
inline constexpr DWORD kAcceptPcmAudio = 0x20000;

// S_OK or VFW_E_TYPE_NOT_ACCEPTED.
HRESULT CheckPcmAudioType(const AM_MEDIA_TYPE& type, DWORD flags);

}  // namespace vexa
