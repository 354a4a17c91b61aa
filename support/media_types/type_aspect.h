// Reads and sets the aspect ratio of a video type.

#pragma once

#include "support/media_types/media_type_holder.h"

namespace vexa {

// Fails as GetPictureSizeAndAspect does.
HRESULT GetPixelAspectRatio(const AM_MEDIA_TYPE& type, SIZE& pixelAspect);

// A block without the fields becomes a VideoInfo2 block, unless its bitmap has that shape already.
HRESULT SetPictureAspectRatio(CMediaTypeHolder& type, SIZE aspect);

}  // namespace vexa
