// Deletion of registry keys.

#pragma once

#include <windows.h>

namespace vexa {

// Deletes a key that has no subkeys.
HRESULT DeleteRegKeyA(HKEY root, const char* subkey);

// Deletes a key and everything below it. A subkey that would name the root itself is refused with E_INVALIDARG.
HRESULT DeleteRegKeyTree(HKEY root, const char* subkey);

// Deletes a tree under HKEY_CLASSES_ROOT. A name that the thread's ANSI code page cannot spell is refused.
HRESULT DeleteClassesRootKeyW(const wchar_t* subkey);

// Deletes a tree for the machine and then for the current user, and gives the second result.
HRESULT DeleteRegKeyEverywhere(const char* subkey);

}  // namespace vexa
