#include "platform/class_factory.h"

#include "platform/module_lock.h"

namespace vexa {

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (out) *out = nullptr;
    // An aggregating object may ask only for the inner object's own IUnknown.
    if (outer && iid != IID_IUnknown) return E_NOINTERFACE;
    return creator_(outer, iid, out);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    ModuleLockCount += lock ? 1 : -1;
    return S_OK;
}

}  // namespace vexa
