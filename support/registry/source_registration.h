// The registry entries through which DirectShow, the media player and the shell find a source filter.

#pragma once

#include <windows.h>

#include <span>

#include "platform/unique_handle.h"

namespace vexa {

struct FileExtension {
    const char* description;
    const char* muiDescription;
    const char* playerType;  // The player's file patterns, such as "*.vxa".
    const char* extension;   // With its dot.
};

// Several registrations may share a media type's key. It counts them, and goes with the last one.
HRESULT RegisterMediaType(REFGUID majorType, REFGUID subtype, REFCLSID sourceFilter, UniqueKey& key);
HRESULT UnregisterMediaType(REFGUID majorType, REFGUID subtype);
HRESULT OpenMediaTypeKey(REFGUID majorType, REFGUID subtype, UniqueKey& key);

// Names the source filter in a key under HKEY_CLASSES_ROOT. E_FAIL when that cannot be written.
HRESULT SetSourceFilterW(const wchar_t* subkey, REFCLSID sourceFilter);

// Tries every entry, and gives the Win32 code of the first that DirectShow's key could not be written for. The entries
// for the player and the shell are a courtesy, and their failure is not reported.
LSTATUS RegisterFileExtensions(std::span<const FileExtension> entries, REFGUID majorType, REFGUID subtype,
                               REFCLSID sourceFilter);

}  // namespace vexa
