/*
 * Maps media types and FOURCC codes to PixelFormat values, and those values to their properties.
 * One table, indexed by the enumeration, serves both directions: a search by subtype gives the
 * index, and the index gives the entry. Some subtypes stand for two formats, and the search then
 * stops at the first. GetPixelFormatIndex settles such cases from the palette or the bit count,
 * while PixelFormatOfFourcc has no format block to consult.
 */
#include "support/media_types/pixel_format.h"

#include <algorithm>
#include <array>

#include "support/media_types/color_table.h"
#include "support/media_types/fourcc.h"
#include "support/media_types/video_block.h"

namespace vexa {
namespace {

struct FormatEntry {
    const GUID* subtype;
    PixelFormatInfo info;
    Subsampling subsampling;
};

template <DWORD kCode>
constexpr GUID kSubtype = FourccGuid(kCode);

constexpr FormatEntry Bitmap(const GUID& subtype, WORD bitCount, DWORD compression = BI_RGB) {
    return {&subtype, {bitCount, compression, false}, {}};
}

// `groupWidth` is the number of pixels in a row that share chroma or are packed as a unit, such as
// 2 for YUY2 and 6 for V210. Rows are independent, so the vertical factor is 1.
template <DWORD kCode>
constexpr FormatEntry Packed(WORD bitCount, int groupWidth) {
    return {&kSubtype<kCode>, {bitCount, kCode, false}, {groupWidth, 1}};
}

// One chroma sample of each kind serves a square of `factor` by `factor` pixels. For YVU9 that is
// 16 pixels, so each has 8 bits of luma and 16 / 16 = 1 bit of chroma, 9 in all.
template <DWORD kCode>
constexpr FormatEntry Planar(WORD bitCount, int factor) {
    return {&kSubtype<kCode>, {bitCount, kCode, true}, {factor, factor}};
}

// In the order of PixelFormat.
constexpr std::array kFormats = {
    Bitmap(MEDIASUBTYPE_RGB32, 32),
    Bitmap(MEDIASUBTYPE_ARGB32, 32),
    Bitmap(MEDIASUBTYPE_RGB24, 24),
    Bitmap(MEDIASUBTYPE_RGB555, 16, BI_BITFIELDS),
    Bitmap(MEDIASUBTYPE_RGB565, 16, BI_BITFIELDS),
    Bitmap(MEDIASUBTYPE_RGB8, 8),
    Bitmap(MEDIASUBTYPE_RGB8, 8),
    Bitmap(MEDIASUBTYPE_RGB4, 4),
    Bitmap(MEDIASUBTYPE_RGB4, 4),
    Bitmap(MEDIASUBTYPE_RGB1, 1),
    Bitmap(MEDIASUBTYPE_RGB1, 1),
    Packed<kGrayVideoFourcc>(12, 1),
    Packed<kGrayVideoFourcc>(16, 1),
    Packed<Fourcc("YUY2")>(16, 2),
    Packed<Fourcc("UYVY")>(16, 2),
    Planar<Fourcc("YV12")>(12, 2),
    Packed<Fourcc("YVYU")>(16, 2),
    Packed<Fourcc("IYU2")>(24, 1),
    Packed<Fourcc("IYU1")>(12, 4),
    Packed<Fourcc("Y41P")>(12, 8),
    Planar<Fourcc("YVU9")>(9, 4),
    Packed<Fourcc("IY41")>(12, 8),
    Packed<Fourcc("IUYV")>(16, 2),
    Planar<Fourcc("I420")>(12, 2),
    Planar<Fourcc("IYUV")>(12, 2),
    Packed<Fourcc("V210")>(22, 6),
    Planar<Fourcc("NV12")>(12, 2),
    Bitmap(kSubtype<Fourcc("Y800")>, 8),
    Planar<Fourcc("P010")>(24, 2),
};
// This checks the number of entries but not their order. A new format needs its entry at the same
// position as its enumerator.
static_assert(kFormats.size() == static_cast<size_t>(PixelFormat::Unknown));

const FormatEntry* FindEntry(PixelFormat format) {
    // A negative value becomes a huge index, so the one comparison refuses it along with Unknown.
    const auto index = static_cast<size_t>(format);
    return index < kFormats.size() ? &kFormats[index] : nullptr;
}

// Where two formats share the subtype, this is the first of them.
PixelFormat FirstFormatOf(const GUID& subtype) {
    // FOURCC codes differ by case and the table holds the upper-case spelling, so the lower-case
    // one is matched here.
    if (subtype == kSubtype<Fourcc("v210")>) return PixelFormat::V210;
    const auto* entry = std::ranges::find_if(kFormats, [&](const FormatEntry& e) { return *e.subtype == subtype; });
    // When nothing matches, the index equals the table's size, which is the value of Unknown.
    return static_cast<PixelFormat>(entry - kFormats.begin());
}

PixelFormat GrayVideoFormat(const AM_MEDIA_TYPE& type) {
    const BITMAPINFOHEADER* header = BitmapHeaderAt(FormatBytes(type), kVideoInfoHeaderOffset);
    if (!header) return PixelFormat::Unknown;
    if (header->biBitCount == 12) return PixelFormat::Gray12;
    return header->biBitCount == 16 ? PixelFormat::Gray16 : PixelFormat::Unknown;
}

}  // namespace

PixelFormat GetPixelFormatIndex(const AM_MEDIA_TYPE& type) {
    using enum PixelFormat;
    if (HasMalformedVideoBlock(type)) return Unknown;
    // For a shared subtype the search gives the grey format, or Gray12 for the grey FOURCC, so
    // those cases need a second look.
    switch (const PixelFormat format = FirstFormatOf(type.subtype)) {
        case Rgb8Gray: return HasGreyPalette(type) ? format : Rgb8Color;
        case Rgb4Gray: return HasGreyPalette(type) ? format : Rgb4Color;
        case Rgb1Gray: return HasGreyPalette(type) ? format : Rgb1Color;
        case Gray12: return GrayVideoFormat(type);
        default: return format;
    }
}

PixelFormat PixelFormatOfFourcc(DWORD fourcc) {
    // The grey code covers both 12 and 16 bits. Without this test, 16-bit grey would come back as
    // Gray12.
    return fourcc == kGrayVideoFourcc ? PixelFormat::Unknown : FirstFormatOf(FourccGuid(fourcc));
}

HRESULT GetPixelFormatInfo(PixelFormat format, PixelFormatInfo& info) {
    const FormatEntry* entry = FindEntry(format);
    if (!entry) {
        info.planar = false;
        return VFW_E_INVALID_MEDIA_TYPE;
    }
    info = entry->info;
    return S_OK;
}

const GUID& GetPixelFormatSubtype(PixelFormat format) {
    const FormatEntry* entry = FindEntry(format);
    return entry ? *entry->subtype : GUID_NULL;
}

PixelFormat GetSubsampling(PixelFormat format, Subsampling& factors) {
    const FormatEntry* entry = FindEntry(format);
    factors = entry ? entry->subsampling : Subsampling{};
    return format;
}

bool IsRgbSubtype(const AM_MEDIA_TYPE& type) {
    // Relies on the RGB formats standing first in the enumeration. Unknown is the last value and
    // so fails the comparison.
    return FirstFormatOf(type.subtype) <= PixelFormat::Rgb1Color;
}

}  // namespace vexa
