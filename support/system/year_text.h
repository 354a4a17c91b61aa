// Puts the library's year in place of the first "%d" of a text, such as a copyright line.

#pragma once

#include <windows.h>

#include <span>

namespace vexa {

// Returns 0 when the year was filled in. Returns 1 when the text has no "%d" and was copied as it is, and also when
// what precedes the "%d" is longer than the buffer, which is then left alone. The result is cut to the buffer.
int FillYearPlaceholder(const char* text, std::span<char> out);

// E_FAIL when the item has no text.
HRESULT FillDlgItemYear(HWND dialog, int itemId);

}  // namespace vexa
