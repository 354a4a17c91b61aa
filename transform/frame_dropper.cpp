#include "transform/frame_dropper.h"

#include <algorithm>

#include "platform/time_units.h"

namespace vexa {
namespace {

constexpr int64_t kLongestTimeToDrop = int64_t{30} * kTicksPerSecond;
constexpr int32_t kShortestCredibleDuration = 1000;
// The newest decode time has a weight of one in this many.
constexpr int64_t kAverageWeight = 16;
// A decoder that needs no more than this fraction of a frame's duration catches up without dropping.
constexpr int64_t kFastDecodeDivisor = 4;

}  // namespace

void FrameDropper::SetTimeToDrop(int64_t amount) {
    timeToDrop_ = std::clamp<int64_t>(amount, 0, kLongestTimeToDrop);
}

void FrameDropper::RecordDecodeTime(uint32_t milliseconds) {
    averageDecodeTime_ = averageDecodeTime_ / kAverageWeight * (kAverageWeight - 1) +
                         int64_t{milliseconds} * kTicksPerMs / kAverageWeight;
}

bool FrameDropper::ShouldDrop(int64_t sampleDuration, bool cleanPoint) {
    auto duration = static_cast<int32_t>(sampleDuration);
    if (duration < kShortestCredibleDuration) duration = static_cast<int32_t>(defaultDuration_);

    const int64_t position = CountSample(cleanPoint);
    if (cleanPoint) dropping_ = false;
    // Dropping a sample that takes no time would gain none, and the picture would never move again.
    if (duration <= 0) return false;

    if (IsWorthDropping(duration, position)) dropping_ = true;
    if (dropping_) timeToDrop_ -= duration;
    return dropping_;
}

int64_t FrameDropper::CountSample(bool cleanPoint) {
    // Before the first whole run has been seen there is no length to improve on.
    if (cleanPoint || longestRun_ > 0) longestRun_ = std::max(longestRun_, samplesSinceCleanPoint_);
    if (cleanPoint) samplesSinceCleanPoint_ = 0;
    return samplesSinceCleanPoint_++;
}

bool FrameDropper::IsWorthDropping(int64_t duration, int64_t position) const {
    const bool decoderIsSlow = kFastDecodeDivisor * averageDecodeTime_ > duration;
    const int64_t restOfRunMs = (longestRun_ - position - 1) * (duration / kTicksPerMs);
    return decoderIsSlow && timeToDrop_ > duration && longestRun_ > 0 && timeToDrop_ / kTicksPerMs > restOfRunMs;
}

}  // namespace vexa
