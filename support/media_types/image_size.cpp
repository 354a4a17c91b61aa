/*
 * Computes strides and frame sizes in 64 bits and narrows them after range checks.
 * CalcStrideAndSize is the core: it gets the row length, bounds the product of stride and rows,
 * and then has the whole image sized. The other functions feed it with a format's own bit count,
 * with sides rounded to the subsampling, or with the picture size of a media type. Output
 * parameters are written after the last check, so a failure leaves them as they were.
 */
#include "support/media_types/image_size.h"

#include <vfwmsgs.h>

#include <cstdlib>
#include <utility>

#include "platform/bitmap_stride.h"
#include "platform/hresult.h"
#include "support/media_types/picture_geometry.h"

namespace vexa {
namespace {

constexpr int64_t RoundDown(int64_t value, int64_t multiple) {
    return value - value % multiple;
}
constexpr int64_t RoundUp(int64_t value, int64_t multiple) {
    return RoundDown(value + multiple - 1, multiple);
}

// For a planar format this is the stride of the luma plane. P010 is tested first because its
// samples take two bytes.
int64_t RowBytes(PixelFormat format, int64_t width, WORD bitCount, bool planar) {
    constexpr int kV210GroupPixels = 6;
    constexpr int kV210GroupBytes = 16;
    constexpr int kV210RowAlignment = 128;
    if (format == PixelFormat::P010) return 2 * width;
    if (planar) return width;
    if (format == PixelFormat::V210) {
        // Whole groups first, then whole alignment units: 1280 pixels round to 1284, which is 214
        // groups or 3424 bytes, and the row becomes 3456.
        return RoundUp(RoundUp(width, kV210GroupPixels) / kV210GroupPixels * kV210GroupBytes, kV210RowAlignment);
    }
    return BitmapStride(width, bitCount);
}

// `plane` fits in 32 bits, so nothing here overflows.
int64_t ImageBytes(PixelFormat format, int64_t stride, int64_t rows, WORD bitCount, bool planar) {
    const int64_t plane = stride * rows;
    PixelFormatInfo known;
    // Every planar format that we know is given the two chroma planes of 4:2:0, even YVU9, which needs less.
    if (SUCCEEDED(GetPixelFormatInfo(format, known)) && known.planar) {
        // Half a stride times all rows covers both chroma planes: 1920 x 1080 with one byte a
        // sample gives 2073600 + 960 * 1080 = 3110400.
        return plane + (stride + 1) / 2 * RoundDown(rows, 2);
    }
    // For other planar formats `plane` counts samples, so 32 samples of 12 bits make 48 bytes. A
    // packed stride is in bytes already.
    return planar ? RoundUp(plane * bitCount, 8) / 8 : plane;
}

// Rounds the magnitude and keeps the sign.
int64_t AlignSide(LONG side, int factor, Rounding rounding) {
    // The lowest LONG has no positive counterpart in 32 bits, so the magnitude is taken in 64.
    const int64_t length = std::abs(int64_t{side});
    const int64_t aligned = rounding == Rounding::Up ? RoundUp(length, factor) : RoundDown(length, factor);
    return side < 0 ? -aligned : aligned;
}

}  // namespace

HRESULT CalcStrideAndSize(PixelFormat format, LONG width, LONG height, WORD bitCount, bool planar, LONG& stride,
                          DWORD* size) {
    const int64_t rowBytes = RowBytes(format, width, bitCount, planar);
    if (width < 0 || !std::in_range<LONG>(rowBytes)) return VFW_E_INVALID_MEDIA_TYPE;
    if (size) {
        const int64_t rows = std::abs(int64_t{height});
        // ImageBytes relies on this limit for its own arithmetic, so the check has to come before
        // the call.
        if (!std::in_range<DWORD>(rowBytes * rows)) return VFW_E_INVALID_MEDIA_TYPE;
        const int64_t imageBytes = ImageBytes(format, rowBytes, rows, bitCount, planar);
        if (!std::in_range<DWORD>(imageBytes)) return VFW_E_INVALID_MEDIA_TYPE;
        *size = static_cast<DWORD>(imageBytes);
    }
    stride = static_cast<LONG>(rowBytes);
    return S_OK;
}

LONG GetStride(PixelFormat format, LONG width, WORD bitCount, bool planar) {
    LONG stride = 0;
    // Without a size to fill in, the height is not used, and 0 will do.
    return SUCCEEDED(CalcStrideAndSize(format, width, 0, bitCount, planar, stride, nullptr)) ? stride : 0;
}

HRESULT GetStrideAndSize(PixelFormat format, LONG width, LONG height, LONG* stride, DWORD* size) {
    if (!stride) return E_POINTER;
    PixelFormatInfo info;
    RETURN_IF_FAILED(GetPixelFormatInfo(format, info));
    return CalcStrideAndSize(format, width, height, info.bitCount, info.planar, *stride, size);
}

HRESULT GetAlignedFrameGeometry(PixelFormat format, LONG width, LONG height, Rounding rounding,
                                FrameGeometry& geometry) {
    Subsampling factors;
    GetSubsampling(format, factors);
    const int64_t alignedWidth = AlignSide(width, factors.horizontal, rounding);
    const int64_t alignedHeight = AlignSide(height, factors.vertical, rounding);
    PixelFormatInfo info;
    // Rounding down can reach 0, as for a side of 1 with a factor of 2.
    if (alignedWidth == 0 || alignedHeight == 0 || FAILED(GetPixelFormatInfo(format, info))) return E_INVALIDARG;
    // Rounding up can leave the range: 2147483647 with a factor of 2 becomes 2147483648.
    if (!std::in_range<LONG>(std::abs(alignedWidth)) || !std::in_range<LONG>(std::abs(alignedHeight))) {
        return VFW_E_INVALID_MEDIA_TYPE;
    }

    FrameGeometry aligned{.width = static_cast<LONG>(alignedWidth),
                          .height = static_cast<LONG>(alignedHeight),
                          .bitCount = info.bitCount,
                          .compression = info.compression};
    RETURN_IF_FAILED(GetStrideAndSize(format, aligned.width, aligned.height, &aligned.stride, &aligned.size));
    geometry = aligned;
    return S_OK;
}

HRESULT GetTypeImageSize(const AM_MEDIA_TYPE& type, DWORD& size) {
    SIZE picture;
    SIZE aspect;
    RETURN_IF_FAILED(GetPictureSizeAndAspect(type, picture, aspect));
    const PixelFormat format = GetPixelFormatIndex(type);
    // Without this test an unknown format would come back as E_INVALIDARG from the call below.
    if (format == PixelFormat::Unknown) return VFW_E_INVALID_MEDIA_TYPE;
    FrameGeometry geometry;
    RETURN_IF_FAILED(GetAlignedFrameGeometry(format, picture.cx, picture.cy, Rounding::Up, geometry));
    size = geometry.size;
    return S_OK;
}

}  // namespace vexa
