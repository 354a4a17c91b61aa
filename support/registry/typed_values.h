// Numbers and texts in the registry. A read never fails: without a value of the right size it gives the default.

#pragma once

#include <windows.h>

namespace vexa {

DWORD QueryRegDword(HKEY key, const char* name, DWORD defaultValue);
double QueryRegDouble(HKEY key, const char* name, double defaultValue);
DWORD ReadRegDword(HKEY root, const char* subkey, const char* name, DWORD defaultValue);
double ReadRegDouble(HKEY root, const char* subkey, const char* name, double defaultValue);

// These create the subkey when it is missing, and tell whether the value was stored.
bool WriteRegDword(HKEY root, const char* subkey, const char* name, DWORD value);
bool WriteRegDouble(HKEY root, const char* subkey, const char* name, double value);
bool WriteRegStringW(HKEY root, const wchar_t* subkey, const wchar_t* name, const wchar_t* text);

// Reads a setting that has been renamed, and moves it to its new name. The key may be open for reading only, so changes
// go through writeRoot and writeSubkey.
DWORD MigrateRegDword(HKEY key, const char* oldName, const char* newName, HKEY writeRoot, const char* writeSubkey,
                      DWORD defaultValue);

}  // namespace vexa
