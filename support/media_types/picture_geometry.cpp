/*
 * Works out which part of a bitmap is shown and how its rows lie in memory. Format blocks are
 * checked first, then the bitmap header and rectangles are read from them, and ClampToRect reduces
 * a rectangle to a size. Throughout, an empty rectangle means the whole picture. The sign of
 * biHeight tells the row order, so it is kept where orientation matters and dropped where rows are
 * counted.
 */
#include "support/media_types/picture_geometry.h"

#include <algorithm>
#include <utility>

#include "platform/hresult.h"
#include "support/media_types/image_size.h"
#include "support/media_types/video_block.h"

namespace vexa {
namespace {

LONG ClampedLength(LONG from, LONG to, LONG limit) {
    // The subtraction is done in 64 bits because the edges may lie further apart than a LONG can
    // hold. The result is at most `limit`, so the cast loses nothing for a rectangle that is not
    // empty: 8 to 728 with a limit of 640 gives 640.
    return static_cast<LONG>(std::min<int64_t>(int64_t{to} - from, limit));
}

bool SelectsPartOf(const RECT& rect, const BITMAPINFOHEADER& header) {
    if (IsRectEmpty(&rect)) return false;
    return rect.left != 0 || rect.top != 0 || rect.right != header.biWidth || rect.bottom != AbsoluteHeight(header);
}

}  // namespace

HRESULT GetPictureSizeAndAspect(const AM_MEDIA_TYPE& type, SIZE& size, SIZE& aspect) {
    if (type.cbFormat == 0) return E_UNEXPECTED;
    if (!IsVideoFormatType(type.formattype)) return E_INVALIDARG;
    const BITMAPINFOHEADER* header = LocateBitmapHeader(type);
    if (!header) return VFW_E_INVALID_MEDIA_TYPE;
    size = {header->biWidth, header->biHeight};
    // BlockAs checks no length, so the aspect is read only once LocateBitmapHeader has accepted
    // the block.
    aspect = StartsWithVideoInfo2(type) ? PictureAspectOf(BlockAs<VIDEOINFOHEADER2>(type)) : size;
    return S_OK;
}

bool IsBottomUpRgbType(const AM_MEDIA_TYPE& type) {
    SIZE size;
    SIZE aspect;
    // A positive height means that the bottom row is stored first, which is why the size has to
    // keep its sign.
    return IsRgbSubtype(type) && SUCCEEDED(GetPictureSizeAndAspect(type, size, aspect)) && size.cy > 0;
}

SIZE ClampToRect(const RECT& rect, SIZE limit) {
    if (IsRectEmpty(&rect)) return limit;
    return {ClampedLength(rect.left, rect.right, limit.cx), ClampedLength(rect.top, rect.bottom, limit.cy)};
}

HRESULT GetVisibleSizeAndStride(const RECT& rect, const BITMAPINFOHEADER& header, VisibleGeometry& geometry) {
    // A biHeight of -2147483648 has a magnitude that no LONG can hold, so it is refused before the
    // cast.
    if (!std::in_range<LONG>(AbsoluteHeight(header))) return VFW_E_INVALID_MEDIA_TYPE;
    const auto height = static_cast<LONG>(AbsoluteHeight(header));
    const PixelFormat format = PixelFormatOfFourcc(header.biCompression);
    PixelFormatInfo info;
    // Plain RGB has a compression code that matches no FOURCC entry. The lookup then fails and the
    // bitmap counts as not planar.
    const bool planar = SUCCEEDED(GetPixelFormatInfo(format, info)) && info.planar;
    LONG stride = 0;
    DWORD size = 0;  // Asked for so that a caller can multiply the stride by the height.
    RETURN_IF_FAILED(CalcStrideAndSize(format, header.biWidth, height, header.biBitCount, planar, stride, &size));
    geometry = {ClampToRect(rect, {header.biWidth, height}), stride, height};
    return S_OK;
}

HRESULT GetTypeVisibleSizeAndStride(const AM_MEDIA_TYPE& type, VisibleGeometry& geometry) {
    if (!HasWholeVideoBlock(type)) return E_INVALIDARG;
    const auto fields = GetVideoFormatFields(type);
    return fields ? GetVisibleSizeAndStride(fields->target, *fields->header, geometry) : VFW_E_INVALID_MEDIA_TYPE;
}

bool HasNonDefaultRects(const AM_MEDIA_TYPE& type, RECT& source, RECT& target) {
    // Cleared before the checks, so that a refused type leaves no old rectangles with the caller.
    source = target = RECT{};
    const auto fields = GetVideoFormatFields(type);
    if (!fields || !HasWholeVideoBlock(type)) return false;
    source = fields->source;
    target = fields->target;
    return SelectsPartOf(source, *fields->header) || SelectsPartOf(target, *fields->header);
}

}  // namespace vexa
