// What this module's trace log writes and where. The library only reads these; whoever wants a trace sets them.

#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace vexa {

inline constexpr uint32_t TRACE_TO_FILE = 0x01;
inline constexpr uint32_t TRACE_TIME = 0x02;
inline constexpr uint32_t TRACE_THREAD = 0x04;
inline constexpr uint32_t TRACE_ENABLED = 0x08;
inline constexpr uint32_t TRACE_GROUP_DIGITS = 0x10;
inline constexpr uint32_t TRACE_HANDLES = 0x20;
inline constexpr uint32_t TRACE_DEBUGGER = 0x40;

inline constinit std::atomic<uint32_t> TraceFlags = TRACE_GROUP_DIGITS;

// Read when the module first writes to the file, and again only after CloseSharedWriter.
inline constinit wchar_t TraceFilePath[MAX_PATH] = L"c:\\VEXATrace.txt";

inline bool HasTraceFlag(uint32_t flag) {
    return (TraceFlags & flag) != 0;
}
inline bool IsTraceEnabled() {
    return HasTraceFlag(TRACE_ENABLED);
}

}  // namespace vexa
