/*
 * Fills a media type from a wave format, with the subtype taken from the format tag or from the
 * extensible sub-format. On request it adds a copy of the format, allocated with CoTaskMemAlloc.
 */
#include "support/media_types/audio_type.h"

#include <objbase.h>
#include <uuids.h>

#include <cstring>

#include "support/media_types/fourcc.h"

namespace vexa {
namespace {

constexpr size_t kExtensibleExtraSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);

GUID SubtypeOf(const WAVEFORMATEX* format) {
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        return reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format)->SubFormat;
    }
    return FourccGuid(format->wFormatTag);
}

HRESULT CopyWaveFormat(const WAVEFORMATEX* format, AM_MEDIA_TYPE& type) {
    const bool isPcm = format->wFormatTag == WAVE_FORMAT_PCM;
    // cbSize is read only when the format is not PCM, since a PCM format may end before it. The
    // PCM copy still has room for a whole WAVEFORMATEX, and its cbSize stays 0 from the memset.
    const ULONG size = sizeof(WAVEFORMATEX) + (isPcm ? 0 : format->cbSize);
    type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
    type.cbFormat = type.pbFormat ? size : 0;
    if (!type.pbFormat) return E_OUTOFMEMORY;
    std::memset(type.pbFormat, 0, size);
    std::memcpy(type.pbFormat, format, isPcm ? sizeof(PCMWAVEFORMAT) : size);
    return S_OK;
}

}  // namespace

HRESULT CreateAudioTypeFromWaveFormat(const WAVEFORMATEX* format, AM_MEDIA_TYPE& type, bool withFormatBlock) {
    if (!format) return E_POINTER;
    // Must come before SubtypeOf, which reads the sub-format behind the plain WAVEFORMATEX.
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize < kExtensibleExtraSize) return E_INVALIDARG;

    type.majortype = MEDIATYPE_Audio;
    type.subtype = SubtypeOf(format);
    type.bFixedSizeSamples = TRUE;
    type.bTemporalCompression = FALSE;
    type.lSampleSize = format->nBlockAlign;
    type.formattype = FORMAT_WaveFormatEx;
    type.pUnk = nullptr;
    return withFormatBlock ? CopyWaveFormat(format, type) : S_OK;
}

}  // namespace vexa
