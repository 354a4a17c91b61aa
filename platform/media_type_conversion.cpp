/*
 * Translates video types between Media Foundation attributes and the DirectShow layout with a
 * VIDEOINFOHEADER block. Both public functions choose on each call between the system's conversion
 * and the local one for Wine. Towards DirectShow, the header is completed on the stack and copied
 * into task memory as the last step. In the other direction the block is checked before the target
 * is touched, and its fields then become attributes. Both directions share two conventions: the
 * sign of the height mirrors that of the stride, and user data lie directly behind the bitmap
 * header.
 */
#include "platform/media_type_conversion.h"

#include <amvideo.h>
#include <uuids.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <utility>

#include "platform/bitmap_stride.h"
#include "platform/hresult.h"
#include "platform/time_units.h"
#include "platform/unique_handle.h"

namespace vexa {
namespace {

constexpr UINT32 kDefaultBitCount = 24;

bool RunsUnderWine() {
    // Wine's ntdll exports this function and that of Windows does not. The module is loaded in
    // every process, so its handle needs neither a check nor a release.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Returns 0 for a subtype that is not plain RGB.
UINT32 RgbBitCount(const GUID& subtype) {
    // An uncompressed bitmap of 16 bits is 555 by definition, while 565 would need colour masks
    // and so falls through to 0.
    if (subtype == MFVideoFormat_RGB555) return 16;
    if (subtype == MFVideoFormat_RGB24) return 24;
    if (subtype == MFVideoFormat_RGB32 || subtype == MFVideoFormat_ARGB32) return 32;
    return 0;
}

// A rate that the system refuses gives 0, a frame time that WriteRateAttributes leaves out on the
// way back.
REFERENCE_TIME FrameTimeOf(UINT32 numerator, UINT32 denominator) {
    UINT64 time = 0;
    if (FAILED(MFFrameRateToAverageTimePerFrame(numerator, denominator, &time))) return 0;
    return static_cast<REFERENCE_TIME>(time);
}

// A frame time is rounded, so the whole and the NTSC-style rate nearest to it are tried before the plain fraction.
std::pair<UINT32, UINT32> FrameRateOf(UINT32 frameTime) {
    // The frame time must not be 0. For 333667 this gives 30; 30/1 would last 333333 ticks, but
    // 30000/1001 lasts 333667 and is chosen.
    const UINT32 nearest = (kTicksPerSecond + frameTime / 2) / frameTime;
    if (FrameTimeOf(nearest, 1) == frameTime) return {nearest, 1};
    if (FrameTimeOf(nearest * 1000, 1001) == frameTime) return {nearest * 1000, 1001};
    // A time of 350000 fits neither 29/1 nor 29000/1001, so it is reduced by the common divisor
    // 50000 to 200/7.
    const UINT32 divisor = std::gcd(UINT32{kTicksPerSecond}, frameTime);
    return {kTicksPerSecond / divisor, frameTime / divisor};
}

HRESULT ReadBitmapHeader(IMFMediaType& source, const GUID& subtype, BITMAPINFOHEADER& header) {
    const UINT64 size = MFGetAttributeUINT64(&source, MF_MT_FRAME_SIZE, 0);
    const UINT32 rgbBits = RgbBitCount(subtype);
    const UINT32 bits = rgbBits != 0 ? rgbBits : MFGetAttributeUINT32(&source, MF_MT_BITCOUNT, kDefaultBitCount);
    // The range checks come before the casts below, which would otherwise turn a large size
    // negative or cut off bits. A missing frame size reads as 0 by 0 and passes.
    if (!std::in_range<LONG>(HI32(size)) || !std::in_range<LONG>(LO32(size)) || !std::in_range<WORD>(bits)) {
        return MF_E_INVALIDMEDIATYPE;
    }
    // A positive stride means that the top row comes first, which a bitmap header expresses as a
    // negative height. Without the attribute an RGB image counts as bottom-up; other subtypes
    // always get a positive height.
    const bool topDown = rgbBits != 0 && static_cast<INT32>(MFGetAttributeUINT32(&source, MF_MT_DEFAULT_STRIDE, 0)) > 0;
    header.biWidth = static_cast<LONG>(HI32(size));
    header.biHeight = static_cast<LONG>(LO32(size)) * (topDown ? -1 : 1);
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = rgbBits != 0 ? BI_RGB : subtype.Data1;
    header.biSizeImage = MFGetAttributeUINT32(&source, MF_MT_SAMPLE_SIZE, 0);
    return S_OK;
}

// Gives the target a format block: the video information with the source's user data behind it.
HRESULT AttachFormatBlock(IMFMediaType& source, const VIDEOINFOHEADER& info, AM_MEDIA_TYPE& target) {
    UINT32 userBytes = 0;
    if (FAILED(source.GetBlobSize(MF_MT_USER_DATA, &userBytes))) userBytes = 0;
    // Without this limit the sum could wrap round, and the copy below would run past a block that
    // is too small.
    if (userBytes > std::numeric_limits<ULONG>::max() - sizeof info) return E_OUTOFMEMORY;

    UniqueTaskMemory<VIDEOINFOHEADER> block(static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof info + userBytes)));
    if (!block) return E_OUTOFMEMORY;
    *block.Get() = info;
    // The header's size includes the user data: 10 bytes of them make it 50 instead of 40.
    // WriteBitmapAttributes finds them by this excess.
    block->bmiHeader.biSize = sizeof(BITMAPINFOHEADER) + userBytes;
    if (userBytes != 0) {
        RETURN_IF_FAILED(
            source.GetBlob(MF_MT_USER_DATA, reinterpret_cast<UINT8*>(block.Get() + 1), userBytes, nullptr));
    }
    // The target receives the block only after the last step that can fail; until then the local
    // owner frees it.
    target.formattype = FORMAT_VideoInfo;
    target.cbFormat = sizeof info + userBytes;
    target.pbFormat = reinterpret_cast<BYTE*>(block.Detach());
    return S_OK;
}

HRESULT InitVideoInfoType(IMFMediaType& source, AM_MEDIA_TYPE& target) {
    target = {};
    RETURN_IF_FAILED(source.GetGUID(MF_MT_MAJOR_TYPE, &target.majortype));
    RETURN_IF_FAILED(source.GetGUID(MF_MT_SUBTYPE, &target.subtype));
    if (target.majortype != MFMediaType_Video) return MF_E_INVALIDMEDIATYPE;
    target.bFixedSizeSamples = MFGetAttributeUINT32(&source, MF_MT_FIXED_SIZE_SAMPLES, FALSE) != FALSE;
    // The two layouts state this in opposite senses, so a source without the attribute is taken to
    // have dependent frames.
    target.bTemporalCompression = MFGetAttributeUINT32(&source, MF_MT_ALL_SAMPLES_INDEPENDENT, FALSE) == FALSE;
    target.lSampleSize = MFGetAttributeUINT32(&source, MF_MT_SAMPLE_SIZE, 0);

    VIDEOINFOHEADER info{};
    const UINT64 rate = MFGetAttributeUINT64(&source, MF_MT_FRAME_RATE, 0);
    info.AvgTimePerFrame = FrameTimeOf(HI32(rate), LO32(rate));
    info.dwBitRate = MFGetAttributeUINT32(&source, MF_MT_AVG_BITRATE, 0);
    RETURN_IF_FAILED(ReadBitmapHeader(source, target.subtype, info.bmiHeader));
    return AttachFormatBlock(source, info, target);
}

HRESULT WriteBitmapAttributes(const BITMAPINFOHEADER& header, IMFMediaType& target) {
    // Widening first keeps the most negative height valid, since its absolute value does not fit
    // in a LONG.
    const auto rows = static_cast<UINT32>(std::llabs(header.biHeight));
    RETURN_IF_FAILED(MFSetAttributeSize(&target, MF_MT_FRAME_SIZE, header.biWidth, rows));
    if (header.biSize > sizeof header) {
        const auto* userData = reinterpret_cast<const UINT8*>(&header + 1);
        RETURN_IF_FAILED(target.SetBlob(MF_MT_USER_DATA, userData, header.biSize - sizeof header));
    }
    if (header.biCompression != BI_RGB) return target.SetUINT32(MF_MT_BITCOUNT, header.biBitCount);
    // A row of 101 pixels at 24 bits has 2424 bits and is padded to 304 bytes. A bottom-up bitmap
    // stores -304 in the unsigned attribute, and ReadBitmapHeader restores the sign with a cast.
    const int64_t stride = BitmapStride(header.biWidth, header.biBitCount);
    return target.SetUINT32(MF_MT_DEFAULT_STRIDE, static_cast<UINT32>(header.biHeight > 0 ? -stride : stride));
}

HRESULT WriteRateAttributes(const VIDEOINFOHEADER& info, IMFMediaType& target) {
    if (info.dwBitRate != 0) RETURN_IF_FAILED(target.SetUINT32(MF_MT_AVG_BITRATE, info.dwBitRate));
    // Besides leaving out an unknown rate, this keeps a zero divisor from FrameRateOf and makes
    // the cast below exact.
    if (info.AvgTimePerFrame <= 0 || !std::in_range<UINT32>(info.AvgTimePerFrame)) return S_OK;
    const auto [numerator, denominator] = FrameRateOf(static_cast<UINT32>(info.AvgTimePerFrame));
    return MFSetAttributeRatio(&target, MF_MT_FRAME_RATE, numerator, denominator);
}

HRESULT InitFromVideoInfoType(const AM_MEDIA_TYPE& source, IMFMediaType& target) {
    if (source.formattype != FORMAT_VideoInfo || !source.pbFormat || source.cbFormat < sizeof(VIDEOINFOHEADER)) {
        return MF_E_INVALIDMEDIATYPE;
    }
    const auto& info = *reinterpret_cast<const VIDEOINFOHEADER*>(source.pbFormat);
    // The header and its user data must end within the block: of 98 bytes, 48 precede the header,
    // so its size may be 50 at most. The previous check keeps the subtraction from wrapping.
    if (info.bmiHeader.biSize > source.cbFormat - offsetof(VIDEOINFOHEADER, bmiHeader)) return MF_E_INVALIDMEDIATYPE;

    RETURN_IF_FAILED(target.DeleteAllItems());
    RETURN_IF_FAILED(target.SetGUID(MF_MT_MAJOR_TYPE, source.majortype));
    RETURN_IF_FAILED(target.SetGUID(MF_MT_SUBTYPE, source.subtype));
    RETURN_IF_FAILED(target.SetUINT32(MF_MT_FIXED_SIZE_SAMPLES, source.bFixedSizeSamples != FALSE));
    RETURN_IF_FAILED(target.SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, source.bTemporalCompression == FALSE));
    if (source.lSampleSize != 0) RETURN_IF_FAILED(target.SetUINT32(MF_MT_SAMPLE_SIZE, source.lSampleSize));
    RETURN_IF_FAILED(WriteRateAttributes(info, target));
    return WriteBitmapAttributes(info.bmiHeader, target);
}

}  // namespace

HRESULT InitAMMediaType(IMFMediaType& source, AM_MEDIA_TYPE& target) {
    if (RunsUnderWine()) return InitVideoInfoType(source, target);
    return MFInitAMMediaTypeFromMFMediaType(&source, GUID_NULL, &target);
}

HRESULT InitMFMediaType(const AM_MEDIA_TYPE& source, IMFMediaType& target) {
    if (RunsUnderWine()) return InitFromVideoInfoType(source, target);
    return MFInitMediaTypeFromAMMediaType(&target, &source);
}

}  // namespace vexa
