// What lies between the coded units of a scan: restart intervals, the markers that end a scan or begin the next, and
// finding the way back into damaged data.

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "codec/block.h"
#include "codec/codec.h"
#include "codec/decode/bit_reader.h"

namespace vexa {

struct DecoderContext;

struct RestartState {
    int interval = 0;  // The one in force, which a DRI between scans changes.
    int counter = 0;   // Units begun since the last restart.
    int expected = 0;

    // A scan may go on with the previous scan's numbering instead of starting at RST0.
    std::optional<int> alternative;

    bool IsDue() const { return interval > 0 && counter >= interval; }
    void Count(int units = 1) { counter += interval > 0 ? units : 0; }
};

using Predictors = std::array<int16_t, kMaxComponents>;

struct EntropyState {
    RestartState restart;
    Predictors predictors{};
    int endOfBandRun = 0;
    bool endOfData = false;
    bool newScan = false;       // Its header has been read; the previous scan gets no more.
    bool opensSegment = false;  // A tile may bring headers of its own, where anything else has only one scan.

    bool ScanEnded() const { return endOfData || newScan; }
};

// Starts on the data at the input's position, for an image or for one of its tiles.
Result StartEntropyDecoding(DecoderContext& context, bool opensSegment);

// Called before an MCU of a sequential scan and before a row of a lossless one. Counts it, unless the scan has ended.
Result ProcessRestart(DecoderContext& context);

// What ProcessRestart does at the end of an interval, where the marker is the one expected and data follow it; false
// where it would do more, which it is then left to, after any failure in `result`. For the entropy decoder's loop.
bool CrossRestartInLoop(InputSource& input, BitReader& bits, EntropyState& entropy, Result& result);

// The same for a unit of a progressive scan, where any bits at all may be data, and an end-of-band run needs none.
Result ProcessProgressiveRestart(DecoderContext& context);

// Drops what is left of the scan, and reads on to the next one or to the end of the data.
Result SkipToNextScan(DecoderContext& context);

// After RestartLost: goes to the next restart marker, and says how many MCUs its number shows to be missing.
Result ResumeAtNextRestart(DecoderContext& context, int& skippedMcus);

}  // namespace vexa
