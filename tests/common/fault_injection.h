// Makes the codec's allocations and thread starts fail, without a hook in the codec. A program that links this library
// has its operator new and its calls to start a thread replaced. Only the codec uses the nothrow operator new, so the
// test's own allocations are neither counted nor refused.

#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::test {

// Allocations and threads are numbered from 1, so 0 fails none.
struct Faults {
    int allocation = 0;
    size_t allocationsAbove = SIZE_MAX;  // Every allocation of more bytes than this fails.
    int thread = 0;
};

struct ResourceUse {
    int allocations = 0;  // Like the threads, with those that were refused.
    int threads = 0;
    int refusals = 0;
    int liveBlocks = 0;
    uint64_t bytesRequested = 0;
};

// The faults apply, on all threads, for as long as this lives. There is at most one at a time.
class FaultInjection {
public:
    explicit FaultInjection(const Faults& faults = {});
    ~FaultInjection();
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;

    // Since this was made.
    ResourceUse Use() const;
};

}  // namespace vexa::test
