// Names and texts of identifiers, for diagnostics. A text that has to be composed lies in a ring of four static
// buffers, one ring for each kind of text, and is for immediate use: the fourth call after it, on any thread,
// overwrites it.

#pragma once

#include <windows.h>

#include <array>
#include <span>

#include "support/media_types/fourcc.h"

namespace vexa {

inline constexpr GUID MEDIASUBTYPE_UDPStream = {
    0x3A9D47C2, 0x61E8, 0x4B05, {0x9F, 0x3A, 0x7D, 0x2C, 0x8E, 0x15, 0xB4, 0xA6}};
inline constexpr GUID MEDIATYPE_VMRT = FourccGuid(Fourcc("vmrt"));

// The braced text of an identifier and its NUL.
inline constexpr size_t kGuidTextSize = 39;
using GuidText = std::array<char, kGuidTextSize>;

// Returns the length of the text, without its NUL.
int GuidToAnsi(std::span<char, kGuidTextSize> text, const GUID& guid);

// The braced text, unless the identifier is GUID_NULL or MEDIASUBTYPE_UDPStream.
const char* GuidToText(const GUID& guid);

// Each falls back on GuidToText.
const char* FormatTypeName(const GUID& formatType);
const char* MajorTypeName(const GUID& majorType);
const char* TimeFormatName(const GUID* timeFormat);
const char* CompressionCodeName(const GUID& subtype);

// The local time of day, as in "09_05_07_042", between the two texts. It is cut to fit MAX_PATH.
const char* MakeTimestampedName(const char* prefix, const char* suffix);

inline bool IsNullGuid(const GUID* guid) {
    return !guid || *guid == GUID{};
}

}  // namespace vexa
