/*
 * Builds a VideoInfo block out of a VideoInfo2 or MPEG-2 one. ConvertToVideoInfo works on its own
 * copy of the media type: ConvertFormat picks the size of the fixed part, ConvertBlock allocates
 * the new block, and CopyVideoInfo2AsVideoInfo fills it. The result moves to the target only after
 * it has passed the malformed-block check.
 */
#include "support/media_types/convert_to_video_info.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "support/media_types/bitmap_header.h"
#include "support/media_types/video_block.h"

namespace vexa {
namespace {

uint64_t CopiedColorTableSize(const BITMAPINFOHEADER& header) {
    if (header.biCompression == BI_BITFIELDS) return DeclaredColorTableSize(header);
    if (header.biPlanes != 1 || header.biBitCount > iPALETTE) return 0;
    // Any format of 8 bits or fewer counts as having a palette here, whatever its compression: 8
    // bits with biClrUsed 0 take 256 * 4 = 1024 bytes.
    const uint64_t colors = header.biClrUsed != 0 ? header.biClrUsed : uint64_t{1} << header.biBitCount;
    return colors * sizeof(RGBQUAD);
}

// Gives `target` the VideoInfo form of a block whose fixed part has `fixedSize` bytes.
bool ConvertBlock(std::span<const BYTE> block, size_t fixedSize, bool withPalette, CMediaTypeHolder& target) {
    if (block.size() < fixedSize) return false;
    // Only the fixed part shrinks, so a palette keeps its room: 112 + 1024 bytes become 88 + 1024.
    // The test above keeps the subtraction from wrapping.
    const size_t size = block.size() - fixedSize + sizeof(VIDEOINFOHEADER);
    target.ClearFormatBlock();
    if (!target.ReplaceFormatBlock(static_cast<ULONG>(size))) return false;
    // Blocks are compared byte by byte, so what is not copied must not be left to chance.
    std::ranges::fill(FormatBytes(target), 0);
    target.SetFormatTypeGuid(FORMAT_VideoInfo);
    return CopyVideoInfo2AsVideoInfo(FormatBytes(target), block, withPalette);
}

bool ConvertFormat(const AM_MEDIA_TYPE& source, CMediaTypeHolder& copy) {
    const std::span<const BYTE> block = FormatBytes(source);
    if (block.empty() || source.formattype == FORMAT_VideoInfo) return true;
    if (source.formattype == FORMAT_VideoInfo2) return ConvertBlock(block, sizeof(VIDEOINFOHEADER2), true, copy);
    // An MPEG-2 block has its own fields behind the bitmap header, not a palette.
    if (source.formattype == FORMAT_MPEG2Video) return ConvertBlock(block, sizeof(MPEG2VIDEOINFO), false, copy);
    return false;
}

}  // namespace

bool ConvertToVideoInfo(const AM_MEDIA_TYPE& source, CMediaTypeHolder& target) {
    // The block is read from the source while this separate copy is rewritten, so the source may
    // be the target.
    CMediaTypeHolder converted;
    if (FAILED(converted.Assign(source)) || !ConvertFormat(source, converted)) return false;
    // Needed for a VideoInfo source as well, which ConvertFormat accepts without looking at its
    // block.
    if (HasMalformedVideoBlock(converted)) return false;
    target = std::move(converted);
    return true;
}

bool CopyVideoInfo2AsVideoInfo(std::span<BYTE> target, std::span<const BYTE> source, bool withPalette) {
    const BITMAPINFOHEADER* header = BitmapHeaderAt(source, kVideoInfo2HeaderOffset);
    if (!header) return false;
    const uint64_t size = header->biSize + (withPalette ? CopiedColorTableSize(*header) : 0);
    if (kVideoInfo2HeaderOffset + size > source.size() || kVideoInfoHeaderOffset + size > target.size()) return false;

    // The fields before the bitmap header of a VideoInfo block open a VideoInfo2 block too.
    std::copy_n(source.data(), kVideoInfoHeaderOffset, target.data());
    std::copy_n(&source[kVideoInfo2HeaderOffset], static_cast<size_t>(size), &target[kVideoInfoHeaderOffset]);
    return true;
}

}  // namespace vexa
