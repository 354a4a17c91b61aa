// Kept apart from trace.cpp, so that a module that only traces messages does not link the tables of result names.

#include "support/trace/code_text.h"
#include "support/trace/trace.h"

namespace vexa {
namespace {

HRESULT TraceFailureLine(uint32_t extraFlags, HRESULT result, int line, const char* file) {
    if (IsTraceEnabled()) TraceWithFlags(extraFlags, "\n %s(%d): VEXA Error: %s \n", file, line, HresultToText(result));
    return result;
}

}  // namespace

HRESULT TraceFailure(HRESULT result, int line, const char* file) {
    return TraceFailureLine(0, result, line, file);
}

HRESULT TraceFailureWithThread(HRESULT result, int line, const char* file) {
    return TraceFailureLine(TRACE_THREAD, result, line, file);
}

}  // namespace vexa
