/*
 * Replaces the global allocation operators and wraps the call that starts a thread, so that chosen
 * requests fail. The throwing forms of new go to AllocateForTest, which records nothing, and the
 * nothrow forms to AllocateForCodec, which counts, refuses and records while a FaultInjection is
 * open. Each form of delete ends in Release, which strikes a recorded block off. All of this
 * shares one ledger, which is read and changed only under its lock.
 */
#include "tests/common/fault_injection.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "codec/os/os.h"

#ifdef _WIN32
#include <malloc.h>
#endif

namespace vexa::test {
namespace {

constexpr std::align_val_t kDefaultAlignment{__STDCPP_DEFAULT_NEW_ALIGNMENT__};
// The list has a fixed size because a growing container would free its old storage through
// Release, which takes the lock already held.
constexpr size_t kMaxLiveBlocks = 1024;

struct Ledger {
    Lock lock;
    bool open = false;
    Faults faults;
    ResourceUse use;
    std::array<void*, kMaxLiveBlocks> blocks{};  // The first use.liveBlocks of them.
};
// Constant initialisation makes the ledger usable by allocations that run before main, during the
// construction of other globals.
constinit Ledger ledger;

void* Allocate(size_t size, std::align_val_t alignment) {
    // operator new must give a distinct non-null pointer even for 0 bytes, while the system's
    // allocator may answer such a request with null, which would look like a failure.
    size = std::max<size_t>(size, 1);
#ifdef _WIN32
    return _aligned_malloc(size, static_cast<size_t>(alignment));
#else
    void* block = nullptr;
    return posix_memalign(&block, static_cast<size_t>(alignment), size) == 0 ? block : nullptr;
#endif
}

void* AllocateForTest(size_t size, std::align_val_t alignment) {
    void* const block = Allocate(size, alignment);
    if (!block) throw std::bad_alloc();
    return block;
}

void* AllocateForCodec(size_t size, std::align_val_t alignment) {
    const CScopedLock guard(ledger.lock);
    if (!ledger.open) return Allocate(size, alignment);
    // The size is added before the decision to refuse, so refused requests count towards the bytes
    // too.
    ledger.use.bytesRequested += size;
    // The increment comes first, so it happens for each request and the first one is number 1.
    // With allocation = 3 only the third fails and the fourth succeeds again. A request of exactly
    // allocationsAbove bytes passes.
    if (++ledger.use.allocations == ledger.faults.allocation || size > ledger.faults.allocationsAbove) {
        ++ledger.use.refusals;
        return nullptr;
    }
    // Aborting beats losing track of a block, which would make liveBlocks wrong.
    if (ledger.use.liveBlocks == kMaxLiveBlocks) std::abort();
    void* const block = Allocate(size, alignment);
    if (block) ledger.blocks[ledger.use.liveBlocks++] = block;
    return block;
}

// Takes blocks from either allocator. Those that were never recorded, such as the test's own or
// those made while the ledger was closed, are not found and are just freed. Null is not found
// either, as only non-null blocks are recorded.
void Release(void* block) {
    const CScopedLock guard(ledger.lock);
    const auto live = std::span(ledger.blocks).first(ledger.use.liveBlocks);
    // The last live entry fills the gap, so the list stays dense: releasing A from A, B, C leaves
    // C, B and a count of 2.
    if (const auto entry = std::ranges::find(live, block); entry != live.end()) {
        *entry = live.back();
        --ledger.use.liveBlocks;
    }
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
}

bool RefuseThread() {
    const CScopedLock guard(ledger.lock);
    // While the ledger is closed the short circuit keeps the start from being counted.
    const bool refuse = ledger.open && ++ledger.use.threads == ledger.faults.thread;
    if (refuse) ++ledger.use.refusals;
    return refuse;
}

}  // namespace

FaultInjection::FaultInjection(const Faults& faults) {
    const CScopedLock guard(ledger.lock);
    ledger.open = true;
    ledger.faults = faults;
    // This also sets liveBlocks to 0, which empties the list: blocks left from an earlier
    // injection are forgotten, and freeing them later does not lower the new count.
    ledger.use = {};
}

FaultInjection::~FaultInjection() {
    const CScopedLock guard(ledger.lock);
    // The list stays as it is, so blocks that outlive the injection can still be released.
    ledger.open = false;
}

ResourceUse FaultInjection::Use() const {
    const CScopedLock guard(ledger.lock);
    return ledger.use;
}

}  // namespace vexa::test

// A sanitizer replaces every one of these forms, so none can be left to fall back on another.
#define VEXA_REPLACE_OPERATORS(New, Delete)                                                       \
    void* operator New(size_t size) {                                                             \
        return vexa::test::AllocateForTest(size, vexa::test::kDefaultAlignment);                  \
    }                                                                                             \
    void* operator New(size_t size, std::align_val_t alignment) {                                 \
        return vexa::test::AllocateForTest(size, alignment);                                      \
    }                                                                                             \
    void* operator New(size_t size, const std::nothrow_t&) noexcept {                             \
        return vexa::test::AllocateForCodec(size, vexa::test::kDefaultAlignment);                 \
    }                                                                                             \
    void* operator New(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { \
        return vexa::test::AllocateForCodec(size, alignment);                                     \
    }                                                                                             \
    void operator Delete(void* block) noexcept {                                                  \
        vexa::test::Release(block);                                                               \
    }                                                                                             \
    void operator Delete(void* block, size_t) noexcept {                                          \
        vexa::test::Release(block);                                                               \
    }                                                                                             \
    void operator Delete(void* block, std::align_val_t) noexcept {                                \
        vexa::test::Release(block);                                                               \
    }                                                                                             \
    void operator Delete(void* block, size_t, std::align_val_t) noexcept {                        \
        vexa::test::Release(block);                                                               \
    }

// Scalar and array forms share one allocator and one Release, which matters on Windows, where
// memory from _aligned_malloc must go back through _aligned_free.
VEXA_REPLACE_OPERATORS(new, delete)
VEXA_REPLACE_OPERATORS(new[], delete[])

// The linker's --wrap option fixes these names.
// NOLINTBEGIN(bugprone-reserved-identifier)
#ifdef _WIN32
using BeginThread = uintptr_t(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*);

// The codec calls through the import table, so what is wrapped is that table's pointer.
#ifdef _WIN64
#define VEXA_BEGIN_THREAD(prefix) prefix##__imp__beginthreadex
#else
// C symbols carry one more leading underscore on 32-bit x86, hence the other spelling.
#define VEXA_BEGIN_THREAD(prefix) prefix##_imp___beginthreadex
#endif

extern "C" {
extern BeginThread* VEXA_BEGIN_THREAD(__real_);
// A lambda without captures converts to the function pointer needed here. _beginthreadex reports
// failure by returning 0.
BeginThread* VEXA_BEGIN_THREAD(__wrap_) = [](auto... arguments) -> uintptr_t {
    return vexa::test::RefuseThread() ? 0 : VEXA_BEGIN_THREAD(__real_)(arguments...);
};
}
#else
extern "C" {
decltype(pthread_create) __real_pthread_create;

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                          void* argument) {
    // pthread_create returns its error instead of setting errno, and EAGAIN is its code for a lack
    // of resources.
    return vexa::test::RefuseThread() ? EAGAIN : __real_pthread_create(thread, attributes, routine, argument);
}
}
#endif
// NOLINTEND(bugprone-reserved-identifier)
