// The class object of an in-process COM server: it turns IClassFactory calls into calls of a creator function.

#pragma once

#include <windows.h>

#include <unknwn.h>

#include "platform/com_object.h"

namespace vexa {

class ClassFactory final : public ComObject<IClassFactory> {
public:
    using Creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

    explicit ClassFactory(Creator creator) : creator_(creator) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Creator creator_;
};

}  // namespace vexa
