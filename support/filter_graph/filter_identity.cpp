#include "support/filter_graph/filter_identity.h"

#include <algorithm>
#include <string_view>

#include "platform/directshow_ids.h"
#include "platform/hresult.h"
#include "platform/unique_handle.h"
#include "support/filter_graph/graph_access.h"
#include "support/media_types/media_type_holder.h"
#include "support/registry/class_names.h"
#include "support/system/ansi_text.h"

namespace vexa {
namespace {

constexpr const wchar_t* kDefaultFriendlyName = L"VEXA Multimedia Component";

bool CopyOwnName(IBaseFilter* filter, std::span<char> name) {
    ComPtr<IFilterName> named;
    UniqueBstr text;
    if (FAILED(QueryAs(filter, named)) || FAILED(named->GetName(text.Put()))) return false;
    CopyToAnsi(text ? text.Get() : L"", name);
    return true;
}

bool CopyClassName(IBaseFilter* filter, std::span<char> name) {
    CLSID clsid{};
    return filter && SUCCEEDED(filter->GetClassID(&clsid)) && ClsidNameToAnsi(clsid, name);
}

}  // namespace

bool GetFilterFriendlyName(IBaseFilter* filter, std::span<char> name) {
    if (CopyOwnName(filter, name) || CopyClassName(filter, name)) return false;
    const FilterInfo info(filter);
    const bool nameless = info.name.front() == L'\0';
    CopyToAnsi(nameless ? kDefaultFriendlyName : info.name.data(), name);
    return nameless;
}

HRESULT GetObjectFriendlyName(IUnknown* object, std::span<char> name) {
    ComPtr<IBaseFilter> filter;
    RETURN_IF_FAILED(QueryAs(object, filter));
    return GetFilterFriendlyName(filter.Get(), name) ? S_FALSE : S_OK;
}

BSTR GetPinFilterName(IPin* pin) {
    const FilterInfo info(OwnerOf(pin).Get());
    return SUCCEEDED(info.result) ? SysAllocString(info.name.data()) : nullptr;
}

HRESULT GetPinFilterClassId(IPin* pin, CLSID& clsid) {
    const PinInfo info(pin);
    RETURN_IF_FAILED(info.result);
    return info.filter ? info.filter->GetClassID(&clsid) : E_POINTER;
}

bool PinFilterNameEquals(IPin* pin, const wchar_t* name) {
    const FilterInfo info(OwnerOf(pin).Get());
    return SUCCEEDED(info.result) && name && std::wstring_view(name) == info.name.data();
}

RendererKind GetRendererKind(IPin* pin) {
    CLSID clsid{};
    if (FAILED(GetPinFilterClassId(pin, clsid))) return RendererKind::None;
    if (clsid == CLSID_VideoMixingRenderer) return RendererKind::VideoMixingRenderer;
    if (clsid == CLSID_EnhancedVideoRenderer) return RendererKind::EnhancedVideoRenderer;
    if (clsid == CLSID_OverlayMixer) return RendererKind::OverlayMixer;
    return clsid == CLSID_VideoRenderer ? RendererKind::VideoRenderer : RendererKind::None;
}

ConnectionKind GetConnectionKind(IPin* pin) {
    CMediaTypeHolder type;
    if (!pin || FAILED(pin->ConnectionMediaType(&type))) return ConnectionKind::None;
    if (type.majortype == MEDIATYPE_Video) return ConnectionKind::Video;
    return type.majortype == MEDIATYPE_Audio ? ConnectionKind::Audio : ConnectionKind::Other;
}

bool GraphHasFilterOfClass(IFilterGraph* graph, REFCLSID clsid) {
    ComPtr<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.Put()))) return false;
    filters->Reset();
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        if (CLSID actual{}; SUCCEEDED(filter->GetClassID(&actual)) && actual == clsid) return true;
    }
    return false;
}

bool GraphHasSiblingFilter(IFilterGraph* graph) {
    return std::ranges::any_of(kSiblingFilterClasses,
                               [&](REFCLSID clsid) { return GraphHasFilterOfClass(graph, clsid); });
}

bool GraphHasSiblingSourceFilter(IFilterGraph* graph) {
    ComPtr<IBaseFilter> filter;
    return graph && SUCCEEDED(graph->FindFilterByName(kSiblingSourceFilterName, filter.Put()));
}

}  // namespace vexa
