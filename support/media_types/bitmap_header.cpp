/*
 * Maps each supported format type to the place of its bitmap header and checks the block's size
 * before handing out pointers into it. LocateBitmapHeader joins the two steps: FindLayout gives
 * the offset and the least size, and BitmapHeaderAt checks the header and its colour table. The
 * functions that read other fields of the block call it first and go on only when it succeeds. The
 * pointers they return refer to the caller's format block and live no longer than it does.
 */
#include "support/media_types/bitmap_header.h"

#include <cstddef>

#include "support/media_types/video_block.h"

namespace vexa {
namespace {

constexpr size_t kColorMasksSize = 3 * sizeof(DWORD);

struct BlockLayout {
    const GUID* formatType;
    size_t headerOffset;
    // Enough to locate the bitmap header, while GetVideoFormatFields asks for fullSize.
    size_t shortestSize;  // The MPEG blocks may stop short of their sequence header.
    size_t fullSize;
};

constexpr BlockLayout kBlockLayouts[] = {
    {&FORMAT_VideoInfo, kVideoInfoHeaderOffset, sizeof(VIDEOINFOHEADER), sizeof(VIDEOINFOHEADER)},
    {&FORMAT_VideoInfo2, kVideoInfo2HeaderOffset, sizeof(VIDEOINFOHEADER2), sizeof(VIDEOINFOHEADER2)},
    {&FORMAT_MPEG2Video, kVideoInfo2HeaderOffset, offsetof(MPEG2VIDEOINFO, dwSequenceHeader), sizeof(MPEG2VIDEOINFO)},
    {&FORMAT_MPEGVideo, kVideoInfoHeaderOffset, offsetof(MPEG1VIDEOINFO, bSequenceHeader), sizeof(MPEG1VIDEOINFO)},
    {&FORMAT_VGRYVideoInfo, kVideoInfoHeaderOffset, kGrayVideoInfoSize, kGrayVideoInfoSize},
};

const BlockLayout* FindLayout(const GUID& formatType) {
    for (const BlockLayout& layout : kBlockLayouts) {
        if (*layout.formatType == formatType) return &layout;
    }
    return nullptr;
}

// An 8-bit FOURCC format is grey or YUV, and has no palette unless it counts one in biClrUsed.
bool IsPaletteImplied(const BITMAPINFOHEADER& header) {
    const DWORD compression = header.biCompression;
    const bool indexed = compression == BI_RGB || compression == BI_RLE8 || compression == BI_RLE4;
    return indexed && header.biBitCount >= 1 && header.biBitCount <= iPALETTE;
}

}  // namespace

uint64_t DeclaredColorTableSize(const BITMAPINFOHEADER& header) {
    // The longer bitmap headers hold the masks themselves.
    const bool masksFollow = header.biCompression == BI_BITFIELDS && header.biSize < sizeof header + kColorMasksSize;
    uint64_t colors = header.biClrUsed;
    // An indexed format with biClrUsed 0 has one colour for each pixel value: 8 bits give 256
    // entries, or 1024 bytes. The sum is kept in 64 bits because biClrUsed can be any 32-bit
    // number.
    if (colors == 0 && IsPaletteImplied(header)) colors = uint64_t{1} << header.biBitCount;
    return (masksFollow ? kColorMasksSize : 0) + colors * sizeof(RGBQUAD);
}

const BITMAPINFOHEADER* BitmapHeaderAt(std::span<const BYTE> block, size_t offset) {
    // biSize may be read only after this test, which also keeps the subtraction below from
    // wrapping.
    if (block.size() < offset + sizeof(BITMAPINFOHEADER)) return nullptr;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(&block[offset]);
    if (header->biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
    return header->biSize + DeclaredColorTableSize(*header) <= block.size() - offset ? header : nullptr;
}

bool IsVideoFormatType(const GUID& formatType) {
    return FindLayout(formatType) != nullptr;
}

BITMAPINFOHEADER* LocateBitmapHeader(const AM_MEDIA_TYPE& type) {
    const BlockLayout* layout = FindLayout(type.formattype);
    const std::span<BYTE> block = FormatBytes(type);
    if (!layout || block.size() < layout->shortestSize || !BitmapHeaderAt(block, layout->headerOffset)) return nullptr;
    return reinterpret_cast<BITMAPINFOHEADER*>(&block[layout->headerOffset]);
}

bool HasMalformedVideoBlock(const AM_MEDIA_TYPE& type) {
    // A type without a block is not malformed, only incomplete.
    return IsVideoFormatType(type.formattype) && !FormatBytes(type).empty() && !LocateBitmapHeader(type);
}

std::optional<VideoFormatFields> GetVideoFormatFields(const AM_MEDIA_TYPE& type) {
    const BITMAPINFOHEADER* header = LocateBitmapHeader(type);
    // An MPEG block that stops short of its sequence header can be located but is refused here.
    // FindLayout cannot return null at this point, because a header was found through it.
    if (!header || type.cbFormat < FindLayout(type.formattype)->fullSize) return std::nullopt;

    if (StartsWithVideoInfo2(type)) {
        const auto& info = BlockAs<VIDEOINFOHEADER2>(type);
        return VideoFormatFields{info.rcSource, info.rcTarget, info.AvgTimePerFrame, PictureAspectOf(info), header};
    }
    const auto& info = BlockAs<VIDEOINFOHEADER>(type);
    // This block has no aspect field, so the bitmap's own size serves as the shape, which amounts
    // to square pixels.
    const SIZE aspect = {header->biWidth, static_cast<LONG>(AbsoluteHeight(*header))};
    return VideoFormatFields{info.rcSource, info.rcTarget, info.AvgTimePerFrame, aspect, header};
}

bool IsSquarePixelAspect(const VIDEOINFOHEADER2& info) {
    const RECT& target = info.rcTarget;
    // A target with no width or no height stands for the whole bitmap in that direction.
    const int64_t width = target.right == target.left ? info.bmiHeader.biWidth : int64_t{target.right} - target.left;
    const int64_t height =
        target.bottom == target.top ? AbsoluteHeight(info.bmiHeader) : int64_t{target.bottom} - target.top;
    // Cross-multiplied to avoid a division: 1024x576 at 16:9 is square, as 576 * 16 and 1024 * 9
    // are both 9216.
    return static_cast<DWORD>(height) * info.dwPictAspectRatioX == static_cast<DWORD>(width) * info.dwPictAspectRatioY;
}

bool IsSquarePixelVideoInfo2(const AM_MEDIA_TYPE& type) {
    // The header must be located before BlockAs, so that the block is known to be long enough to
    // read.
    return StartsWithVideoInfo2(type) && LocateBitmapHeader(type) &&
           IsSquarePixelAspect(BlockAs<VIDEOINFOHEADER2>(type));
}

bool HasSquarePixels(const AM_MEDIA_TYPE& type) {
    // A VideoInfo type cannot state another pixel shape, so it passes unless its block is
    // malformed, even when it has no block.
    return type.formattype == FORMAT_VideoInfo ? !HasMalformedVideoBlock(type) : IsSquarePixelVideoInfo2(type);
}

}  // namespace vexa
