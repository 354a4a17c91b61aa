// The prefix of a trace line: line breaks, time of day, handle count and thread.

#pragma once

#include <cstdint>
#include <span>

#include "support/system/stopwatch.h"
#include "support/trace/trace_settings.h"

namespace vexa {

// Runs from the first dated line. It is finer than the system's clock and does not jump when that is set.
extern CStopwatch TraceStopwatch;

// Returns `text` itself unless it starts with a newline; otherwise the prefixed line, cut to fit `buffer`.
const char* FormatTracePrefix(std::span<char> buffer, const char* text, uint32_t flags = TraceFlags);

// Milliseconds since midnight, on the clock that dates the lines.
int64_t GetTimeOfDayMs();

// The number of handles that the process has open, or -1.
int GetHandleCount();

}  // namespace vexa
