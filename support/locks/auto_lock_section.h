// Holds a lock for the length of a scope.

#pragma once

#include "platform/simple_lock.h"

namespace vexa {

// Written `const CAutoLockSection guard(&lock);` for any lock that has Lock and Unlock.
template <typename Lock = CSimpleLock>
class CAutoLockSection {
public:
    [[nodiscard]] explicit CAutoLockSection(Lock* lock) : lock_(lock) { lock_->Lock(); }
    ~CAutoLockSection() { lock_->Unlock(); }
    CAutoLockSection(const CAutoLockSection&) = delete;
    CAutoLockSection& operator=(const CAutoLockSection&) = delete;

private:
    Lock* lock_;
};

}  // namespace vexa
