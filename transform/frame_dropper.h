// The rule by which a decoder that has fallen behind skips frames until it has caught up. A run is the samples from one
// clean point to the next; once a sample is dropped, so is the rest of its run. Times are in units of 100 ns.

#pragma once

#include <cstdint>

namespace vexa {

class FrameDropper {
public:
    // The default duration stands in for that of a sample that has none; 0 means unknown.
    explicit FrameDropper(int64_t defaultDuration = 0) : defaultDuration_(defaultDuration) {}

    void SetTimeToDrop(int64_t amount);
    void RecordDecodeTime(uint32_t milliseconds);

    // To be asked once for every sample, in order.
    bool ShouldDrop(int64_t sampleDuration, bool cleanPoint);

    int64_t AverageDecodeTime() const { return averageDecodeTime_; }

private:
    static constexpr int64_t kInitialDecodeTime = 300'000;

    // Counts a sample and returns how many came before it in its run.
    int64_t CountSample(bool cleanPoint);
    bool IsWorthDropping(int64_t duration, int64_t position) const;

    int64_t defaultDuration_;
    int64_t longestRun_ = 0;
    int64_t samplesSinceCleanPoint_ = 0;
    bool dropping_ = false;
    int64_t timeToDrop_ = 0;
    int64_t averageDecodeTime_ = kInitialDecodeTime;
};

}  // namespace vexa
