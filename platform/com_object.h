// Reference counting for COM objects, and a base for those that have a single face.

#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <new>
#include <utility>

#include "platform/com_ptr.h"

namespace vexa {

// Starts at 1: the reference of whoever created the object. Both operations return the new count.
class ReferenceCount {
public:
    ULONG Increment() { return ++count_; }
    ULONG Decrement() { return --count_; }

private:
    std::atomic<ULONG> count_ = 1;
};

// Implements IUnknown for Interface. Ancestors lists the interfaces between the two, which share its face.
template <typename Interface, typename... Ancestors>
class ComObject : public Interface {
public:
    ComObject() = default;
    virtual ~ComObject() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != __uuidof(Interface) && ((iid != __uuidof(Ancestors)) && ...)) {
            return E_NOINTERFACE;
        }
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return references_.Increment(); }

    STDMETHODIMP_(ULONG) Release() override {
        const ULONG remaining = references_.Decrement();
        if (remaining == 0) delete this;
        return remaining;
    }

private:
    ReferenceCount references_;
};

// Returns a new object, or null when memory is short.
template <typename T, typename... Arguments>
ComPtr<T> MakeComObject(Arguments&&... arguments) {
    return ComPtr<T>::Adopt(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
}

}  // namespace vexa
