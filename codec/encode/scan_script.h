// Which scans an image is coded in.

#pragma once

#include <array>

#include "codec/color_geometry.h"
#include "codec/flags.h"

namespace vexa {

inline constexpr int kMaxProgressiveLevel = 10;

// Tables, table numbers and predictors go by a component's position in the scan, not by its index in the frame.
struct ScanScriptEntry {
    std::array<int, kMaxComponents> components{};
    int componentCount = 0;
    int ss = 0;  // Ss, Se, Ah and Al of T.81 B.2.3.
    int se = 0;
    int ah = 0;
    int al = 0;
    bool gatherStatistics = true;  // The progressive coder counts the scan's symbols and writes nothing.

    // A lossless scan has its predictor in Ss, and no Se.
    constexpr bool UsesDCTables() const { return (ss == 0 || se == 0) && ah == 0; }
    constexpr bool UsesACTables() const { return se != 0; }
};

struct ScanScript {
    int level = 0;  // The number of scans. Before SelectScanScript, zero asks for one and less for the default.
    std::array<ScanScriptEntry, kMaxProgressiveLevel> entries;
    int index = 0;

    const ScanScriptEntry& Current() const { return entries[index]; }
};

// Sets StreamFlag::MultiScan for a progressive image whose scans are all sequential ones.
void SelectScanScript(const ColorGeometry& geometry, StreamFlags& flags, ScanScript& script);

}  // namespace vexa
