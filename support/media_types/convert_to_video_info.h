// Rewrites a VideoInfo2 or MPEG-2 media type with a VideoInfo block, leaving out what that block has no field for.

#pragma once

#include <span>

#include "support/media_types/media_type_holder.h"

namespace vexa {

// A source with a VideoInfo block or none is just copied. On failure the target, which may be the source, is unchanged.
bool ConvertToVideoInfo(const AM_MEDIA_TYPE& source, CMediaTypeHolder& target);

// `withPalette` covers colour masks too. Nothing is written unless both blocks hold all that is to be copied.
bool CopyVideoInfo2AsVideoInfo(std::span<BYTE> target, std::span<const BYTE> source, bool withPalette);

}  // namespace vexa
