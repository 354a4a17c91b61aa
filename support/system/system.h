// Thin wrappers over COM start-up, the message queue, the operating system's version and the shell.

#pragma once

#include <windows.h>

namespace vexa {

inline constexpr UINT kPrivateMessage = WM_USER + 1000;

enum class WindowsVersionClass { Other = 0, WindowsXp = 1, Windows7 = 4, Windows8 = 5, Windows81 = 6, Windows10 = 7 };

// Joins the calling thread to the multithreaded apartment.
HRESULT ComInitialize();
void ComUninitialize();

// Dispatches every kPrivateMessage queued for the calling thread, leaves other messages queued, and returns 0.
int PumpPrivateMessages();

HRESULT IsServerInstallation(bool& isServer);
WindowsVersionClass GetWindowsVersionClass();

// ShellExecuteA and ShellExecuteW.
HINSTANCE LaunchShellA(HWND window, const char* operation, const char* file, const char* parameters,
                       const char* directory, int showCommand);
HINSTANCE LaunchShellW(HWND window, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                       const wchar_t* directory, int showCommand);

// Calls the DllMain of the module that this library is linked into, as for a process detach.
BOOL ForwardDllMainDetach();

}  // namespace vexa
