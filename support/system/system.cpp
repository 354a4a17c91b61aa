#include "support/system/system.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstring>

#include "platform/hresult.h"
#include "support/registry/registry_access.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved);

namespace vexa {

HRESULT ComInitialize() {
    return CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

void ComUninitialize() {
    CoUninitialize();
}

int PumpPrivateMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, kPrivateMessage, kPrivateMessage, PM_REMOVE)) {
        // WM_QUIT passes every filter. It is meant for the thread's own loop, so it goes back.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

HRESULT IsServerInstallation(bool& isServer) {
    isServer = false;
    UniqueKey key;
    RETURN_IF_FAILED(OpenRegKey(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)", KEY_READ, key));
    RegistryValue type;
    RETURN_IF_FAILED(type.Read(key.Get(), "InstallationType"));
    isServer = _stricmp(type.Text(), "server") == 0;
    return S_OK;
}

WindowsVersionClass GetWindowsVersionClass() {
    using enum WindowsVersionClass;
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) return Other;

    const auto is = [&](DWORD major, DWORD minor) {
        return version.dwMajorVersion == major && version.dwMinorVersion == minor;
    };
    if (is(5, 1) || (is(5, 2) && version.wProductType == VER_NT_WORKSTATION)) return WindowsXp;
    if (is(6, 1)) return Windows7;
    if (is(6, 2)) return Windows8;
    if (is(6, 3)) return Windows81;
    return version.dwMajorVersion == 10 ? Windows10 : Other;
}

HINSTANCE LaunchShellA(HWND window, const char* operation, const char* file, const char* parameters,
                       const char* directory, int showCommand) {
    return ShellExecuteA(window, operation, file, parameters, directory, showCommand);
}

HINSTANCE LaunchShellW(HWND window, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                       const wchar_t* directory, int showCommand) {
    return ShellExecuteW(window, operation, file, parameters, directory, showCommand);
}

BOOL ForwardDllMainDetach() {
    return DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace vexa
