#include <windows.h>

#include <doctest/doctest.h>

#include <stdexcept>

#include "support/locks/auto_lock_section.h"
#include "support/locks/owner_lock.h"

namespace vexa {
namespace {

bool AnotherThreadCanTake(COwnerLock& lock) {
    const LPTHREAD_START_ROUTINE tryLock = [](void* context) WINAPI -> DWORD {
        auto* contended = static_cast<COwnerLock*>(context);
        if (!contended->TryLock()) return FALSE;
        contended->Unlock();
        return TRUE;
    };
    HANDLE thread = CreateThread(nullptr, 0, tryLock, &lock, 0, nullptr);
    REQUIRE(WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0);
    DWORD taken = FALSE;
    GetExitCodeThread(thread, &taken);
    CloseHandle(thread);
    return taken;
}

TEST_CASE("An owner lock stays with its thread until every entry is left") {
    COwnerLock lock;
    lock.Lock();
    REQUIRE(lock.TryLock());
    lock.Unlock();
    CHECK(lock.Owner() == GetCurrentThreadId());
    CHECK_FALSE(AnotherThreadCanTake(lock));

    lock.Unlock();
    CHECK(lock.Owner() == 0);
    CHECK(AnotherThreadCanTake(lock));
}

TEST_CASE("A guard releases its lock when an exception leaves the scope") {
    COwnerLock lock;
    const auto failWhileLocked = [&] {
        const CAutoLockSection guard(&lock);
        CHECK_FALSE(AnotherThreadCanTake(lock));
        throw std::runtime_error("failed");
    };
    CHECK_THROWS_AS(failWhileLocked(), std::runtime_error);
    CHECK(AnotherThreadCanTake(lock));
}

}  // namespace
}  // namespace vexa
