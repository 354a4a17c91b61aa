// The frame time of a video type, in units of 100 ns. It lies in front of the bitmap header, so these functions need
// only the start of the block.

#pragma once

#include "platform/time_units.h"
#include "support/media_types/media_type_holder.h"

namespace vexa {

inline constexpr REFERENCE_TIME kDefaultFrameTime = kTicksPerSecond / 30;

// Null unless the type has a video format block that reaches to the end of the field.
REFERENCE_TIME* LocateAvgTimePerFrame(const AM_MEDIA_TYPE& type);

// Both fall back on kDefaultFrameTime for a type without the field. A frame time of 0 is taken as it stands, which
// makes the rate infinite.
REFERENCE_TIME GetAvgTimePerFrame(const AM_MEDIA_TYPE& type);
double GetFrameRate(const AM_MEDIA_TYPE& type);

HRESULT SetAvgTimePerFrame(AM_MEDIA_TYPE& type, REFERENCE_TIME frameTime);

// Sources round the NTSC frame time either way. This settles on the lower value, and returns whether it changed the
// type.
bool NormalizeNtscFrameTime(AM_MEDIA_TYPE& type);

// Bits a second for frames of this size. 0, for unknown, without a frame time and where MulDiv cannot give the rate.
DWORD BitRate(DWORD frameBytes, REFERENCE_TIME frameTime);

}  // namespace vexa
