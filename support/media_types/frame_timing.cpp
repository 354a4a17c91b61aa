/*
 * Reads, writes and corrects the frame time inside a type's format block, and derives rates from
 * it. Readers and writers share one locator, which returns a pointer into the block itself, so a
 * write changes the type directly. That pointer is valid only as long as the block is.
 */
#include "support/media_types/frame_timing.h"

#include <algorithm>
#include <utility>

#include "support/media_types/video_block.h"

namespace vexa {

REFERENCE_TIME* LocateAvgTimePerFrame(const AM_MEDIA_TYPE& type) {
    // VIDEOINFOHEADER2 has this field at the same offset, so one structure serves for both.
    constexpr size_t kOffset = offsetof(VIDEOINFOHEADER, AvgTimePerFrame);
    const auto block = FormatBytes(type);
    if (!IsVideoFormatType(type.formattype) || block.size() < kOffset + sizeof(REFERENCE_TIME)) return nullptr;
    return reinterpret_cast<REFERENCE_TIME*>(&block[kOffset]);
}

REFERENCE_TIME GetAvgTimePerFrame(const AM_MEDIA_TYPE& type) {
    const REFERENCE_TIME* field = LocateAvgTimePerFrame(type);
    return field ? *field : kDefaultFrameTime;
}

double GetFrameRate(const AM_MEDIA_TYPE& type) {
    return kTicksPerSecond / static_cast<double>(GetAvgTimePerFrame(type));
}

HRESULT SetAvgTimePerFrame(AM_MEDIA_TYPE& type, REFERENCE_TIME frameTime) {
    REFERENCE_TIME* field = LocateAvgTimePerFrame(type);
    if (!field) return VFW_E_INVALID_MEDIA_TYPE;
    *field = frameTime;
    return S_OK;
}

bool NormalizeNtscFrameTime(AM_MEDIA_TYPE& type) {
    // 10,000,000 * 1001 / 30000 is cut to 333666, so 333667 is the value that gets changed below.
    constexpr REFERENCE_TIME kNtscFrameTime = REFERENCE_TIME{kTicksPerSecond} * 1001 / 30000;
    REFERENCE_TIME* field = LocateAvgTimePerFrame(type);
    if (!field || *field != kNtscFrameTime + 1) return false;
    *field = kNtscFrameTime;
    return true;
}

DWORD BitRate(DWORD frameBytes, REFERENCE_TIME frameTime) {
    if (frameTime <= 0 || !std::in_range<int>(frameTime) || !std::in_range<int>(frameBytes)) return 0;
    // MulDiv returns -1 on overflow, which becomes 0 here. 1000 bytes every 400000 units give
    // 200000 bits a second.
    return std::max(MulDiv(static_cast<int>(frameBytes), 8 * kTicksPerSecond, static_cast<int>(frameTime)), 0);
}

}  // namespace vexa
