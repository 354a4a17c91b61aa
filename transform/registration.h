// The registry entries through which COM, Media Foundation and OLE Automation find the decoder.

#pragma once

#include <windows.h>

namespace vexa {

// Stops at the first failure, except that of the type library: only the dispatch face needs it.
HRESULT RegisterServer(HMODULE module);

// Removes whatever there is of a registration.
void UnregisterServer();

// A failure is also shown in a message box.
HRESULT RegisterTypeLibrary(const wchar_t* path);

}  // namespace vexa
