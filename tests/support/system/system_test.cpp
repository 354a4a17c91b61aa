#include "support/system/system.h"

#include <doctest/doctest.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "support/system/year_text.h"
#include "tests/support/import_override.h"
#include "tests/support/registry/private_registry.h"

// Stands in for the entry point of the library that the support code is linked into.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved) {
    return !module && reason == DLL_PROCESS_DETACH && !reserved;
}

namespace vexa::test {
namespace {

// Only a message-only window can be created without a display.
HWND MakeWindow() {
    HWND window = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    REQUIRE(window);
    return window;
}

struct Dialog {
    static constexpr int kItemId = 7;

    Dialog() {
        SetParent(item, window);
        SetWindowLongPtrA(item, GWLP_ID, kItemId);
    }
    ~Dialog() { DestroyWindow(window); }

    std::string ItemText() const {
        char text[32] = "";
        GetWindowTextA(item, text, sizeof text);
        return text;
    }

    HWND window = MakeWindow();
    HWND item = MakeWindow();
};

TEST_CASE("The year replaces the first placeholder, within the buffer") {
    struct Case {
        const char* text;
        size_t size;
        int result;
        const char* filled;
    };
    for (const Case& c :
         {Case{"year %d.", 16, 0, "year 2021."}, Case{"%s%d %d%n", 16, 0, "%s2021 %d%n"},
          Case{"year %d.", 8, 0, "year 20"}, Case{"year %d.", 5, 0, "year"}, Case{"year %d.", 4, 1, "untouched"},
          Case{"no year", 5, 1, "no y"}, Case{"%d", 0, 0, "untouched"}}) {
        char out[16] = "untouched";
        CHECK(FillYearPlaceholder(c.text, {out, c.size}) == c.result);
        CHECK(std::string(out) == c.filled);
    }
}

TEST_CASE_FIXTURE(Dialog, "A dialog item's text gets the year") {
    CHECK(FillDlgItemYear(window, kItemId) == E_FAIL);
    SetWindowTextA(item, "(c) %d");
    CHECK(FillDlgItemYear(window, kItemId + 1) == E_FAIL);
    CHECK(FillDlgItemYear(window, kItemId) == S_OK);
    CHECK(ItemText() == "(c) 2021");
}

TEST_CASE_FIXTURE(Dialog, "The pump dispatches private messages and leaves the others, a request to quit included") {
    struct Counter {
        static LRESULT CALLBACK Procedure(HWND target, UINT message, WPARAM, LPARAM) {
            if (message == 0x7E8) {
                SetWindowLongPtrA(target, GWLP_USERDATA, GetWindowLongPtrA(target, GWLP_USERDATA) + 1);
            }
            return 0;
        }
    };
    SetWindowLongPtrA(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Counter::Procedure));
    for (const UINT message : {0x7E8, 0x7E9, 0x7E8}) PostMessageA(item, message, 0, 0);
    PostQuitMessage(5);
    CHECK(PumpPrivateMessages() == 0);
    CHECK(GetWindowLongPtrA(item, GWLP_USERDATA) == 2);

    for (const UINT expected : {0x7E9, WM_QUIT}) {
        MSG message{};
        CHECK(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        CHECK(message.message == expected);
    }
}

TEST_CASE_FIXTURE(PrivateRegistry, "A server is known by its installation type") {
    bool isServer = true;
    CHECK(IsServerInstallation(isServer) == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    CHECK_FALSE(isServer);
    for (const std::string type : {"Server", "Client", "Server Core"}) {
        PutStrings(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)", {{"InstallationType", type}});
        CHECK(IsServerInstallation(isServer) == S_OK);
        CHECK(isServer == (type == "Server"));
    }
}

TEST_CASE("Windows versions fall into classes") {
    struct Version {
        DWORD major;
        DWORD minor;
        BYTE product;
        int versionClass;
    };
    static Version reported;
    struct Fake {
        static BOOL WINAPI Get(OSVERSIONINFOA* info) {
            info->dwMajorVersion = reported.major;
            info->dwMinorVersion = reported.minor;
            reinterpret_cast<OSVERSIONINFOEXA*>(info)->wProductType = reported.product;
            return info->dwOSVersionInfoSize == 156;
        }
    };
    const ImportOverride fake(GetVersionExA, Fake::Get);
    const Version versions[] = {{5, 0, 1, 0}, {5, 1, 1, 1}, {5, 2, 1, 1}, {5, 2, 3, 0}, {6, 0, 1, 0},
                                {6, 1, 3, 4}, {6, 2, 1, 5}, {6, 3, 1, 6}, {10, 0, 1, 7}};
    for (const Version& version : versions) {
        reported = version;
        CHECK(static_cast<int>(GetWindowsVersionClass()) == version.versionClass);
    }
}

TEST_CASE("The wrappers reach COM, the shell and the module's entry point") {
    REQUIRE(ComInitialize() == S_OK);
    CHECK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == RPC_E_CHANGED_MODE);
    ComUninitialize();

    // The shell's error codes end at 32.
    CHECK(reinterpret_cast<INT_PTR>(LaunchShellA(nullptr, "open", "C:\\no\\such.exe", nullptr, nullptr, SW_HIDE)) <=
          32);
    CHECK(reinterpret_cast<INT_PTR>(LaunchShellW(nullptr, L"open", L"cmd.exe", L"/c exit", nullptr, SW_HIDE)) > 32);
    CHECK(ForwardDllMainDetach());
}

}  // namespace
}  // namespace vexa::test
