// The workers of one sequential image. The calling thread decodes each band's coefficients, which must happen in stream
// order; a task turns them into pixels, in rows that no other band touches.

#pragma once

#include <memory>
#include <span>

#include "codec/decode/completed_region.h"
#include "codec/decode/reconstruction.h"
#include "codec/decode/thread_pool.h"

namespace vexa {

class CIDCTAndConvertTask final : public CTask {
public:
    CIDCTAndConvertTask(const Reconstruction& plan, CCompletedRegion* tracker) : plan_(plan), tracker_(tracker) {}

    Result Reset(const BandTarget& target, int firstMcu, size_t blockCount);

    // The room for the coefficients, all zeros, which their decoder cuts down to those that it has filled in.
    std::span<Block>& Blocks() { return blocks_; }

    Result Run() override;

private:
    const Reconstruction& plan_;
    CCompletedRegion* tracker_;
    BandTarget target_;
    int firstMcu_ = 0;
    // Zeros, except in the room given out since the task last ran: the worker clears it while it is in its cache, so
    // that the calling thread need not.
    HeapArray<Block> storage_;
    std::span<Block> room_;
    std::span<Block> blocks_;
};

// The task that came back last goes out first, since its coefficients are the most likely to be in a cache.
class CTaskFreeList final : public TaskRecycler {
public:
    CTaskFreeList(const Reconstruction& plan, CCompletedRegion* tracker) : plan_(plan), tracker_(tracker) {}

    // Null when there is no memory.
    std::unique_ptr<CIDCTAndConvertTask> Get(const BandTarget& target, int firstMcu, size_t blockCount);
    void Put(std::unique_ptr<CTask> task) override;

private:
    std::unique_ptr<CIDCTAndConvertTask> Take();

    const Reconstruction& plan_;
    CCompletedRegion* tracker_;
    Lock lock_;
    TaskList tasks_;
};

// The pool comes last, so that its threads have ended before anything that they use is destroyed.
struct BandWorkers {
    BandWorkers(const Reconstruction& plan, bool tracksCompletion)
        : tracked(tracksCompletion), freeList(plan, tracked ? &completed : nullptr), pool(freeList) {}

    const bool tracked;
    CCompletedRegion completed;
    CTaskFreeList freeList;
    CThreadPool pool;
};

}  // namespace vexa
