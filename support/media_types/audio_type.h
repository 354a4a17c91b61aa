// Builds the media type that describes a wave format.

#pragma once

#include <windows.h>

#include <mmreg.h>
#include <strmif.h>

namespace vexa {

// Overwrites `type` without freeing it, and leaves its format block alone unless `withFormatBlock`. A PCM format may
// end before cbSize. An extensible format too short for its sub-format gives E_INVALIDARG.
HRESULT CreateAudioTypeFromWaveFormat(const WAVEFORMATEX* format, AM_MEDIA_TYPE& type, bool withFormatBlock);

}  // namespace vexa
