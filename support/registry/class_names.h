// The names under which COM classes are registered.

#pragma once

#include <windows.h>

#include <array>
#include <span>

#include "support/media_types/media_type_names.h"

namespace vexa {

// An identifier as the registry spells it.
std::array<wchar_t, kGuidTextSize> BracedText(REFGUID id);

// Both cut the name to the buffer, and tell whether the class has one.
bool ReadClsidName(const wchar_t* clsidText, std::span<wchar_t> name);
bool ClsidNameToAnsi(REFCLSID clsid, std::span<char> name);

// Null when the class has no name. The text lies in a ring of four static buffers.
const wchar_t* ClsidNameFromText(const wchar_t* clsidText);

}  // namespace vexa
