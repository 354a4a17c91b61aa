#include "support/trace/trace.h"

#include <array>
#include <cstdio>

#include "support/trace/trace_prefix.h"
#include "support/trace/trace_writer_link.h"

namespace vexa {
namespace {

constexpr uint32_t kForcedFlags = TRACE_TIME | TRACE_THREAD | TRACE_ENABLED | TRACE_DEBUGGER;

using LineBuffer = std::array<char, kTraceLineSize>;

void Output(uint32_t flags, const char* text) {
    LineBuffer buffer;
    const char* line = FormatTracePrefix(buffer, text, flags);
    if (flags & TRACE_DEBUGGER) OutputDebugStringA(line);
    if (flags & TRACE_TO_FILE) {
        AppendToSharedWriter(line);
    } else if (flags & TRACE_DEBUGGER) {
        Sleep(0);  // Gives the debugger a chance to show the line.
    }
}

// The flags travel with the message, so that one message's extra flags never show in another thread's lines.
void OutputFormatted(uint32_t extraFlags, const char* format, va_list arguments) {
    const uint32_t flags = TraceFlags | extraFlags;
    if (!(flags & TRACE_ENABLED) || !format) return;
    LineBuffer text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    Output(flags, text.data());
}

}  // namespace

void TraceMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    TraceVMessage(format, arguments);
    va_end(arguments);
}

void TraceVMessage(const char* format, va_list arguments) {
    OutputFormatted(0, format, arguments);
}

void TraceWithFlags(uint32_t extraFlags, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    OutputFormatted(extraFlags, format, arguments);
    va_end(arguments);
}

void TraceForced(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    OutputFormatted(kForcedFlags, format, arguments);
    va_end(arguments);
}

void TraceAndFlush(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    TraceVMessage(format, arguments);
    va_end(arguments);
    FlushSharedWriter();
}

void TraceOutput(const char* text) {
    if (text) Output(TraceFlags, text);
}

void TraceErrorText(const char* text, int line, const char* file) {
    TraceMessage("\n %s(%d): Error: %s \n", file, line, text);
}

void TraceAtLine(int line, const char* file, const char* format, ...) {
    if (!IsTraceEnabled() || !format) return;
    LineBuffer text{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    TraceMessage("\n %s(%d): %s", file, line, text.data());
}

}  // namespace vexa
