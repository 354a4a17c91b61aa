// The questions that the filter-graph utilities put to pins and filters, with every reference in the answer owned.
// A null object answers E_POINTER, or nothing.

#pragma once

#include <windows.h>

#include <strmif.h>

#include <array>

#include "platform/com_ptr.h"

namespace vexa {

template <typename Interface>
HRESULT QueryAs(IUnknown* object, ComPtr<Interface>& out) {
    return object ? object->QueryInterface(__uuidof(Interface), out.PutVoid()) : E_POINTER;
}

struct PinInfo {
    explicit PinInfo(IPin* pin);

    HRESULT result = E_POINTER;
    ComPtr<IBaseFilter> filter;
    std::array<wchar_t, MAX_PIN_NAME> name{};
};

struct FilterInfo {
    explicit FilterInfo(IBaseFilter* filter);

    HRESULT result = E_POINTER;
    ComPtr<IFilterGraph> graph;
    std::array<wchar_t, MAX_FILTER_NAME> name{};
};

ComPtr<IBaseFilter> OwnerOf(IPin* pin);
ComPtr<IPin> PeerOf(IPin* pin);
bool HasDirection(IPin& pin, PIN_DIRECTION direction);

}  // namespace vexa
