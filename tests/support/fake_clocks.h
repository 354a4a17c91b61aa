// Stops the performance counter and the tick count for a scope, so that a test decides how much time passes.

#pragma once

#include <windows.h>

#include <cstdint>

#include "tests/support/import_override.h"

namespace vexa::test {

class FakeClocks {
public:
    FakeClocks() {
        count_ = 0;
        counterWorks_ = true;
    }

    void Pass(DWORD milliseconds) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        count_ += milliseconds * frequency.QuadPart / 1000;
        tick_ += milliseconds;
    }
    void BreakCounter() { counterWorks_ = false; }

private:
    static BOOL WINAPI ReadCounter(LARGE_INTEGER* count) {
        count->QuadPart = count_;
        SetLastError(ERROR_NOT_SUPPORTED);
        return counterWorks_;
    }
    static DWORD WINAPI ReadTick() { return tick_; }

    static inline int64_t count_ = 0;
    static inline DWORD tick_ = 0;
    static inline bool counterWorks_ = true;
    ImportOverride counter_{QueryPerformanceCounter, ReadCounter};
    ImportOverride ticks_{GetTickCount, ReadTick};
};

}  // namespace vexa::test
