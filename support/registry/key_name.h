// The name of a registry key, formatted into a buffer of fixed size.

#pragma once

#include <windows.h>

#include <array>
#include <span>

#include "support/system/printf_format.h"

namespace vexa {

using KeyName = std::array<char, MAX_PATH>;

// Fails rather than cut the name short, which would make it another key's.
VEXA_PRINTF_FORMAT(2) HRESULT FormatKeyName(std::span<char> name, const char* format, ...);

}  // namespace vexa
