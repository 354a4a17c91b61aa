// Conversions between UTF-16 and the calling thread's ANSI code page.

#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace vexa {

// Both give a terminated copy, or null when the text is null or the conversion fails.
std::unique_ptr<char[]> ToAnsi(const wchar_t* text);
std::unique_ptr<wchar_t[]> ToWide(const char* text);

// Writes as many whole characters as fit, and a terminator. An empty buffer is left alone.
void CopyToAnsi(std::wstring_view text, std::span<char> out);

}  // namespace vexa
