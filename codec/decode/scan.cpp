#include "codec/decode/scan.h"

#include <algorithm>

namespace vexa {
namespace {

bool ShowsIncompleteImage(const ScanHeader& scan, StreamFlags flags, int& displayMode) {
    if (displayMode == kDisplayKeyScans && flags.Has(StreamFlag::MultiScan)) displayMode = kDisplayEveryScan;
    if (displayMode == kDisplayEveryScan) return true;
    if (displayMode < 0) return scan.ah == 0 && (scan.ss == 0 || scan.components[0] == 0);
    const bool shows = displayMode > kDisplayWhenComplete;
    displayMode = shows ? displayMode - 1 : kDisplayWhenComplete;
    return shows;
}

}  // namespace

void UpdateScanCoverage(const ScanHeader& scan, int componentCount, StreamFlags flags, ScanCoverage& coverage) {
    ++coverage.scans;
    if (flags.Has(StreamFlag::Lossless)) {
        coverage.complete = coverage.outputAfterScan = true;
        return;
    }
    const uint64_t band = UINT64_MAX << scan.ss & UINT64_MAX >> (kBlockSize - 1 - scan.se);
    for (const int component : scan.Components()) {
        uint64_t& finished = coverage.finished[component];
        finished = scan.al == 0 ? finished | band : finished & ~band;
    }
    // Only once, or a dozen bytes that repeat a scan would each time cost a pass over all pixels. What such scans
    // change is shown at the end.
    const bool completes =
        !coverage.complete && std::all_of(coverage.finished.begin(), coverage.finished.begin() + componentCount,
                                          [](uint64_t finished) { return finished == UINT64_MAX; });
    if (completes) coverage.complete = true;
    coverage.outputAfterScan = completes || ShowsIncompleteImage(scan, flags, coverage.displayMode);
}

}  // namespace vexa
