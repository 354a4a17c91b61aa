// The calling thread's last Win32 error as a result code.

#pragma once

#include <windows.h>

namespace vexa {

// A last error of 0 gives S_OK, and one that is already a failure code stays as it is.
inline HRESULT HResultFromLastError() {
    const DWORD error = GetLastError();
    return HRESULT_FROM_WIN32(error);
}

}  // namespace vexa
