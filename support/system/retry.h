// Polling with a time limit, for the places that must never wait without bound.

#pragma once

#include <windows.h>

namespace vexa {

// Calls `attempt` until it returns true, sleeping between the calls. False when the time ran out first.
template <typename Attempt>
bool RetryFor(DWORD limitMs, DWORD pauseMs, Attempt attempt) {
    const DWORD start = GetTickCount();
    while (!attempt()) {
        if (GetTickCount() - start >= limitMs) return false;
        Sleep(pauseMs);
    }
    return true;
}

}  // namespace vexa
