// The palette or the colour masks that follow a bitmap header. A span of bytes given here runs to the end of its format
// block, and nothing outside it is touched.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "support/media_types/media_type_holder.h"

namespace vexa {

// Red, green and blue.
using ColorMasks = std::array<DWORD, 3>;
inline constexpr ColorMasks kRgb555Masks = {0x7C00, 0x03E0, 0x001F};
inline constexpr ColorMasks kRgb565Masks = {0xF800, 0x07E0, 0x001F};
inline constexpr ColorMasks kRgb32Masks = {0xFF0000, 0x00FF00, 0x0000FF};

inline constexpr WORD kMaxPaletteBits = 8;
inline constexpr uint32_t kMaxPaletteEntries = 1 << kMaxPaletteBits;

// biClrUsed where a palette can have that many entries, or else the number of pixel values, up to UINT32_MAX.
uint32_t GetPaletteEntryCount(const BITMAPINFOHEADER& header);

// The caller vouches for biSize.
const RGBQUAD* GetColorTable(const BITMAPINFOHEADER& header);

// Only VideoInfo and VideoInfo2 blocks have a colour table: any other type gives null and false.
const RGBQUAD* GetTypeColorTable(const AM_MEDIA_TYPE& type);
bool PaletteFits(const AM_MEDIA_TYPE& type);

// Whether the entries rise evenly from black to white, give or take rounding.
bool IsGreyPalette(std::span<const RGBQUAD> palette);
bool IsGreyPaletteVideoInfo(std::span<const BYTE> block);
bool IsGreyPaletteVideoInfo2(std::span<const BYTE> block);
bool HasGreyPalette(const AM_MEDIA_TYPE& type);

// Both spans start at a bitmap header. A source of more than 8 bits has nothing to copy. VFW_E_INVALID_MEDIA_TYPE
// unless both hold the palette.
HRESULT CopyPalette(std::span<BYTE> target, std::span<const BYTE> source);

// E_INVALIDARG when a bitmap header or the source's palette is missing, or the bit counts differ.
// VFW_E_INVALID_MEDIA_TYPE when the target has no room for the palette.
HRESULT CopyPaletteBetweenTypes(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source);

}  // namespace vexa
