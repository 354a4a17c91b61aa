#include "support/registry/registry_access.h"

#include <charconv>
#include <cstring>

namespace vexa {

HRESULT OpenRegKey(HKEY root, const char* subkey, REGSAM access, UniqueKey& key) {
    return HResultFromWin32(RegOpenKeyExA(root, subkey, 0, access, key.Put()));
}

HRESULT CreateRegKey(HKEY root, const char* subkey, REGSAM access, UniqueKey& key, const char* keyClass,
                     bool* created) {
    DWORD disposition = 0;
    const LSTATUS status = RegCreateKeyExA(root, subkey, 0, const_cast<char*>(keyClass), REG_OPTION_NON_VOLATILE,
                                           access, nullptr, key.Put(), &disposition);
    if (created) *created = disposition == REG_CREATED_NEW_KEY;
    return HResultFromWin32(status);
}

HRESULT SetRegValue(HKEY key, const char* name, DWORD type, const void* data, size_t size) {
    return HResultFromWin32(
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)));
}

HRESULT SetRegDword(HKEY key, const char* name, DWORD value) {
    return SetRegValue(key, name, REG_DWORD, &value, sizeof value);
}

HRESULT SetRegString(HKEY key, const char* name, const char* text) {
    if (!text) return E_INVALIDARG;
    return SetRegValue(key, name, REG_SZ, text, std::strlen(text) + 1);
}

HRESULT DeleteRegValue(HKEY key, const char* name) {
    return HResultFromWin32(RegDeleteValueA(key, name));
}

NumberName::NumberName(uint64_t number) {
    std::to_chars(digits_.data(), &digits_.back(), number);
}

template <typename Query>
HRESULT RegistryValue::ReadWith(Query query) {
    LSTATUS status = query(nullptr);
    if (status != ERROR_SUCCESS) return HResultFromWin32(status);
    // Another writer may enlarge the value between two calls.
    do {
        // One unit rounds an odd size up, and one is the terminator.
        data_.reset(new (std::nothrow) wchar_t[size_ / sizeof(wchar_t) + 2]());
        if (!data_) return E_OUTOFMEMORY;
        status = query(reinterpret_cast<BYTE*>(data_.get()));
    } while (status == ERROR_MORE_DATA);
    return HResultFromWin32(status);
}

HRESULT RegistryValue::Read(HKEY key, const char* name) {
    return ReadWith([&](BYTE* data) { return RegQueryValueExA(key, name, nullptr, &type_, data, &size_); });
}

HRESULT RegistryValue::Read(HKEY key, const wchar_t* name) {
    return ReadWith([&](BYTE* data) { return RegQueryValueExW(key, name, nullptr, &type_, data, &size_); });
}

}  // namespace vexa
