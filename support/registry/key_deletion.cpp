#include "support/registry/key_deletion.h"

#include <array>
#include <string_view>

#include "platform/hresult.h"
#include "platform/unique_handle.h"
#include "support/system/ansi_text.h"

namespace vexa {
namespace {

constexpr DWORD kKeyNameSize = 256;

// The walk uses wide names, since a key further down may have one that the ANSI code page cannot spell.
HRESULT DeleteTree(HKEY root, const wchar_t* subkey) {
    UniqueKey key;
    RETURN_IF_FAILED(HResultFromWin32(RegOpenKeyExW(root, subkey, 0, KEY_ALL_ACCESS, key.Put())));
    std::array<wchar_t, kKeyNameSize> child{};
    while (RegEnumKeyW(key.Get(), 0, child.data(), kKeyNameSize) == ERROR_SUCCESS) {
        RETURN_IF_FAILED(DeleteTree(key.Get(), child.data()));
    }
    key.Reset();
    return HResultFromWin32(RegDeleteKeyW(root, subkey));
}

bool NamesTheRoot(std::wstring_view subkey) {
    return subkey.find_first_not_of(L'\\') == std::wstring_view::npos;
}

}  // namespace

HRESULT DeleteRegKeyA(HKEY root, const char* subkey) {
    const auto wide = ToWide(subkey);
    return wide ? HResultFromWin32(RegDeleteKeyW(root, wide.get())) : E_INVALIDARG;
}

HRESULT DeleteRegKeyTree(HKEY root, const char* subkey) {
    const auto wide = ToWide(subkey);
    if (!wide || NamesTheRoot(wide.get())) return E_INVALIDARG;
    return DeleteTree(root, wide.get());
}

HRESULT DeleteClassesRootKeyW(const wchar_t* subkey) {
    const auto narrow = ToAnsi(subkey);
    // The conversion replaces what it cannot spell with a similar character, which would name some other key.
    const auto restored = ToWide(narrow.get());
    if (!restored || std::wstring_view(restored.get()) != subkey) return E_INVALIDARG;
    return DeleteRegKeyTree(HKEY_CLASSES_ROOT, narrow.get());
}

HRESULT DeleteRegKeyEverywhere(const char* subkey) {
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, subkey);
    return DeleteRegKeyTree(HKEY_CURRENT_USER, subkey);
}

}  // namespace vexa
