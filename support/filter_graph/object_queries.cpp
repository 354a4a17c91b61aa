#include "support/filter_graph/object_queries.h"

#include <ocidl.h>
#include <servprov.h>

#include "platform/hresult.h"
#include "support/filter_graph/graph_access.h"

namespace vexa {

ULONG GetRefCount(IUnknown* object) {
    const ULONG count = object->AddRef();
    object->Release();
    return count;
}

HRESULT QueryServiceViaSite(IUnknown* object, REFGUID service, REFIID iid, void** out) {
    ComPtr<IObjectWithSite> sited;
    RETURN_IF_FAILED(QueryAs(object, sited));
    ComPtr<IServiceProvider> provider;
    if (FAILED(sited->GetSite(IID_IServiceProvider, provider.PutVoid()))) RETURN_IF_FAILED(QueryAs(object, provider));
    return provider->QueryService(service, iid, out);
}

}  // namespace vexa
