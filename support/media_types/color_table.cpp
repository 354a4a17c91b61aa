/*
 * Finds, measures, tests and copies the palette behind a bitmap header. PaletteIn does the bounds
 * checks for the grey test and the copy: it yields a span only if all the requested entries lie
 * within the bytes given, and an empty one otherwise. GetPaletteEntryCount supplies the count in
 * most of these paths. CopyPaletteBetweenTypes checks both types, then leaves the work to
 * CopyPalette.
 */
#include "support/media_types/color_table.h"

#include <cstdlib>
#include <cstring>

#include "support/media_types/video_block.h"

namespace vexa {
namespace {

// The first `count` entries behind the header at the start of `bitmapInfo`, or none unless all of them are there.
template <typename Byte>
auto PaletteIn(std::span<Byte> bitmapInfo, uint32_t count) {
    using Entry = std::conditional_t<std::is_const_v<Byte>, const RGBQUAD, RGBQUAD>;
    if (bitmapInfo.size() < sizeof(BITMAPINFOHEADER)) return std::span<Entry>{};
    const DWORD headerSize = reinterpret_cast<const BITMAPINFOHEADER*>(bitmapInfo.data())->biSize;
    // In 64 bits, because a count of up to UINT32_MAX times 4 would overflow 32 bits and slip past
    // the test below.
    const uint64_t end = headerSize + uint64_t{count} * sizeof(RGBQUAD);
    if (headerSize < sizeof(BITMAPINFOHEADER) || end > bitmapInfo.size()) return std::span<Entry>{};
    return std::span{reinterpret_cast<Entry*>(bitmapInfo.data() + headerSize), count};
}

const BITMAPINFOHEADER* HeaderWithColorTable(const AM_MEDIA_TYPE& type) {
    const bool hasTable = type.formattype == FORMAT_VideoInfo || type.formattype == FORMAT_VideoInfo2;
    return hasTable ? LocateBitmapHeader(type) : nullptr;
}

bool IsGrayPaletteAt(std::span<const BYTE> block, size_t headerOffset) {
    const BITMAPINFOHEADER* header = BitmapHeaderAt(block, headerOffset);
    if (!header || header->biBitCount > kMaxPaletteBits) return false;
    // A biClrUsed other than 0 is taken as it stands here, even above 256, where
    // GetPaletteEntryCount would go by the bit count.
    const uint32_t count = header->biClrUsed != 0 ? header->biClrUsed : GetPaletteEntryCount(*header);
    return IsGreyPalette(PaletteIn(block.subspan(headerOffset), count));
}

}  // namespace

uint32_t GetPaletteEntryCount(const BITMAPINFOHEADER& header) {
    if (header.biClrUsed >= 1 && header.biClrUsed <= kMaxPaletteEntries) return header.biClrUsed;
    // With 8 bits, a biClrUsed of 16 gives 16 entries, while 0 or 300 gives 256. A shift by 32 or
    // more would be undefined, hence the fixed result for those bit counts.
    return header.biBitCount < 32 ? uint32_t{1} << header.biBitCount : UINT32_MAX;
}

const RGBQUAD* GetColorTable(const BITMAPINFOHEADER& header) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(&header) + header.biSize);
}

// A result that is not null proves only that the declared table is present. An 8-bit FOURCC format
// may declare none, so ask PaletteFits before reading the entries.
const RGBQUAD* GetTypeColorTable(const AM_MEDIA_TYPE& type) {
    const BITMAPINFOHEADER* header = HeaderWithColorTable(type);
    return header ? GetColorTable(*header) : nullptr;
}

bool PaletteFits(const AM_MEDIA_TYPE& type) {
    const BITMAPINFOHEADER* header = HeaderWithColorTable(type);
    // The count is at least 1, so an empty span can only mean that the palette does not fit.
    return header && !PaletteIn(BitmapInfoBytes(type), GetPaletteEntryCount(*header)).empty();
}

bool IsGreyPalette(std::span<const RGBQUAD> palette) {
    constexpr int kTolerance = 2;
    for (size_t i = 0; i < palette.size(); ++i) {
        const RGBQUAD& entry = palette[i];
        if (entry.rgbBlue != entry.rgbGreen || entry.rgbGreen != entry.rgbRed) return false;
        // One entry has no slope to check, and the division below would be by 0.
        if (palette.size() == 1) break;
        // The level expected of entry i, from 0 for the first to 255 for the last: with 16
        // entries, entry 1 should be 255 / 15 = 17, and 15 to 19 pass.
        const auto level = static_cast<int>(uint64_t{i} * UINT8_MAX / (palette.size() - 1));
        if (std::abs(entry.rgbGreen - level) > kTolerance) return false;
    }
    return !palette.empty();
}

bool IsGreyPaletteVideoInfo(std::span<const BYTE> block) {
    return IsGrayPaletteAt(block, kVideoInfoHeaderOffset);
}

bool IsGreyPaletteVideoInfo2(std::span<const BYTE> block) {
    return IsGrayPaletteAt(block, kVideoInfo2HeaderOffset);
}

bool HasGreyPalette(const AM_MEDIA_TYPE& type) {
    const auto block = FormatBytes(type);
    return type.formattype == FORMAT_VideoInfo2 ? IsGreyPaletteVideoInfo2(block) : IsGreyPaletteVideoInfo(block);
}

HRESULT CopyPalette(std::span<BYTE> target, std::span<const BYTE> source) {
    const BITMAPINFOHEADER* header = BitmapHeaderAt(source, 0);
    if (!header) return VFW_E_INVALID_MEDIA_TYPE;
    if (header->biBitCount > kMaxPaletteBits) return S_OK;
    const uint32_t count = GetPaletteEntryCount(*header);
    const auto from = PaletteIn(source, count);
    const auto to = PaletteIn(target, count);
    if (from.empty() || to.empty()) return VFW_E_INVALID_MEDIA_TYPE;
    // The two spans may overlap, which memcpy would not allow.
    std::memmove(to.data(), from.data(), from.size_bytes());
    // States the count outright, so that the target declares the palette it now holds. The span
    // found in the target has already shown that its header is there.
    reinterpret_cast<BITMAPINFOHEADER*>(target.data())->biClrUsed = count;
    return S_OK;
}

HRESULT CopyPaletteBetweenTypes(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source) {
    const BITMAPINFOHEADER* to = LocateBitmapHeader(target);
    const BITMAPINFOHEADER* from = LocateBitmapHeader(source);
    if (!to && HasWholeVideoBlock(target)) return VFW_E_INVALID_MEDIA_TYPE;
    // PaletteFits also turns away a source that is neither VideoInfo nor VideoInfo2.
    if (!to || !from || !PaletteFits(source) || to->biBitCount != from->biBitCount) return E_INVALIDARG;
    return CopyPalette(BitmapInfoBytes(target), BitmapInfoBytes(source));
}

}  // namespace vexa
