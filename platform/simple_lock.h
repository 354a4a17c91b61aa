// A recursive lock: the thread that holds it may take it again.

#pragma once

#include <windows.h>

namespace vexa {

class CSimpleLock {
public:
    CSimpleLock() { InitializeCriticalSection(&section_); }
    ~CSimpleLock() { DeleteCriticalSection(&section_); }
    CSimpleLock(const CSimpleLock&) = delete;
    CSimpleLock& operator=(const CSimpleLock&) = delete;

    void Lock() { EnterCriticalSection(&section_); }
    void Unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

}  // namespace vexa
