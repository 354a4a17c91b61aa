/*
 * Builds the list of scans an image is coded in and stores it in the caller's ScanScript. Small
 * constexpr helpers describe one scan each, and three tables, for one, three and four components,
 * hold a script for each level. SelectScanScript settles the level, copies the matching row and
 * rewinds the index, then sets or clears StreamFlag::MultiScan. It reads the Progressive and
 * Lossless flags, so both must be settled before the call.
 */
#include "codec/encode/scan_script.h"

#include <algorithm>
#include <initializer_list>

namespace vexa {
namespace {

// As Se this lets a band run to the end of the block in zigzag order.
constexpr int kLast = kBlockSize - 1;
constexpr int kDefaultLevel = 5;
constexpr int kLeftNeighborPredictor = 1;

using Script = std::array<ScanScriptEntry, kMaxProgressiveLevel>;

// The script of a level has that many scans.
using ScanScriptTable = std::array<Script, kMaxProgressiveLevel>;

constexpr ScanScriptEntry Whole(std::initializer_list<int> components) {
    ScanScriptEntry scan{.se = kLast};
    for (const int component : components) scan.components[scan.componentCount++] = component;
    return scan;
}

constexpr ScanScriptEntry DC(int componentCount, int al = 0) {
    return {{0, 1, 2, 3}, componentCount, 0, 0, 0, al};
}

// One component only, because T.81 forbids interleaving in progressive AC scans. AC(0, 6) covers
// coefficients 6 to kLast at full precision.
constexpr ScanScriptEntry AC(int component, int ss = 1, int se = kLast, int al = 0) {
    return {{component}, 1, ss, se, 0, al};
}

// The scan that adds the lowest bit that `scan` would send.
constexpr ScanScriptEntry Refine(ScanScriptEntry scan) {
    // Refine(AC(0, 1, kLast, 1)) gets Ah 2 and Al 1, so earlier scans must have sent that whole
    // band with Al 2.
    scan.ah = scan.al + 1;
    return scan;
}

// clang-format off
constexpr ScanScriptTable kOneComponentScripts{{
    {Whole({0})},
    {DC(1), AC(0)},
    {DC(1), AC(0, 1, 5), AC(0, 6)},
    {DC(1), AC(0, 1, 5, 1), AC(0, 6, kLast, 1), Refine(AC(0))},
    {DC(1, 1), AC(0, 1, 5, 1), AC(0, 6, kLast, 1), Refine(DC(1)), Refine(AC(0))},
    {DC(1, 1), AC(0, 1, 5, 2), AC(0, 6, kLast, 2), Refine(AC(0, 1, kLast, 1)), Refine(DC(1)), Refine(AC(0))},
    {DC(1, 1), AC(0, 1, 5, 2), AC(0, 6, 16, 2), AC(0, 17, kLast, 2), Refine(AC(0, 1, kLast, 1)), Refine(DC(1)),
     Refine(AC(0))},
    {DC(1, 1), AC(0, 1, 5, 2), AC(0, 6, 16, 2), AC(0, 17, kLast, 2), Refine(AC(0, 1, kLast, 1)), Refine(DC(1)),
     Refine(AC(0, 1, 5)), Refine(AC(0, 6))},
    {DC(1, 1), AC(0, 1, 5, 2), AC(0, 6, 16, 2), AC(0, 17, kLast, 2), Refine(AC(0, 1, 5, 1)), Refine(AC(0, 6, kLast, 1)),
     Refine(DC(1)), Refine(AC(0, 1, 5)), Refine(AC(0, 6))},
    {DC(1, 1), AC(0, 1, 5, 2), AC(0, 6, 16, 2), AC(0, 17, kLast, 2), Refine(AC(0, 1, 5, 1)), Refine(AC(0, 6, 16, 1)),
     Refine(AC(0, 17, kLast, 1)), Refine(DC(1)), Refine(AC(0, 1, 5)), Refine(AC(0, 6))},
}};

// Levels 1 to 3 are sequential scans, the higher ones progressive. In each script the bits of a
// band must add up: at level 10 component 0 starts with Al 2, then is refined to 1 and to 0.
constexpr ScanScriptTable kThreeComponentScripts{{
    {Whole({0, 1, 2})},
    {Whole({0}), Whole({1, 2})},
    {Whole({0}), Whole({2}), Whole({1})},
    {DC(3), AC(0), AC(2), AC(1)},
    {DC(3), AC(0, 1, 5), AC(2), AC(1), AC(0, 6)},
    {DC(3), AC(0, 1, 5, 1), AC(2), AC(1), AC(0, 6, kLast, 1), Refine(AC(0))},
    {DC(3, 1), AC(0, 1, 5, 1), AC(2), AC(1), AC(0, 6, kLast, 1), Refine(DC(3)), Refine(AC(0))},
    {DC(3, 1), AC(0, 1, 5, 2), AC(2), AC(1), AC(0, 6, kLast, 2), Refine(AC(0, 1, kLast, 1)), Refine(DC(3)),
     Refine(AC(0))},
    {DC(3), AC(0, 1, 5, 2), AC(2, 1, kLast, 1), AC(1, 1, kLast, 1), AC(0, 6, kLast, 2), Refine(AC(0, 1, kLast, 1)),
     Refine(AC(0)), Refine(AC(2)), Refine(AC(1))},
    {DC(3, 1), AC(0, 1, 5, 2), AC(2, 1, kLast, 1), AC(1, 1, kLast, 1), AC(0, 6, kLast, 2), Refine(AC(0, 1, kLast, 1)),
     Refine(DC(3)), Refine(AC(0)), Refine(AC(2)), Refine(AC(1))},
}};

// Here levels 1 to 4 are sequential. DC comes first in each progressive script, as T.81 wants it
// before a component's AC scans.
constexpr ScanScriptTable kFourComponentScripts{{
    {Whole({0, 1, 2, 3})},
    {Whole({0}), Whole({1, 2, 3})},
    {Whole({0}), Whole({1, 2}), Whole({3})},
    {Whole({0}), Whole({2}), Whole({1}), Whole({3})},
    {DC(4), AC(0), AC(3), AC(2), AC(1)},
    {DC(4), AC(0, 1, 5), AC(3), AC(2), AC(1), AC(0, 6)},
    {DC(4), AC(0, 1, 5), AC(3, 1, 5), AC(2), AC(1), AC(0, 6), AC(3, 6)},
    {DC(4, 1), AC(0, 1, 5), AC(3, 1, 5), AC(2), AC(1), AC(0, 6), AC(3, 6), Refine(DC(4))},
    {DC(4), AC(0, 1, 5, 1), AC(3, 1, 5, 1), AC(2), AC(1), AC(0, 6, kLast, 1), AC(3, 6, kLast, 1), Refine(AC(0)),
     Refine(AC(3))},
    {DC(4, 1), AC(0, 1, 5, 1), AC(3, 1, 5, 1), AC(2), AC(1), AC(0, 6, kLast, 1), AC(3, 6, kLast, 1), Refine(DC(4)),
     Refine(AC(0)), Refine(AC(3))},
}};
// clang-format on

const ScanScriptTable& ScanScriptTables(int componentCount) {
    // Any count but 1 and 3 ends at the scripts that name component 3.
    if (componentCount == 1) return kOneComponentScripts;
    return componentCount == 3 ? kThreeComponentScripts : kFourComponentScripts;
}

int ResolveLevel(int level, ColorMode colorMode) {
    if (level < 0) return colorMode == ColorMode::BGR24 ? kMaxProgressiveLevel : kDefaultLevel;
    // Keeps the table index in range: 0 becomes 1, and 12 becomes 10.
    return std::clamp(level, 1, kMaxProgressiveLevel);
}

// A script has only such scans, or none.
bool IsSequential(const ScanScriptEntry& scan) {
    // Both ends matter: a DC scan also has Ss 0, and an AC scan can also end at kLast.
    return scan.ss == 0 && scan.se == kLast;
}

}  // namespace

void SelectScanScript(const ColorGeometry& geometry, StreamFlags& flags, ScanScript& script) {
    const bool progressive = flags.Has(StreamFlag::Progressive);
    script.level = progressive ? ResolveLevel(script.level, geometry.colorMode) : 1;
    script.index = 0;
    // All ten entries are copied, but those from index `level` on are empty, so a caller must stop
    // at `level`.
    script.entries = ScanScriptTables(geometry.layout.componentCount)[script.level - 1];
    // Must precede the lossless change below, after which the first scan no longer looks
    // sequential. A progressive image at level 1 gets the flag too.
    flags.Set(StreamFlag::MultiScan, progressive && IsSequential(script.Current()));
    if (flags.Has(StreamFlag::Lossless)) {
        // Se 0 keeps UsesDCTables true although Ss is now 1, and makes UsesACTables false.
        script.entries[0].ss = kLeftNeighborPredictor;
        script.entries[0].se = 0;
    }
}

}  // namespace vexa
