/*
 * Registers the decoder in three places: its COM class keys, the Media Foundation transform list
 * and the type library. RegisterServer goes through them in that order, and a failure in the first
 * two ends the work with earlier entries left in place. UnregisterServer attempts all three
 * removals whatever each returns. The module handle supplies the path for both the class keys and
 * the type library.
 */
#include "transform/registration.h"

#include <oleauto.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/com_ptr.h"
#include "platform/hresult.h"
#include "support/registry/class_names.h"
#include "support/registry/key_name.h"
#include "support/registry/registry_access.h"
#include "support/system/last_error.h"
#include "transform/decoder_transform.h"
#include "transform/formats.h"

namespace vexa {
namespace {

constexpr auto kFriendlyName = std::to_array("VEXA MF PRAX Decoder");
// UnRegisterTypeLib removes the entry of one platform, so this has to follow the pointer size of
// the build.
constexpr SYSKIND kTypeLibrarySystem = sizeof(void*) == 4 ? SYS_WIN32 : SYS_WIN64;
constexpr int kLongPathLength = 2 * MAX_PATH;

HRESULT FormatClsidKeyName(KeyName& name) {
    // The temporary text lives until the call returns, so its pointer stays valid while the name
    // is formatted.
    return FormatKeyName(name, R"(CLSID\%ls)", BracedText(CLSID_ZQVDecPRAX).data());
}

HRESULT RegisterClsidKeys(HMODULE module) {
    KeyName name;
    UniqueKey classKey;
    UniqueKey serverKey;
    RETURN_IF_FAILED(FormatClsidKeyName(name));
    RETURN_IF_FAILED(CreateRegKey(HKEY_CLASSES_ROOT, name.data(), KEY_ALL_ACCESS, classKey));
    RETURN_IF_FAILED(SetRegString(classKey.Get(), nullptr, kFriendlyName.data()));
    RETURN_IF_FAILED(CreateRegKey(classKey.Get(), "InprocServer32", KEY_ALL_ACCESS, serverKey));

    std::array<char, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameA(module, path.data(), path.size());
    if (length == 0) return HResultFromLastError();
    // A path that does not fit is cut and its length reported as the full 260, so 259 characters
    // are the most that pass. Storing a cut path would send COM to the wrong file.
    if (length == path.size()) return E_FAIL;
    RETURN_IF_FAILED(SetRegString(serverKey.Get(), nullptr, path.data()));
    // "Both" lets COM create the object directly in a single-threaded or a multithreaded
    // apartment.
    return SetRegString(serverKey.Get(), "ThreadingModel", "Both");
}

HRESULT DeleteClsidKeys() {
    KeyName name;
    RETURN_IF_FAILED(FormatClsidKeyName(name));
    // The tree is deleted because the class key has a subkey, InprocServer32, and a plain key
    // deletion refuses such a key.
    return HResultFromWin32(RegDeleteTreeA(HKEY_CLASSES_ROOT, name.data()));
}

HRESULT RegisterTransform() {
    // The array's size includes the terminating null, so the copy ends the wide name too. Widening
    // character by character works because the name is plain ASCII.
    std::array<wchar_t, kFriendlyName.size()> name{};
    std::ranges::copy(kFriendlyName, name.begin());
    std::array<MFT_REGISTER_TYPE_INFO, InputSubtypeTable.size()> inputs{};
    // OnCheckInputType accepts subtypes from this same table, so what is advertised here and what
    // the transform takes stay in step.
    std::ranges::transform(InputSubtypeTable, inputs.begin(), [](const GUID& subtype) {
        return MFT_REGISTER_TYPE_INFO{MFMediaType_Video, subtype};
    });
    std::array outputs = {MFT_REGISTER_TYPE_INFO{MFMediaType_Video, MFVideoFormat_RGB24},
                          MFT_REGISTER_TYPE_INFO{MFMediaType_Video, MFVideoFormat_RGB32}};
    return MFTRegister(CLSID_ZQVDecPRAX, MFT_CATEGORY_VIDEO_DECODER, name.data(), 0, inputs.size(), inputs.data(),
                       outputs.size(), outputs.data(), nullptr);
}

void RegisterOwnTypeLibrary(HMODULE module) {
    std::array<char, kLongPathLength> path{};
    std::array<wchar_t, kLongPathLength> widePath{};
    GetModuleFileNameA(module, path.data(), kLongPathLength);
    // The length of -1 makes the conversion include the terminating null.
    MultiByteToWideChar(CP_ACP, 0, path.data(), -1, widePath.data(), kLongPathLength);
    RegisterTypeLibrary(widePath.data());
}

// Returns `failure`. A path that is too long for the message is cut.
HRESULT ReportTypeLibraryFailure(HRESULT failure, const wchar_t* path, UINT codePage) {
    std::array<char, MAX_PATH> message = {"Failed to register type library: "};
    const size_t start = std::strlen(message.data());
    // The prefix takes 33 of the 260 bytes, which leaves 226 for the path and one for the null.
    // The array starts zeroed, so a cut path is still terminated.
    const auto room = static_cast<int>(message.size() - start - 1);
    WideCharToMultiByte(codePage, 0, path, -1, &message[start], room, nullptr, nullptr);
    MessageBoxA(nullptr, message.data(), "Error", MB_OK);
    return failure;
}

HRESULT UnregisterTypeLibrary() {
    return UnRegisterTypeLib(kTypeLibrary.guid, kTypeLibrary.majorVersion, kTypeLibrary.minorVersion, LOCALE_NEUTRAL,
                             kTypeLibrarySystem);
}

}  // namespace

HRESULT RegisterTypeLibrary(const wchar_t* path) {
    ComPtr<ITypeLib> library;
    const HRESULT loaded = LoadTypeLib(path, library.Put());
    if (FAILED(loaded)) return ReportTypeLibraryFailure(loaded, path, CP_THREAD_ACP);
    // The cast only satisfies the signature, which takes a non-const path.
    const HRESULT registered = RegisterTypeLib(library.Get(), const_cast<wchar_t*>(path), nullptr);
    return FAILED(registered) ? ReportTypeLibraryFailure(registered, path, CP_ACP) : registered;
}

HRESULT RegisterServer(HMODULE module) {
    RETURN_IF_FAILED(RegisterClsidKeys(module));
    const HRESULT result = RegisterTransform();
    // The result is left out of the return value, so the user learns of a failure here from the
    // message box alone.
    if (SUCCEEDED(result)) RegisterOwnTypeLibrary(module);
    return result;
}

void UnregisterServer() {
    MFTUnregister(CLSID_ZQVDecPRAX);
    DeleteClsidKeys();
    UnregisterTypeLibrary();
}

}  // namespace vexa
