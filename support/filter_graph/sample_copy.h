// Copies chosen properties from one media sample to another.

#pragma once

#include <windows.h>

#include <strmif.h>

#include <cstdint>

namespace vexa {

inline constexpr uint32_t kCopyTime = 0x01;
inline constexpr uint32_t kCopyMediaTime = 0x02;
inline constexpr uint32_t kCopyMediaType = 0x04;
inline constexpr uint32_t kCopyPreroll = 0x08;
inline constexpr uint32_t kCopyDiscontinuity = 0x10;
inline constexpr uint32_t kCopySyncPoint = 0x20;
inline constexpr uint32_t kCopyData = 0x40;

// Copies in the order of the flags, and stops with E_UNEXPECTED at a mark that the source cannot tell or at data that
// the target cannot hold.
HRESULT CopySampleProperties(IMediaSample& source, IMediaSample& target, uint32_t flags);

}  // namespace vexa
