/*
 * Decides whether a proposed type is one that the caller can take. For video, the format block is
 * checked first, then the subtype, bit count, compression and dimensions are turned into the
 * acceptance bits that the type satisfies. One bit in common with the caller's mask is enough.
 * Audio is decided from the flags once the type is known to hold a complete WAVEFORMATEX.
 */
#include "support/media_types/type_acceptance.h"

#include <mmreg.h>

#include <algorithm>
#include <cstring>

#include "support/media_types/color_table.h"
#include "support/media_types/fourcc.h"
#include "support/media_types/video_block.h"

namespace vexa {
namespace {

// Format types other than these two are refused in every mode, MPEG-2 blocks included.
bool SuitsMode(const GUID& formatType, FormatMode mode) {
    if (formatType == FORMAT_VideoInfo) return mode != FormatMode::VideoInfo2Only;
    return formatType == FORMAT_VideoInfo2 && mode != FormatMode::VideoInfoOnly;
}

bool HasMasks(const AM_MEDIA_TYPE& type, const BITMAPINFOHEADER& header, const ColorMasks& masks) {
    // Colour masks lie directly behind the bitmap header. `header` must be the one that
    // LocateBitmapHeader accepted for this type, since subspan does not check biSize against the
    // block.
    const auto table = BitmapInfoBytes(type).subspan(header.biSize);
    return header.biCompression == BI_BITFIELDS && table.size() >= sizeof masks &&
           std::memcmp(table.data(), masks.data(), sizeof masks) == 0;
}

// The bits of the acceptance mask that an RGB type satisfies.
DWORD RgbBitsOf(const AM_MEDIA_TYPE& type, const BITMAPINFOHEADER& header) {
    const auto is = [&](const GUID& subtype, WORD bitCount) {
        return type.subtype == subtype && header.biBitCount == bitCount;
    };
    const bool plain = header.biCompression == BI_RGB;
    if (is(MEDIASUBTYPE_RGB32, 32) || is(MEDIASUBTYPE_ARGB32, 32)) {
        return plain || HasMasks(type, header, kRgb32Masks) ? kAcceptRgb32 : 0;
    }
    if (is(MEDIASUBTYPE_RGB555, 16) || is(MEDIASUBTYPE_ARGB1555, 16)) {
        return plain || HasMasks(type, header, kRgb555Masks) ? kAcceptRgb555 : 0;
    }
    // BI_RGB at 16 bits means 5-5-5 by definition, so 5-6-5 has to be spelled out by its masks and
    // `plain` is not enough.
    if (is(MEDIASUBTYPE_RGB565, 16) && HasMasks(type, header, kRgb565Masks)) return kAcceptRgb565;
    if (is(MEDIASUBTYPE_RGB24, 24) && plain) return kAcceptRgb24;
    // A grey palette satisfies both bits. A mask with only kAcceptRgb8Gray therefore refuses a
    // coloured palette, while kAcceptRgb8 takes either.
    if (is(MEDIASUBTYPE_RGB8, 8) && plain) return kAcceptRgb8 | (HasGreyPalette(type) ? kAcceptRgb8Gray : 0);
    return 0;
}

// The same for a type with a FOURCC subtype.
DWORD FourccBitsOf(const GUID& subtype, const BITMAPINFOHEADER& header) {
    struct Rule {
        DWORD bit;
        DWORD fourcc;
        WORD bitCount;
        SIZE multiple;
    };
    static constexpr Rule kRules[] = {
        {kAcceptYuy2, Fourcc("YUY2"), 16, {2, 1}},     {kAcceptUyvy, Fourcc("UYVY"), 16, {2, 1}},
        {kAcceptYuyv, Fourcc("YUYV"), 16, {2, 1}},     {kAcceptYv12, Fourcc("YV12"), 12, {2, 2}},
        {kAcceptIyu2, Fourcc("IYU2"), 24, {1, 1}},     {kAcceptGray12, kGrayVideoFourcc, 12, {1, 1}},
        {kAcceptGray16, kGrayVideoFourcc, 16, {1, 1}},
    };
    const auto* rule = std::ranges::find_if(kRules, [&](const Rule& r) {
        // The two grey rules share a FOURCC and are told apart by bit count. The remainder test
        // also works for top-down heights: for YV12, -480 passes and -481 does not.
        return subtype == FourccGuid(r.fourcc) && header.biBitCount == r.bitCount &&
               header.biWidth % r.multiple.cx == 0 && header.biHeight % r.multiple.cy == 0;
    });
    return rule != std::end(kRules) ? rule->bit : 0;
}

HRESULT Verdict(bool accepted) {
    return accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

}  // namespace

HRESULT AcceptVideoTypeByMask(const AM_MEDIA_TYPE& type, DWORD mask, FormatMode mode) {
    // A mask that holds only audio flags, such as 0x10000, has no bit within 0x1FFF and is refused
    // here.
    if (!SuitsMode(type.formattype, mode) || (mask & kAcceptAllVideo) == 0 || type.majortype != MEDIATYPE_Video) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const BITMAPINFOHEADER* header = LocateBitmapHeader(type);
    if (!header) return VFW_E_INVALID_MEDIA_TYPE;
    // RGB subtypes and FOURCC subtypes are tested by separate functions, and the one that does not
    // apply adds 0.
    const DWORD satisfied = RgbBitsOf(type, *header) | FourccBitsOf(type.subtype, *header);
    return Verdict((satisfied & mask) != 0);
}

HRESULT CheckPcmAudioType(const AM_MEDIA_TYPE& type, DWORD flags) {
    if (type.majortype != MEDIATYPE_Audio || type.formattype != FORMAT_WaveFormatEx ||
        FormatBytes(type).size() < sizeof(WAVEFORMATEX)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    const bool isPcm = (type.subtype == MEDIASUBTYPE_PCM || type.subtype == MEDIASUBTYPE_WAVE) &&
                       BlockAs<WAVEFORMATEX>(type).wFormatTag == WAVE_FORMAT_PCM;
    // kAcceptAnyAudio waives the PCM test, but not the checks above on the major type and the
    // block.
    return Verdict((flags & kAcceptAnyAudio) != 0 || ((flags & kAcceptPcmAudio) != 0 && isPcm));
}

}  // namespace vexa
