#include "support/trace/trace_prefix.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/time_units.h"

namespace vexa {

// Built before the module's ordinary statics and destroyed after them, so that they can trace.
[[gnu::init_priority(101)]] CStopwatch TraceStopwatch;

namespace {

constexpr int kMsPerMinute = 60 * kMsPerSecond;
constexpr int kMsPerHour = 60 * kMsPerMinute;
constexpr int kMsPerDay = 24 * kMsPerHour;

constexpr size_t kMaxLineBreaks = 24;
constexpr int kPauseMs = 100;  // A longer pause between two lines shows as an empty line.
constexpr int64_t kNoLineYet = -1;

INIT_ONCE clockStarted = INIT_ONCE_STATIC_INIT;
int clockStartMs = 0;
constinit std::atomic<int64_t> lastLineMs = kNoLineYet;

BOOL CALLBACK StartClock(INIT_ONCE* /*once*/, void* /*parameter*/, void** /*context*/) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    TraceStopwatch.Restart();
    clockStartMs = now.wHour * kMsPerHour + now.wMinute * kMsPerMinute + now.wSecond * kMsPerSecond + now.wMilliseconds;
    return TRUE;
}

// Prints at the start of `room`, which is not empty, and shortens it to begin at the terminating NUL.
VEXA_PRINTF_FORMAT(2) void Print(std::span<char>& room, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(room.data(), room.size(), format, arguments);
    va_end(arguments);
    room = room.subspan(std::strlen(room.data()));
}

void PrintTime(std::span<char>& room) {
    int64_t now = GetTimeOfDayMs();
    const int64_t last = lastLineMs.exchange(now);
    if (last != kNoLineYet && now - last > kPauseMs) Print(room, "\n");
    if (now > kMsPerDay) {
        Print(room, "+%dd ", static_cast<int>(now / kMsPerDay));
        now %= kMsPerDay;
    }
    const int time = static_cast<int>(now);
    Print(room, "%02d:%02d:%02d.%03d: ", time / kMsPerHour, time % kMsPerHour / kMsPerMinute,
          time % kMsPerMinute / kMsPerSecond, time % kMsPerSecond);
}

}  // namespace

const char* FormatTracePrefix(std::span<char> buffer, const char* text, uint32_t flags) {
    const size_t lineBreaks = std::strspn(text, "\n");
    if (lineBreaks == 0 || buffer.empty()) return text;

    std::span<char> room = buffer;
    for (size_t i = 0; i < std::min(lineBreaks, kMaxLineBreaks); ++i) Print(room, "\r\n");
    if (flags & TRACE_TIME) PrintTime(room);
    if (flags & TRACE_HANDLES) Print(room, "%4d ", GetHandleCount());
    if (flags & TRACE_THREAD) Print(room, "%08lx: ", GetCurrentThreadId());
    Print(room, "%s", text + lineBreaks);
    return buffer.data();
}

int64_t GetTimeOfDayMs() {
    InitOnceExecuteOnce(&clockStarted, StartClock, nullptr, nullptr);
    const int64_t time = clockStartMs + TraceStopwatch.GetElapsedMs();
    // The clock starts again at the first midnight only, so later days can be told apart.
    return time < kMsPerDay ? time : time - kMsPerDay;
}

int GetHandleCount() {
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<int>(count) : -1;
}

}  // namespace vexa
