// IDispatch for a dual interface, answered from the interface's description in a registered type library.

#pragma once

#include <windows.h>

#include <oleauto.h>

#include "platform/com_ptr.h"
#include "platform/hresult.h"

namespace vexa {

struct TypeLibraryId {
    GUID guid;
    WORD majorVersion;
    WORD minorVersion;
};

// The description is looked up for each call. OLE Automation caches it, and a cache of ours would have to be released
// while the module unloads, when COM may no longer be called.
template <typename Interface, const TypeLibraryId& kLibrary>
class DispatchImpl : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ComPtr<ITypeLib> library;
        RETURN_IF_FAILED(
            LoadRegTypeLib(kLibrary.guid, kLibrary.majorVersion, kLibrary.minorVersion, locale, library.Put()));
        return library->GetTypeInfoOfGuid(__uuidof(Interface), info);
    }

    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        if (reserved != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids) return E_POINTER;
        ComPtr<ITypeInfo> info;
        RETURN_IF_FAILED(GetTypeInfo(0, locale, info.Put()));
        return info->GetIDsOfNames(names, count, ids);
    }

    STDMETHODIMP Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* arguments, VARIANT* result,
                        EXCEPINFO* exception, UINT* badArgument) override {
        if (reserved != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!arguments) return E_POINTER;
        ComPtr<ITypeInfo> info;
        RETURN_IF_FAILED(GetTypeInfo(0, locale, info.Put()));
        return info->Invoke(static_cast<Interface*>(this), member, flags, arguments, result, exception, badArgument);
    }
};

}  // namespace vexa
