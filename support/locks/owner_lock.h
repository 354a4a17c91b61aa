// A recursive lock that knows which thread holds it and can be tried without waiting.

#pragma once

#include <windows.h>

#include <atomic>

namespace vexa {

class COwnerLock {
public:
    COwnerLock() { InitializeCriticalSection(&section_); }
    ~COwnerLock() { DeleteCriticalSection(&section_); }
    COwnerLock(const COwnerLock&) = delete;
    COwnerLock& operator=(const COwnerLock&) = delete;

    void Lock();
    [[nodiscard]] bool TryLock();
    void Unlock();

    // The identifier of the thread that holds the lock, or 0.
    DWORD Owner() const { return owner_.load(std::memory_order_relaxed); }

private:
    void RecordEntry();

    CRITICAL_SECTION section_;
    std::atomic<DWORD> owner_ = 0;
    DWORD depth_ = 0;
};

}  // namespace vexa
