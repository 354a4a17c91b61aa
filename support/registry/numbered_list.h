// A list of distinct texts, kept as the string values "0", "1", "2"... of one key. It ends at the first number that has
// no string.

#pragma once

#include <windows.h>

#include <span>
#include <string_view>

namespace vexa {

// Gives the text's number or, when the text is not listed, the first free one.
bool FindInNumberedList(HKEY key, std::string_view text, DWORD& number);

HRESULT AddToNumberedList(HKEY key, const char* text);

// Moves the later values down to close the gap. When a move fails, the values not yet moved keep their numbers.
HRESULT RemoveFromNumberedList(HKEY key, const char* text);

// Deletes every string value, whatever its name, that contains one of the texts or is contained in one. An empty string
// matches nothing. A value that cannot be deleted is passed over, and its failure is the result.
HRESULT RemoveMatchingValues(HKEY key, std::span<const char* const> texts);

}  // namespace vexa
