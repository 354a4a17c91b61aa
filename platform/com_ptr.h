// An owning pointer to a COM interface: it holds exactly one reference, or nothing.

#pragma once

#include <windows.h>

#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace vexa {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own; the caller keeps the one it has.
    explicit ComPtr(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Takes over the caller's reference.
    static ComPtr Adopt(T* object) {
        ComPtr result;
        result.object_ = object;
        return result;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void Reset() {
        if (T* object = Detach()) object->Release();
    }

    // Hands the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

    // Empties the pointer and gives its address, for use as an out parameter.
    T** Put() {
        Reset();
        return &object_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    // Gives the caller a reference of its own, or null.
    void CopyTo(T** out) const { *out = ComPtr(*this).Detach(); }

    template <typename U>
    HRESULT As(ComPtr<U>& out) const {
        return object_->QueryInterface(__uuidof(U), out.PutVoid());
    }

private:
    T* object_ = nullptr;
};

}  // namespace vexa
