// Identifiers that carry a four-character code in their first field.

#pragma once

#include <windows.h>

#include <string_view>

namespace vexa {

// The first of the four characters is the lowest byte.
consteval DWORD Fourcc(std::string_view text) {
    return DWORD(text[0]) | DWORD(text[1]) << 8 | DWORD(text[2]) << 16 | DWORD(text[3]) << 24;
}

constexpr GUID FourccGuid(DWORD fourcc) {
    return {fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

// The bytes behind the code spell "ISOMEDIATYPE".
constexpr GUID IsoMediaTypeGuid(DWORD fourcc) {
    return {fourcc, 'I' | 'S' << 8, 'O' | 'M' << 8, {'E', 'D', 'I', 'A', 'T', 'Y', 'P', 'E'}};
}

enum class FourccGuidKind { Standard, IsoMediaType, Other };

inline FourccGuidKind GetFourccGuidKind(GUID guid) {
    if (guid == FourccGuid(guid.Data1)) return FourccGuidKind::Standard;
    return guid == IsoMediaTypeGuid(guid.Data1) ? FourccGuidKind::IsoMediaType : FourccGuidKind::Other;
}

}  // namespace vexa
