/*
 * Records the owner and the nesting depth only while the critical section is held, so just the
 * outermost entry and exit change the owner.
 */
#include "support/locks/owner_lock.h"

namespace vexa {

void COwnerLock::Lock() {
    EnterCriticalSection(&section_);
    RecordEntry();
}

bool COwnerLock::TryLock() {
    const DWORD owner = Owner();
    if (owner != 0 && owner != GetCurrentThreadId()) return false;
    if (!TryEnterCriticalSection(&section_)) return false;
    RecordEntry();
    return true;
}

void COwnerLock::Unlock() {
    // Done before leaving, or it could wipe out the next owner's entry.
    if (--depth_ == 0) owner_.store(0, std::memory_order_relaxed);
    LeaveCriticalSection(&section_);
}

void COwnerLock::RecordEntry() {
    if (depth_++ == 0) owner_.store(GetCurrentThreadId(), std::memory_order_relaxed);
}

}  // namespace vexa
