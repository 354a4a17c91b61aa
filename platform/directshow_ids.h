// DirectShow identifiers that the compiler's headers lack, with their published values.

#pragma once

#include <windows.h>

namespace vexa {

inline constexpr GUID MEDIATYPE_DTVCCData = {
    0xFB77E152, 0x53B2, 0x499C, {0xB4, 0x6B, 0x50, 0x9F, 0xC3, 0x3E, 0xDF, 0xD7}};
inline constexpr GUID MEDIATYPE_MSTVCaption = {
    0xB88B8A89, 0xB049, 0x4C80, {0xAD, 0xCF, 0x58, 0x98, 0x98, 0x5E, 0x22, 0xC1}};
inline constexpr GUID CLSID_EnhancedVideoRenderer = {
    0xFA10746C, 0x9B63, 0x4B6C, {0xBC, 0x49, 0xFC, 0x30, 0x0E, 0xA5, 0xF2, 0x56}};

// The first parameter of EC_VMR_RENDERDEVICE_SET.
inline constexpr LONG_PTR VMR_RENDER_DEVICE_OVERLAY = 1;
inline constexpr LONG_PTR VMR_RENDER_DEVICE_VIDMEM = 2;
inline constexpr LONG_PTR VMR_RENDER_DEVICE_SYSMEM = 4;

inline constexpr auto ASF_E_BADMEDIATYPE = static_cast<HRESULT>(0xC00D0807);

}  // namespace vexa
