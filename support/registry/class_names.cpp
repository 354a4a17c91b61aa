#include "support/registry/class_names.h"

#include <objbase.h>

#include <string_view>

#include "support/registry/registry_access.h"
#include "support/system/ansi_text.h"
#include "support/trace/text_ring.h"

namespace vexa {

std::array<wchar_t, kGuidTextSize> BracedText(REFGUID id) {
    std::array<wchar_t, kGuidTextSize> text{};
    StringFromGUID2(id, text.data(), kGuidTextSize);
    return text;
}

bool ReadClsidName(const wchar_t* clsidText, std::span<wchar_t> name) {
    UniqueKey classes;
    UniqueKey key;
    RegistryValue value;
    if (name.empty() || FAILED(OpenRegKey(HKEY_CLASSES_ROOT, "CLSID", KEY_QUERY_VALUE, classes)) ||
        RegOpenKeyExW(classes.Get(), clsidText, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS ||
        FAILED(value.Read(key.Get(), L""))) {
        return false;
    }
    const std::wstring_view text = value.WideText();
    name[text.copy(name.data(), name.size() - 1)] = L'\0';
    return !text.empty();
}

bool ClsidNameToAnsi(REFCLSID clsid, std::span<char> name) {
    std::array<wchar_t, MAX_PATH> wide{};
    if (!ReadClsidName(BracedText(clsid).data(), wide)) return false;
    CopyToAnsi(wide.data(), name);
    return true;
}

const wchar_t* ClsidNameFromText(const wchar_t* clsidText) {
    static TextRing<4, MAX_PATH, wchar_t> ring;
    auto& name = ring.Next();
    return ReadClsidName(clsidText, name) ? name.data() : nullptr;
}

}  // namespace vexa
