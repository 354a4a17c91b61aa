// The scan that is being decoded, and how much of the image the scans so far have covered.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/block.h"
#include "codec/flags.h"

namespace vexa {

// T.81 B.2.3. In a lossless scan `ss` is the predictor and `al` the point transform.
struct ScanHeader {
    std::array<int, kMaxComponents> components{0, 1, 2, 3};
    int componentCount = 0;
    int ss = 0;
    int se = kBlockSize - 1;
    int ah = 0;
    int al = 0;

    std::span<const int> Components() const { return std::span(components).first(componentCount); }
};

// When a progressive image is shown before it is complete. A value n above 1 shows it after each of the next n - 1
// scans.
inline constexpr int kDisplayWhenComplete = 1;
inline constexpr int kDisplayKeyScans = -1;  // After the first scans of the DC and of the first component's AC.
inline constexpr int kDisplayEveryScan = -2;

struct ScanCoverage {
    // For each component, a bit for each coefficient that has arrived down to its last bit.
    std::array<uint64_t, kMaxComponents> finished{};
    int scans = 0;
    int displayMode = kDisplayWhenComplete;
    bool complete = false;
    bool outputAfterScan = false;
};

void UpdateScanCoverage(const ScanHeader& scan, int componentCount, StreamFlags flags, ScanCoverage& coverage);

}  // namespace vexa
