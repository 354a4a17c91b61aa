// The smallest media source that a Source Reader accepts: one video stream that plays given frames once, from the
// start.

#pragma once

#include <vector>

#include "tests/transform/client.h"

namespace vexa::test {

inline constexpr LONGLONG kSourceFrameDuration = 400'000;

// The caller must shut the source down, or have a Source Reader do so.
ComPtr<IMFMediaSource> MakeMediaSource(IMFMediaType& type, std::vector<Bytes> frames);

}  // namespace vexa::test
