/*
 * Drives registration and reads the registry back to see what it left: handlers for a file
 * extension or a scheme, stored settings, and the whole server with its class keys, its Media
 * Foundation entry and its type library. The server cases run on top of PrivateRegistry and
 * replace single imported functions, each for the life of an ImportOverride object, to bring about
 * failures or catch the message box. The last case lets the real box be asked for and stops its
 * window with a hook.
 */
#include "transform/registration.h"

#include <doctest/doctest.h>

#include <array>
#include <bit>
#include <string>

#include "tests/support/import_override.h"
#include "tests/support/registry/private_registry.h"
#include "tests/transform/fake_codec.h"
#include "transform/handler_registration.h"
#include "transform/settings.h"

namespace vexa::test {
namespace {

constexpr CLSID kHandler = {0x0123ABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr CLSID kOtherHandler = {0x0123ABCE, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// The value name is kHandler in text form, so an entry of kOtherHandler is not seen here. A
// missing value leaves the zeroed array as it is, and the result is empty.
std::string DescriptionAt(HKEY root, const char* key) {
    std::array<char, 64> text{};
    DWORD size = text.size();
    RegGetValueA(root, key, "{0123ABCD-0001-0002-0304-05060708090A}", RRF_RT_REG_SZ, nullptr, text.data(), &size);
    return text.data();
}

TEST_CASE("A handler is entered for the machine and the user, and removed without harm to its neighbours") {
    const char* key = R"(Software\Microsoft\Windows Media Foundation\ByteStreamHandlers\.vexatest)";
    const auto add = [](const CLSID& handler, const char* description) {
        return RegisterByteStreamHandler(handler, ".vexatest", description, HandlerKey::System,
                                         HandlerKind::ByteStream);
    };
    const auto remove = [](const CLSID& handler, const char* name = ".vexatest") {
        return UnregisterByteStreamHandler(handler, name, HandlerKey::System, HandlerKind::ByteStream);
    };
    CHECK(add(kHandler, nullptr) == E_INVALIDARG);
    CHECK(add(kHandler, "Clips") == S_OK);
    CHECK(add(kOtherHandler, "Others") == S_OK);
    // Both handlers share the extension's key as two values, so removing one must leave the key
    // and the other value.
    CHECK(remove(kOtherHandler) == S_OK);
    CHECK(DescriptionAt(HKEY_LOCAL_MACHINE, key) == "Clips");
    CHECK(DescriptionAt(HKEY_CURRENT_USER, key) == "Clips");

    // With the machine's key gone, the first removal finds the user's entry alone and still
    // succeeds. The second finds neither and reports that.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    CHECK(remove(kHandler) == S_OK);
    CHECK(remove(kHandler) == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The name by itself has MAX_PATH characters, so no key path that contains it fits a buffer of
    // that size.
    CHECK(remove(kHandler, std::string(MAX_PATH, 'x').c_str()) == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

TEST_CASE("A handler under the maker's key is entered for the machine alone") {
    const char* key = R"(Software\VEXA Technologies, Inc.\Windows Media Foundation\SchemeHandlers\vexatest:)";
    CHECK(RegisterByteStreamHandler(kHandler, "vexatest:", "Live", HandlerKey::Maker, HandlerKind::Scheme) == S_OK);
    CHECK(DescriptionAt(HKEY_LOCAL_MACHINE, key) == "Live");
    CHECK(DescriptionAt(HKEY_CURRENT_USER, key).empty());
    // The second round removes what is already gone and gets S_OK, where HandlerKey::System
    // answers ERROR_FILE_NOT_FOUND.
    for (int i = 0; i < 2; ++i) {
        CHECK(UnregisterByteStreamHandler(kHandler, "vexatest:", HandlerKey::Maker, HandlerKind::Scheme) == S_OK);
        CHECK(DescriptionAt(HKEY_LOCAL_MACHINE, key).empty());
    }
}

TEST_CASE("Stored settings can be read, and give the transform no attributes") {
    const char* name = R"(Software\zqvDecPRAX)";
    const std::array<BYTE, 3> junk = {7, 8, 9};
    REQUIRE(RegSetKeyValueA(HKEY_CURRENT_USER, name, "Attributes", REG_BINARY, junk.data(), junk.size()) == 0);
    UniqueKey key;
    std::array<BYTE, 3> blob{};
    DWORD type = REG_NONE;
    DWORD size = blob.size();
    CHECK(OpenSettingsKey(key) == ERROR_SUCCESS);
    CHECK(QuerySettingsBlob(key.Get(), type, blob.data(), size) == ERROR_SUCCESS);
    CHECK(blob == junk);
    // The fixture is made here, while the junk is still stored, so the answer holds for a
    // transform that could have found it.
    CHECK(FakeCodecFixture().transform->GetAttributes(ComPtr<IMFAttributes>().Put()) == E_NOTIMPL);

    RegDeleteKeyA(HKEY_CURRENT_USER, name);
    CHECK(OpenSettingsKey(key) == ERROR_FILE_NOT_FOUND);
    // A failed open does not empty the key object, which held the handle of the earlier open.
    CHECK(key);
}

constexpr const char* kServerKey = R"(CLSID\{7C4E19A2-0B6D-4F83-9E25-4A1D6C8B3F70}\InprocServer32)";

// Registers the test program itself, which carries no type library, and keeps the text of a message box.
struct RegistrationFixture : PrivateRegistry {
    static int WINAPI KeepMessage(HWND /*owner*/, const char* text, const char* caption, UINT /*style*/) {
        message = std::string(caption) + ": " + text;
        return IDOK;
    }

    static HRESULT Register() {
        // The override ends with this call, and the text is cleared first, so message tells of the
        // latest registration alone.
        const ImportOverride box(&MessageBoxA, &KeepMessage);
        message.clear();
        return RegisterServer(GetModuleHandleW(nullptr));
    }

    static inline std::string message;
};

HRESULT WINAPI RefuseTransform(CLSID /*clsid*/, GUID /*category*/, wchar_t* /*name*/, UINT32 /*flags*/,
                               UINT32 /*inputCount*/, MFT_REGISTER_TYPE_INFO* /*inputs*/, UINT32 /*outputCount*/,
                               MFT_REGISTER_TYPE_INFO* /*outputs*/, IMFAttributes* /*attributes*/) {
    return E_ACCESSDENIED;
}

// GetModuleFileNameA returns the buffer's size when the path did not fit, so this answer reads as
// a path cut short.
DWORD WINAPI CutModulePath(HMODULE /*module*/, char* /*path*/, DWORD size) {
    return size;
}

TEST_CASE_FIXTURE(RegistrationFixture,
                  "Registration succeeds without the type library, and names the file that lacks it") {
    CHECK(Register() == S_OK);
    CHECK(message == "Error: Failed to register type library: " + ValuesOf(HKEY_CLASSES_ROOT, kServerKey)[""]);
    // The Media Foundation entry exists although the type library failed, so that failure is
    // reported but does not end registration.
    CHECK(KeyExists(HKEY_CLASSES_ROOT, R"(MediaFoundation\Transforms\7c4e19a2-0b6d-4f83-9e25-4a1d6c8b3f70)"));
}

TEST_CASE_FIXTURE(RegistrationFixture, "Registration stops at a failure of the class keys or of Media Foundation") {
    // The header does not mark the function as imported, so its name would give the address of a stub.
    const FARPROC imported = GetProcAddress(GetModuleHandleW(L"mfplat.dll"), "MFTRegister");
    // The override is in place for both subcases, since doctest runs the body anew for each.
    const ImportOverride refusal(std::bit_cast<decltype(&MFTRegister)>(imported), &RefuseTransform);
    SUBCASE("the module's path is too long") {
        const ImportOverride cut(&GetModuleFileNameA, &CutModulePath);
        CHECK(Register() == E_FAIL);
        CHECK(ValuesOf(HKEY_CLASSES_ROOT, kServerKey).empty());
    }
    SUBCASE("Media Foundation refuses") {
        CHECK(Register() == E_ACCESSDENIED);
        // The class keys are written before Media Foundation is asked, and they stay when it
        // refuses.
        CHECK(ValuesOf(HKEY_CLASSES_ROOT, kServerKey)["ThreadingModel"] == "Both");
    }
    CHECK(message.empty());
}

int refusedWindows = 0;

// A nonzero answer to HCBT_CREATEWND keeps the window from being created, so the call that wanted
// it returns at once.
LRESULT CALLBACK RefuseWindows(int code, WPARAM /*window*/, LPARAM /*details*/) {
    if (code != HCBT_CREATEWND) return 0;
    ++refusedWindows;
    return 1;
}

TEST_CASE("A type library that does not load is reported in a message box, however long its path") {
    // Nobody is there to close the box, so it is kept from opening.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
    REQUIRE(hook != nullptr);
    // The path has 3 + 250 = 253 characters, and the message has to hold it along with its own
    // words.
    CHECK(FAILED(RegisterTypeLibrary((L"C:\\" + std::wstring(250, L'x')).c_str())));
    UnhookWindowsHookEx(hook);
    CHECK(refusedWindows > 0);
}

}  // namespace
}  // namespace vexa::test
