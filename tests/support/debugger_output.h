// Sets the trace flags for a scope and collects what the trace sends to the debugger.

#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "support/trace/trace_settings.h"
#include "tests/support/import_override.h"

namespace vexa::test {

class DebuggerOutput {
public:
    explicit DebuggerOutput(uint32_t flags = TRACE_ENABLED | TRACE_DEBUGGER) : oldFlags_(TraceFlags.exchange(flags)) {
        text_.clear();
    }
    ~DebuggerOutput() { TraceFlags = oldFlags_; }

    // The text that has arrived since the last call.
    std::string Take() { return std::exchange(text_, {}); }

private:
    static void WINAPI Collect(const char* text) { text_ += text; }

    static inline std::string text_;
    uint32_t oldFlags_;
    ImportOverride override_{OutputDebugStringA, Collect};
};

}  // namespace vexa::test
