/*
 * Builds complete types for uncompressed video and carries the display shape of one type over to
 * another. Building aligns the frame, fills a header, appends the format's masks or palette and
 * then sets the remaining fields of the type. When the shape is carried over, a VideoInfo2 target
 * receives the display fields themselves. Any other accepted target has nowhere to put them, so
 * its bitmap is resized to the shape in which the picture is shown.
 */
#include "support/media_types/video_type_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/hresult.h"
#include "support/media_types/aspect_ratio.h"
#include "support/media_types/color_table.h"
#include "support/media_types/frame_timing.h"
#include "support/media_types/image_size.h"
#include "support/media_types/picture_geometry.h"
#include "support/media_types/video_block.h"

namespace vexa {
namespace {

// Level `i` of `count` that are spread evenly from 0 to 255.
constexpr BYTE Level(size_t i, size_t count) {
    // Adding half the divisor rounds to the nearest level: 1 of 4 gives (255 + 1) / 3 = 85.
    // `count` must be at least 2, or the divisor is 0.
    return static_cast<BYTE>((i * UINT8_MAX + (count - 1) / 2) / (count - 1));
}

template <size_t kCount>
constexpr auto kGrayRamp = [] {
    std::array<RGBQUAD, kCount> palette{};
    for (size_t i = 0; i < kCount; ++i) palette[i] = {Level(i, kCount), Level(i, kCount), Level(i, kCount), 0};
    return palette;
}();

// An index holds three bits of red, three of green and two of blue.
constexpr auto kColorCube = [] {
    std::array<RGBQUAD, kMaxPaletteEntries> palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        // RGBQUAD starts with blue, which takes the lowest bits. Index 78 has blue 2, green 3 and
        // red 2, which gives the levels 170, 109 and 73.
        palette[i] = {Level(i % 4, 4), Level(i / 4 % 8, 8), Level(i / 32, 8), 0};
    }
    return palette;
}();

// An index holds one bit each of red, green and blue, and one of brightness. Bright black serves as light grey.
constexpr auto kSixteenColors = [] {
    std::array<RGBQUAD, 16> palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        // Indexes from 8 on have the brightness bit: 4 is blue at 128 and 12 is blue at 255.
        const auto channel = [i](size_t bit) -> BYTE { return (i & bit) == 0 ? 0 : i < 8 ? 128 : 255; };
        palette[i] = {channel(4), channel(2), channel(1), 0};
    }
    // Without this, index 8 would be a second black, as none of its colour bits is set.
    palette[8] = {192, 192, 192, 0};
    return palette;
}();

// The bytes that belong directly behind the bitmap header. They view constants of static lifetime,
// and an empty result means that the format needs no table.
std::span<const std::byte> StandardColorTable(PixelFormat format) {
    using enum PixelFormat;
    const auto bytes = [](const auto& table) -> std::span<const std::byte> { return std::as_bytes(std::span{table}); };
    switch (format) {
        case Rgb555: return bytes(kRgb555Masks);
        case Rgb565: return bytes(kRgb565Masks);
        case Rgb8Gray: return bytes(kGrayRamp<256>);
        case Rgb4Gray: return bytes(kGrayRamp<16>);
        case Rgb1Gray:
        case Rgb1Color: return bytes(kGrayRamp<2>);
        case Rgb8Color:
        case Y800: return bytes(kColorCube);
        case Rgb4Color: return bytes(kSixteenColors);
        default: return {};
    }
}

template <typename Info>
HRESULT StoreVideoBlock(CMediaTypeHolder& type, const FrameGeometry& frame, REFERENCE_TIME frameTime,
                        std::span<const std::byte> colorTable) {
    Info info{};
    // The rectangles take the height without its sign, while biHeight below keeps it.
    info.rcSource = info.rcTarget = {0, 0, frame.width, std::abs(frame.height)};
    info.dwBitRate = BitRate(frame.size, frameTime);
    info.AvgTimePerFrame = frameTime;
    if constexpr (std::is_same_v<Info, VIDEOINFOHEADER2>) StorePictureAspect(info, frame.width, std::abs(frame.height));
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = frame.width;
    header.biHeight = frame.height;
    header.biPlanes = 1;
    header.biBitCount = frame.bitCount;
    header.biCompression = frame.compression;
    header.biSizeImage = frame.size;
    // The entry count is worked out from the header, so the bit count has to be stored first.
    if (frame.bitCount <= kMaxPaletteBits) header.biClrUsed = GetPaletteEntryCount(header);

    // The table adds to the block's length: a VIDEOINFOHEADER of 88 bytes with 256 grey entries of
    // 4 bytes takes 1112.
    BYTE* block = type.ReplaceFormatBlock(static_cast<ULONG>(sizeof info + colorTable.size()));
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, &info, sizeof info);
    std::ranges::copy(colorTable, reinterpret_cast<std::byte*>(block + sizeof info));
    return S_OK;
}

void CopyDisplayFields(VIDEOINFOHEADER2& target, const VIDEOINFOHEADER2& source) {
    target.dwInterlaceFlags = source.dwInterlaceFlags;
    target.dwCopyProtectFlags = source.dwCopyProtectFlags;
    target.dwControlFlags = source.dwControlFlags;
    target.dwReserved2 = source.dwReserved2;
    // With square pixels the target keeps the aspect that it has already.
    if (IsSquarePixelAspect(source)) return;
    // A term just above the target's side is that side before it was rounded down for the subsampling.
    const auto term = [](int64_t value, int64_t side) { return value == side + 1 ? side : value; };
    // On a target 720 wide, a horizontal term of 721 is stored as 720, while 722 is stored
    // unchanged.
    StorePictureAspect(target, term(source.dwPictAspectRatioX, target.bmiHeader.biWidth),
                       term(source.dwPictAspectRatioY, AbsoluteHeight(target.bmiHeader)));
}

HRESULT ResizeToDisplay(CMediaTypeHolder& target, const VIDEOINFOHEADER2& source) {
    const BITMAPINFOHEADER& bitmap = source.bmiHeader;
    // Refuses the one height whose magnitude does not fit, before std::abs is applied to it on the
    // next line.
    if (!std::in_range<LONG>(AbsoluteHeight(bitmap))) return VFW_E_INVALID_MEDIA_TYPE;
    SIZE display = ClampToRect(source.rcTarget, {bitmap.biWidth, std::abs(bitmap.biHeight)});
    FitToAspect(display, PictureAspectOf(source));
    if (display.cx == bitmap.biWidth && display.cy == bitmap.biHeight) return S_OK;

    // Square pixels round up, so that the aligned bitmap has room for the whole display size. The
    // rectangles below then mark the part in use.
    const Rounding rounding = IsSquarePixelAspect(source) ? Rounding::Up : Rounding::Down;
    FrameGeometry frame;
    RETURN_IF_FAILED(GetAlignedFrameGeometry(GetPixelFormatIndex(target), display.cx, display.cy, rounding, frame));
    // Blocks of VideoInfo2 and MPEG-2 keep the bitmap header at another offset.
    // ApplyDisplayGeometry lets neither of them get here.
    auto& info = BlockAs<VIDEOINFOHEADER>(target);
    info.bmiHeader.biWidth = frame.width;
    // The target keeps its own row order, whichever one the source has.
    info.bmiHeader.biHeight = info.bmiHeader.biHeight > 0 ? frame.height : -frame.height;
    info.bmiHeader.biSizeImage = frame.size;
    // These take the size before alignment. Where 719 columns are aligned to 720, the right edge
    // stays at 719 and the added column is not shown.
    info.rcSource.right = info.rcTarget.right = display.cx;
    info.rcSource.bottom = info.rcTarget.bottom = display.cy;
    target.SetFixedSampleSize(frame.size);
    return S_OK;
}

}  // namespace

HRESULT BuildVideoMediaType(CMediaTypeHolder& type, const GUID& subtype, LONG width, LONG height,
                            REFERENCE_TIME frameTime, PixelFormat format) {
    FrameGeometry frame;
    RETURN_IF_FAILED(GetAlignedFrameGeometry(format, width, height, Rounding::Down, frame));
    // The format type is an input: the caller sets it beforehand to choose which of the two
    // structures is built.
    if (type.formattype == FORMAT_VideoInfo) {
        RETURN_IF_FAILED(StoreVideoBlock<VIDEOINFOHEADER>(type, frame, frameTime, StandardColorTable(format)));
    } else if (type.formattype == FORMAT_VideoInfo2) {
        RETURN_IF_FAILED(StoreVideoBlock<VIDEOINFOHEADER2>(type, frame, frameTime, StandardColorTable(format)));
    } else {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The fields outside the block are set last, so a failure above leaves the major type, subtype
    // and sample size as they were.
    type.SetMajorType(MEDIATYPE_Video);
    type.SetSubtypeGuid(subtype);
    type.SetTemporallyCompressed(false);
    type.SetFixedSampleSize(frame.size);
    return S_OK;
}

HRESULT ApplyDisplayGeometry(CMediaTypeHolder& target, const AM_MEDIA_TYPE& source) {
    if (source.formattype != FORMAT_VideoInfo2 || source.cbFormat < sizeof(VIDEOINFOHEADER2)) return E_UNEXPECTED;
    if (!source.pbFormat || !target.pbFormat) return E_POINTER;
    // Both blocks are checked before BlockAs reads them, as it tests nothing itself.
    if (!LocateBitmapHeader(source) || !LocateBitmapHeader(target) || target.formattype == FORMAT_MPEG2Video) {
        return VFW_E_INVALID_MEDIA_TYPE;
    }
    const auto& info = BlockAs<VIDEOINFOHEADER2>(source);
    if (target.formattype != FORMAT_VideoInfo2) return ResizeToDisplay(target, info);
    CopyDisplayFields(BlockAs<VIDEOINFOHEADER2>(target), info);
    return S_OK;
}

}  // namespace vexa
