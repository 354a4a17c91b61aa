// The calling thread's last Win32 error as a result code.

#pragma once

#include <windows.h>

#include "platform/hresult.h"

namespace vexa {

// A last error of 0 gives S_OK, and one that is already a failure code stays as it is.
inline HRESULT HResultFromLastError() {
    return HResultFromWin32(static_cast<LSTATUS>(GetLastError()));
}

}  // namespace vexa
