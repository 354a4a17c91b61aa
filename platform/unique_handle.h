// Sole ownership of a Windows resource: a kernel handle, a registry key, a library, a string or COM task memory.

#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <type_traits>
#include <utility>

namespace vexa {

// T is a pointer type and Close the function that frees one.
template <typename T, auto Close>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Detach()) {}
    ~UniqueResource() { Reset(); }

    UniqueResource& operator=(UniqueResource&& other) noexcept {
        Reset(other.Detach());
        return *this;
    }

    T Get() const { return value_; }
    T operator->() const { return value_; }
    explicit operator bool() const { return IsValid(value_); }

    void Reset(T value = nullptr) {
        if (T old = std::exchange(value_, value); IsValid(old)) Close(old);
    }

    // Hands the resource to the caller.
    [[nodiscard]] T Detach() { return std::exchange(value_, nullptr); }

    // Frees the resource and gives the address of the empty slot, for use as an out parameter.
    T* Put() {
        Reset();
        return &value_;
    }

private:
    static bool IsValid(T value) {
        // Windows reports a missing kernel handle in two ways, depending on the function.
        if constexpr (std::is_same_v<T, HANDLE>) {
            if (value == INVALID_HANDLE_VALUE) return false;
        }
        return value != nullptr;
    }

    T value_ = nullptr;
};

namespace detail {

// The address of an imported function is not a constant, so it cannot itself be a template argument.
inline void CloseKernelHandle(HANDLE handle) {
    CloseHandle(handle);
}
inline void CloseKey(HKEY key) {
    RegCloseKey(key);
}
inline void CloseLibrary(HMODULE library) {
    FreeLibrary(library);
}
inline void FreeString(BSTR text) {
    SysFreeString(text);
}
inline void FreeTaskMemory(void* memory) {
    CoTaskMemFree(memory);
}

}  // namespace detail

using UniqueHandle = UniqueResource<HANDLE, detail::CloseKernelHandle>;
using UniqueKey = UniqueResource<HKEY, detail::CloseKey>;
using UniqueLibrary = UniqueResource<HMODULE, detail::CloseLibrary>;
using UniqueBstr = UniqueResource<BSTR, detail::FreeString>;
template <typename T>
using UniqueTaskMemory = UniqueResource<T*, detail::FreeTaskMemory>;

}  // namespace vexa
