/*
 * Decides whether two media types mean the same, first by their GUIDs and bytes, then by the
 * fields of their video blocks. MediaTypesEquivalent refuses unusable blocks and unexplained
 * differences in size, and falls back on VideoFormatsEquivalent when the common bytes differ. That
 * function compares shape, bitmap, grey extension, frame time and rectangles, and fails for any
 * type without readable video fields.
 */
#include "support/media_types/equivalence.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "support/media_types/bitmap_header.h"
#include "support/media_types/frame_timing.h"

namespace vexa {
namespace {

// These formats are top-down whatever the sign of their height.
constexpr std::string_view YuvTopDownFourccs = "YUY2UYVYYV12I420NV12";

constexpr size_t kGrayHeaderComparedSize = 84;

bool IsAlwaysTopDown(DWORD compression) {
    // Steps through the string four characters at a time, so its length must stay a multiple of
    // four or memcmp would read past the end.
    for (size_t offset = 0; offset < YuvTopDownFourccs.size(); offset += sizeof compression) {
        if (std::memcmp(&YuvTopDownFourccs[offset], &compression, sizeof compression) == 0) return true;
    }
    return false;
}

bool BitmapsEquivalent(const BITMAPINFOHEADER& a, const BITMAPINFOHEADER& b) {
    // Heights of 576 and -576 differ only in row order, which is ignored for the formats that have
    // a fixed one.
    return a.biWidth == b.biWidth && AbsoluteHeight(a) == AbsoluteHeight(b) && a.biBitCount == b.biBitCount &&
           a.biCompression == b.biCompression && (a.biHeight == b.biHeight || IsAlwaysTopDown(a.biCompression));
}

// What follows the 40 common bytes of a well-formed type's bitmap header, up to the end of the block.
std::span<const BYTE> BytesBehindHeader(const AM_MEDIA_TYPE& type) {
    // The header must be known to exist, since a null result would not be noticed here.
    return {reinterpret_cast<const BYTE*>(LocateBitmapHeader(type) + 1), type.pbFormat + type.cbFormat};
}

bool GrayExtensionsEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b, const BITMAPINFOHEADER& headerOfA) {
    if (headerOfA.biCompression != kGrayVideoFourcc) return true;
    // The header was located, so biSize is at least 40 and this cannot wrap: a biSize of 60
    // compares 20 bytes, and one of 100 compares 84 - 40 = 44.
    const size_t size = std::min<size_t>(headerOfA.biSize, kGrayHeaderComparedSize) - sizeof(BITMAPINFOHEADER);
    const std::span<const BYTE> behindB = BytesBehindHeader(b);
    return size <= behindB.size() && FormatBlocksEqual(BytesBehindHeader(a).first(size), behindB.first(size));
}

bool FrameTimesEquivalent(REFERENCE_TIME a, REFERENCE_TIME b) {
    if (a == 0) a = kDefaultFrameTime;
    if (b == 0) b = kDefaultFrameTime;
    // Times one unit apart pass as rounding: 333666 matches 333667, but not 333668.
    return a == b || std::min(a, b) + 1 == std::max(a, b);
}

bool CoversWholeBitmap(const RECT& rect, const BITMAPINFOHEADER& header) {
    return rect.left == 0 && rect.top == 0 && (rect.right == 0 || rect.right == header.biWidth) &&
           (rect.bottom == 0 || rect.bottom == AbsoluteHeight(header));
}

bool IsBlockUnusable(const AM_MEDIA_TYPE& type) {
    // A size without a pointer is refused here, as it could otherwise pass for a type that has no
    // block.
    return (type.cbFormat != 0 && !type.pbFormat) || HasMalformedVideoBlock(type);
}

// Whether blocks of one format type but different sizes can still be equivalent. Neither is malformed, so each already
// reaches the least size of its type.
bool MayDifferInSize(const AM_MEDIA_TYPE& a, size_t commonSize) {
    // A common size of 0 means that just one of the two has a block.
    if (commonSize == 0 || a.majortype != MEDIATYPE_Video) return false;
    if (a.formattype == FORMAT_VideoInfo) {
        const BITMAPINFOHEADER& header = *LocateBitmapHeader(a);
        // For grey video the common part must cover the whole extended header, not just its first
        // 40 bytes.
        return header.biCompression != kGrayVideoFourcc || commonSize >= header.biSize;
    }
    return a.formattype == FORMAT_VideoInfo2 || a.formattype == FORMAT_VGRYVideoInfo;
}

}  // namespace

bool MediaTypesEquivalent(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    if (a.majortype != b.majortype || a.subtype != b.subtype) return false;
    // Different format types can match only as video, for example VideoInfo against VideoInfo2.
    if (a.formattype != b.formattype) return VideoFormatsEquivalent(a, b);
    if (IsBlockUnusable(a) || IsBlockUnusable(b)) return false;

    const std::span<const BYTE> blockA = FormatBytes(a);
    const std::span<const BYTE> blockB = FormatBytes(b);
    const size_t commonSize = std::min(blockA.size(), blockB.size());
    if (blockA.size() != blockB.size() && !MayDifferInSize(a, commonSize)) return false;
    // Equal common bytes settle it, and two empty blocks count as equal. Otherwise the fields
    // decide, and for a format that is not video that gives false.
    return FormatBlocksEqual(blockA.first(commonSize), blockB.first(commonSize)) || VideoFormatsEquivalent(a, b);
}

bool VideoFormatsEquivalent(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    const std::optional<VideoFormatFields> first = GetVideoFormatFields(a);
    const std::optional<VideoFormatFields> second = GetVideoFormatFields(b);
    if (!first || !second) return false;

    const BITMAPINFOHEADER& header = *first->header;
    // Cross-multiplied in 64 bits, so that 4:3 matches 720:540 without reducing either: both
    // products are 2160. The rectangles of both types are measured against the first header, which
    // holds because BitmapsEquivalent has already found the sizes equal.
    return int64_t{first->aspect.cx} * second->aspect.cy == int64_t{second->aspect.cx} * first->aspect.cy &&
           BitmapsEquivalent(header, *second->header) && GrayExtensionsEqual(a, b, header) &&
           FrameTimesEquivalent(first->frameTime, second->frameTime) &&
           RectsEquivalent(first->source, second->source, header) &&
           RectsEquivalent(first->target, second->target, header);
}

bool RectsEquivalent(const RECT& a, const RECT& b, const BITMAPINFOHEADER& header) {
    // For a 720x576 bitmap, an all-zero rectangle equals {0, 0, 720, 576}.
    return std::memcmp(&a, &b, sizeof(RECT)) == 0 || (CoversWholeBitmap(a, header) && CoversWholeBitmap(b, header));
}

bool FormatBlocksEqual(std::span<const BYTE> a, std::span<const BYTE> b) {
    return std::ranges::equal(a, b);
}

}  // namespace vexa
