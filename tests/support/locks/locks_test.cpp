#include <windows.h>

#include <doctest/doctest.h>

#include <stdexcept>

#include "support/locks/auto_lock_section.h"
#include "support/locks/owner_lock.h"
#include "tests/platform/test_thread.h"

namespace vexa::test {
namespace {

bool AnotherThreadCanTake(COwnerLock& lock) {
    bool taken = false;
    const TestThread thread([&] {
        taken = lock.TryLock();
        if (taken) lock.Unlock();
    });
    REQUIRE(thread.Wait(INFINITE));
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
}  // namespace vexa::test
