// The diagnostic trace: printf-style messages for the debugger and the shared trace file. It is off by default, any
// thread may write to it, and it fails silently. A message that starts with a newline gets a line prefix.

#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "support/system/printf_format.h"
#include "support/trace/trace_settings.h"

namespace vexa {

// A message is cut to this size, which counts its NUL.
inline constexpr size_t kTraceLineSize = 2048;

VEXA_PRINTF_FORMAT(1) void TraceMessage(const char* format, ...);
void TraceVMessage(const char* format, va_list arguments);

// Adds to TraceFlags for this one message.
VEXA_PRINTF_FORMAT(2) void TraceWithFlags(uint32_t extraFlags, const char* format, ...);

// Reaches the debugger, with the time and the thread, even while tracing is off.
VEXA_PRINTF_FORMAT(1) void TraceForced(const char* format, ...);

// Writes the file's pending text before it returns, even while tracing is off.
VEXA_PRINTF_FORMAT(1) void TraceAndFlush(const char* format, ...);

// Adds the prefix and sends the text to the chosen channels, whatever TRACE_ENABLED says.
void TraceOutput(const char* text);

// Lines that name a place in the source. The first two return `result`.
HRESULT TraceFailure(HRESULT result, int line, const char* file);
HRESULT TraceFailureWithThread(HRESULT result, int line, const char* file);
void TraceErrorText(const char* text, int line, const char* file);
VEXA_PRINTF_FORMAT(3) void TraceAtLine(int line, const char* file, const char* format, ...);

}  // namespace vexa
