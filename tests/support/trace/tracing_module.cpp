// A library with its own copy of the trace log. It is built twice, to stand for two products in one process.

#include <cwchar>

#include "support/trace/trace.h"

namespace vexa {
namespace {

// Traces under the loader lock, while the module's statics are being destroyed.
const struct Farewell {
    ~Farewell() { TraceMessage("unloaded\n"); }
} farewell;

}  // namespace

extern "C" __declspec(dllexport) void StartTrace(const wchar_t* path) {
    std::wcsncpy(TraceFilePath, path, MAX_PATH - 1);
    TraceFlags = TRACE_ENABLED | TRACE_TO_FILE;
}

extern "C" __declspec(dllexport) void TraceLine(const char* text, bool flush) {
    (flush ? TraceAndFlush : TraceMessage)("%s\n", text);
}

}  // namespace vexa
