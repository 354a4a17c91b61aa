// The names, classes and kinds of filters and of their connections.

#pragma once

#include <windows.h>

#include <strmif.h>

#include <span>

namespace vexa {

// Offered by the library's own filters.
struct IFilterName : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
};

inline constexpr CLSID kSiblingFilterClasses[] = {
    {0x7C4E194D, 0x0B6D, 0x4F83, {0x9E, 0x25, 0x4A, 0x1D, 0x6C, 0x8B, 0x3F, 0x70}},
    {0x7C4E1892, 0x0B6D, 0x4F83, {0x9E, 0x25, 0x4A, 0x1D, 0x6C, 0x8B, 0x3F, 0x70}}};
inline constexpr const wchar_t* kSiblingSourceFilterName = L"VEXA Source Filter";

enum class ConnectionKind { None, Video, Audio, Other };
enum class RendererKind { None, VideoMixingRenderer, EnhancedVideoRenderer, OverlayMixer, VideoRenderer };

// Takes the first there is of the filter's own name, its class's registered name and its name in the graph, cut to the
// buffer. Returns true when it had to fall back on a default name, which the second function reports as S_FALSE.
bool GetFilterFriendlyName(IBaseFilter* filter, std::span<char> name);
HRESULT GetObjectFriendlyName(IUnknown* object, std::span<char> name);

// These are about the filter that owns the pin. The caller frees the name, which is null when there is none to be had.
BSTR GetPinFilterName(IPin* pin);
HRESULT GetPinFilterClassId(IPin* pin, CLSID& clsid);
bool PinFilterNameEquals(IPin* pin, const wchar_t* name);
RendererKind GetRendererKind(IPin* pin);

ConnectionKind GetConnectionKind(IPin* pin);

bool GraphHasFilterOfClass(IFilterGraph* graph, REFCLSID clsid);
bool GraphHasSiblingFilter(IFilterGraph* graph);
bool GraphHasSiblingSourceFilter(IFilterGraph* graph);

}  // namespace vexa

__CRT_UUID_DECL(vexa::IFilterName, 0x7C4E18CF, 0x0B6D, 0x4F83, 0x9E, 0x25, 0x4A, 0x1D, 0x6C, 0x8B, 0x3F, 0x70)
