// Conversions between Media Foundation media types and the DirectShow layout. On Windows they are the system's. Wine's
// either abort the process or lose attributes, so there they are our own, which know video and FORMAT_VideoInfo only.

#pragma once

#include <windows.h>

#include <strmif.h>

#include "platform/media_foundation.h"

namespace vexa {

// MFInitAMMediaTypeFromMFMediaType with no preferred format. The target must own nothing; on success it owns a format
// block in COM task memory.
HRESULT InitAMMediaType(IMFMediaType& source, AM_MEDIA_TYPE& target);

// MFInitMediaTypeFromAMMediaType: replaces all attributes of the target.
HRESULT InitMFMediaType(const AM_MEDIA_TYPE& source, IMFMediaType& target);

}  // namespace vexa
