// Helpers for HRESULTs. The early return on a failure keeps the successful path of a function straight.

#pragma once

#include <windows.h>

#define RETURN_IF_FAILED(expression)                     \
    do {                                                 \
        const HRESULT checkedResult = (expression);      \
        if (FAILED(checkedResult)) return checkedResult; \
    } while (false)

namespace vexa {

// Unlike HRESULT_FROM_WIN32, which evaluates its argument several times, this may be given a call.
constexpr HRESULT HResultFromWin32(LSTATUS status) {
    return HRESULT_FROM_WIN32(status);
}

}  // namespace vexa
