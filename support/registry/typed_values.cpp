#include "support/registry/typed_values.h"

#include <cwchar>
#include <optional>

#include "support/registry/registry_access.h"

namespace vexa {
namespace {

// Only the size of the value is examined, not its type.
template <typename T>
std::optional<T> Query(HKEY key, const char* name) {
    T value{};
    DWORD size = sizeof value;
    const LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    if (status != ERROR_SUCCESS || size != sizeof value) return std::nullopt;
    return value;
}

template <typename T>
std::optional<T> Read(HKEY root, const char* subkey, const char* name) {
    UniqueKey key;
    if (FAILED(OpenRegKey(root, subkey, KEY_READ, key))) return std::nullopt;
    return Query<T>(key.Get(), name);
}

template <typename T>
bool Write(HKEY root, const char* subkey, const char* name, DWORD type, T value) {
    UniqueKey key;
    return SUCCEEDED(CreateRegKey(root, subkey, KEY_WRITE, key, "lpClass")) &&
           SUCCEEDED(SetRegValue(key.Get(), name, type, &value, sizeof value));
}

void Delete(HKEY root, const char* subkey, const char* name) {
    UniqueKey key;
    if (SUCCEEDED(OpenRegKey(root, subkey, KEY_WRITE, key))) DeleteRegValue(key.Get(), name);
}

}  // namespace

DWORD QueryRegDword(HKEY key, const char* name, DWORD defaultValue) {
    return Query<DWORD>(key, name).value_or(defaultValue);
}

double QueryRegDouble(HKEY key, const char* name, double defaultValue) {
    return Query<double>(key, name).value_or(defaultValue);
}

DWORD ReadRegDword(HKEY root, const char* subkey, const char* name, DWORD defaultValue) {
    return Read<DWORD>(root, subkey, name).value_or(defaultValue);
}

double ReadRegDouble(HKEY root, const char* subkey, const char* name, double defaultValue) {
    return Read<double>(root, subkey, name).value_or(defaultValue);
}

bool WriteRegDword(HKEY root, const char* subkey, const char* name, DWORD value) {
    return Write(root, subkey, name, REG_DWORD, value);
}

bool WriteRegDouble(HKEY root, const char* subkey, const char* name, double value) {
    return Write(root, subkey, name, REG_BINARY, value);
}

bool WriteRegStringW(HKEY root, const wchar_t* subkey, const wchar_t* name, const wchar_t* text) {
    UniqueKey key;
    if (RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.Put(), nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const auto size = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) == ERROR_SUCCESS;
}

DWORD MigrateRegDword(HKEY key, const char* oldName, const char* newName, HKEY writeRoot, const char* writeSubkey,
                      DWORD defaultValue) {
    const auto newValue = Query<DWORD>(key, newName);
    const auto oldValue = Query<DWORD>(key, oldName);
    // The old value goes only once the new one is safely stored.
    if (oldValue && (newValue || WriteRegDword(writeRoot, writeSubkey, newName, *oldValue))) {
        Delete(writeRoot, writeSubkey, oldName);
    }
    return newValue.value_or(oldValue.value_or(defaultValue));
}

}  // namespace vexa
