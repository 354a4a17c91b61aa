// The steps that the registry utilities share: opening keys, and reading and writing values of any size.

#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/hresult.h"
#include "platform/unique_handle.h"

namespace vexa {

inline constexpr HRESULT kRegistryNotFound = HResultFromWin32(ERROR_FILE_NOT_FOUND);

HRESULT OpenRegKey(HKEY root, const char* subkey, REGSAM access, UniqueKey& key);

// Opens the key, creating it when it is missing.
HRESULT CreateRegKey(HKEY root, const char* subkey, REGSAM access, UniqueKey& key, const char* keyClass = nullptr,
                     bool* created = nullptr);

HRESULT SetRegValue(HKEY key, const char* name, DWORD type, const void* data, size_t size);
HRESULT SetRegDword(HKEY key, const char* name, DWORD value);
HRESULT SetRegString(HKEY key, const char* name, const char* text);
HRESULT DeleteRegValue(HKEY key, const char* name);

// The name of a value that is known by a number.
class NumberName {
public:
    explicit NumberName(uint64_t number);
    const char* Text() const { return digits_.data(); }

private:
    std::array<char, sizeof "18446744073709551615"> digits_{};
};

// A copy of one value. The registry does not promise that a stored text is terminated; this copy always is.
class RegistryValue {
public:
    // The name's character type decides whether a text arrives as Text or as WideText.
    HRESULT Read(HKEY key, const char* name);
    HRESULT Read(HKEY key, const wchar_t* name);
    HRESULT Write(HKEY key, const char* name) const { return SetRegValue(key, name, type_, data_.get(), size_); }

    bool IsString() const { return type_ == REG_SZ; }
    DWORD Size() const { return size_; }
    const char* Text() const { return reinterpret_cast<const char*>(data_.get()); }
    const wchar_t* WideText() const { return data_.get(); }

private:
    template <typename Query>
    HRESULT ReadWith(Query query);

    DWORD type_ = REG_NONE;
    DWORD size_ = 0;
    std::unique_ptr<wchar_t[]> data_;
};

// Calls visit(name) for each value of the key, and stops at the first failure. The visitor returns S_OK, or
// kValueDeleted when it has deleted the value, since the next one then takes over its index.
inline constexpr HRESULT kValueDeleted = S_FALSE;

template <typename Visitor>
HRESULT ForEachRegValue(HKEY key, Visitor visit) {
    constexpr DWORD kNameSize = 16384;
    const std::unique_ptr<char[]> name(new (std::nothrow) char[kNameSize]);
    if (!name) return E_OUTOFMEMORY;

    for (DWORD index = 0;;) {
        DWORD size = kNameSize;
        const LSTATUS status = RegEnumValueA(key, index, name.get(), &size, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status == ERROR_NO_MORE_ITEMS ? S_OK : HResultFromWin32(status);
        const HRESULT result = visit(name.get());
        RETURN_IF_FAILED(result);
        if (result != kValueDeleted) ++index;
    }
}

}  // namespace vexa
