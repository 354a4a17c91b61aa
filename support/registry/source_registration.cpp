#include "support/registry/source_registration.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/hresult.h"
#include "support/registry/class_names.h"
#include "support/registry/key_deletion.h"
#include "support/registry/key_name.h"
#include "support/registry/registry_access.h"
#include "support/registry/typed_values.h"

namespace vexa {
namespace {

constexpr const char* kUsageCount = "Usage Count";
constexpr const char* kSourceFilter = "Source Filter";

constexpr const char* kPlayerExtensions = R"(SOFTWARE\Microsoft\MediaPlayer\Player\Extensions)";
constexpr const char* kPlayerPermissions = R"(SOFTWARE\Microsoft\Multimedia\WMPlayer\Extensions)";
constexpr DWORD kPlayerRuntime = 7;
constexpr DWORD kAllPlayerPermissions = 15;
constexpr const char* kThumbnailHandler = "{c5a40261-cd64-4ccf-84cb-c394da41d590}";

constexpr size_t kMaxKeyName = 255;

// Room for any of the paths below with a key name of the greatest length in it.
using KeyPath = std::array<char, 2 * kMaxKeyName>;

KeyPath MediaTypePath(REFGUID majorType, REFGUID subtype) {
    KeyPath path{};
    FormatKeyName(path, R"(Media Type\%ls\%ls)", BracedText(majorType).data(), BracedText(subtype).data());
    return path;
}

HRESULT SetRegGuid(HKEY key, const char* name, REFGUID id) {
    GuidText text;
    GuidToAnsi(text, id);
    return SetRegString(key, name, text.data());
}

HRESULT RegisterWithDirectShow(const char* extension, REFGUID majorType, REFGUID subtype, REFCLSID sourceFilter) {
    if (std::strlen(extension) > kMaxKeyName) return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
    KeyPath path;
    UniqueKey key;
    RETURN_IF_FAILED(FormatKeyName(path, R"(Media Type\Extensions\%s)", extension));
    RETURN_IF_FAILED(CreateRegKey(HKEY_CLASSES_ROOT, path.data(), KEY_WRITE, key));
    RETURN_IF_FAILED(SetRegGuid(key.Get(), kSourceFilter, sourceFilter));
    RETURN_IF_FAILED(SetRegGuid(key.Get(), "Media Type", majorType));
    return SetRegGuid(key.Get(), "Subtype", subtype);
}

HRESULT OpenPlayerList(const char* list, UniqueKey& key) {
    KeyPath path;
    RETURN_IF_FAILED(FormatKeyName(path, R"(%s\%s)", kPlayerExtensions, list));
    return OpenRegKey(HKEY_LOCAL_MACHINE, path.data(), KEY_ALL_ACCESS, key);
}

// The number that a name starts with, or 0.
uint32_t NumberOf(std::string_view name) {
    uint32_t number = 0;
    std::from_chars(name.data(), name.data() + name.size(), number);
    return number;
}

void AddToPlayerTypes(const FileExtension& entry) {
    UniqueKey types;
    if (FAILED(OpenPlayerList("Types", types))) return;

    bool listed = false;
    uint64_t highest = 0;
    const auto examine = [&](const char* name) {
        RegistryValue value;
        if (SUCCEEDED(value.Read(types.Get(), name)) && std::strstr(value.Text(), entry.extension)) listed = true;
        highest = std::max<uint64_t>(highest, NumberOf(name));
        return S_OK;
    };
    if (FAILED(ForEachRegValue(types.Get(), examine)) || listed) return;

    const NumberName name(highest + 1);
    if (FAILED(SetRegString(types.Get(), name.Text(), entry.playerType))) return;
    UniqueKey list;
    if (SUCCEEDED(OpenPlayerList("Descriptions", list))) SetRegString(list.Get(), name.Text(), entry.description);
    if (SUCCEEDED(OpenPlayerList("MUIDescriptions", list))) SetRegString(list.Get(), name.Text(), entry.muiDescription);
}

void GrantPlayerPermissions(const char* extension) {
    UniqueKey extensions;
    UniqueKey key;
    if (FAILED(OpenRegKey(HKEY_LOCAL_MACHINE, kPlayerPermissions, KEY_WRITE, extensions)) ||
        FAILED(CreateRegKey(extensions.Get(), extension, KEY_WRITE, key))) {
        return;
    }
    SetRegDword(key.Get(), "Runtime", kPlayerRuntime);
    SetRegDword(key.Get(), "Permissions", kAllPlayerPermissions);
}

void SetThumbnailHandler(const char* extension) {
    KeyPath path;
    UniqueKey key;
    if (SUCCEEDED(FormatKeyName(path, R"(%s\ShellEx\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1})", extension)) &&
        SUCCEEDED(CreateRegKey(HKEY_CLASSES_ROOT, path.data(), KEY_WRITE, key))) {
        SetRegString(key.Get(), nullptr, kThumbnailHandler);
    }
}

}  // namespace

HRESULT RegisterMediaType(REFGUID majorType, REFGUID subtype, REFCLSID sourceFilter, UniqueKey& key) {
    key.Reset();
    UniqueKey opened;
    bool created = false;
    RETURN_IF_FAILED(CreateRegKey(HKEY_CLASSES_ROOT, MediaTypePath(majorType, subtype).data(), KEY_ALL_ACCESS, opened,
                                  "", &created));
    const DWORD users = created ? 1 : QueryRegDword(opened.Get(), kUsageCount, 1) + 1;
    RETURN_IF_FAILED(SetRegDword(opened.Get(), kUsageCount, users));
    RETURN_IF_FAILED(SetRegGuid(opened.Get(), kSourceFilter, sourceFilter));
    key = std::move(opened);
    return S_OK;
}

HRESULT UnregisterMediaType(REFGUID majorType, REFGUID subtype) {
    const KeyPath path = MediaTypePath(majorType, subtype);
    const DWORD users = ReadRegDword(HKEY_CLASSES_ROOT, path.data(), kUsageCount, 1);
    if (users <= 1) return DeleteRegKeyTree(HKEY_CLASSES_ROOT, path.data());
    return WriteRegDword(HKEY_CLASSES_ROOT, path.data(), kUsageCount, users - 1) ? S_OK : E_FAIL;
}

HRESULT OpenMediaTypeKey(REFGUID majorType, REFGUID subtype, UniqueKey& key) {
    return OpenRegKey(HKEY_CLASSES_ROOT, MediaTypePath(majorType, subtype).data(), KEY_ALL_ACCESS, key);
}

HRESULT SetSourceFilterW(const wchar_t* subkey, REFCLSID sourceFilter) {
    const bool written = WriteRegStringW(HKEY_CLASSES_ROOT, subkey, L"Source Filter", BracedText(sourceFilter).data());
    return written ? S_OK : E_FAIL;
}

LSTATUS RegisterFileExtensions(std::span<const FileExtension> entries, REFGUID majorType, REFGUID subtype,
                               REFCLSID sourceFilter) {
    LSTATUS firstFailure = ERROR_SUCCESS;
    for (const FileExtension& entry : entries) {
        const HRESULT result = RegisterWithDirectShow(entry.extension, majorType, subtype, sourceFilter);
        if (SUCCEEDED(result)) {
            AddToPlayerTypes(entry);
            GrantPlayerPermissions(entry.extension);
            SetThumbnailHandler(entry.extension);
        } else if (firstFailure == ERROR_SUCCESS) {
            firstFailure = HRESULT_CODE(result);
        }
    }
    return firstFailure;
}

}  // namespace vexa
