// The user's stored settings for the transform: one binary value that holds serialised attributes.

#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

namespace vexa {

// Opens the key for reading, within the registry transaction if one is given. A failure leaves `key` as it is.
LSTATUS OpenSettingsKey(UniqueKey& key, HANDLE transaction = nullptr);

// A null buffer asks only for the value's type and size.
LSTATUS QuerySettingsBlob(HKEY key, DWORD& type, BYTE* buffer, DWORD& size);

}  // namespace vexa
