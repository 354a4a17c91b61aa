// The Media Foundation headers, with the published declarations that the compiler's copies lack.

#pragma once

#include <windows.h>

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mftransform.h>

#ifndef __IMFQualityAdvise_INTERFACE_DEFINED__
struct IMFQualityAdvise : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetDropMode(MF_QUALITY_DROP_MODE mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetQualityLevel(MF_QUALITY_LEVEL level) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDropMode(MF_QUALITY_DROP_MODE* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQualityLevel(MF_QUALITY_LEVEL* level) = 0;
    virtual HRESULT STDMETHODCALLTYPE DropTime(LONGLONG amount) = 0;
};
__CRT_UUID_DECL(IMFQualityAdvise, 0xEC15E2E9, 0xE36B, 0x4F7C, 0x87, 0x58, 0x77, 0xD4, 0x52, 0xEF, 0x4C, 0xE7)
#endif

#ifndef __IMFQualityAdvise2_INTERFACE_DEFINED__
struct IMFQualityAdvise2 : IMFQualityAdvise {
    virtual HRESULT STDMETHODCALLTYPE NotifyQualityEvent(IMFMediaEvent* event, DWORD* flags) = 0;
};
__CRT_UUID_DECL(IMFQualityAdvise2, 0xF3706F0D, 0x8EA2, 0x4886, 0x80, 0x00, 0x71, 0x55, 0xE9, 0xEC, 0x2E, 0xAE)
#endif

namespace vexa {

// The extended type of the quality event that reports how late a sample was.
inline constexpr GUID MF_QUALITY_NOTIFY_SAMPLE_LAG = {
    0x30D15206, 0xED2A, 0x4760, {0xBE, 0x17, 0xEB, 0x4A, 0x9F, 0x12, 0x29, 0x5C}};

// A UINT32 attribute: the biBitCount of a compressed video type.
inline constexpr GUID MF_MT_BITCOUNT = {0xC496F370, 0x2F8B, 0x4F51, {0xAE, 0x46, 0x9C, 0xFC, 0x1B, 0xC8, 0x2A, 0x47}};

}  // namespace vexa
