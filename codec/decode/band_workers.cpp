#include "codec/decode/band_workers.h"

#include <cstring>
#include <utility>

#include "codec/result.h"

namespace vexa {

Result CIDCTAndConvertTask::Reset(const BandTarget& target, int firstMcu, size_t blockCount) {
    if (storage_.Empty() || storage_.Size() < blockCount) {
        RETURN_IF_ERROR(storage_.Allocate(blockCount));
        std::memset(storage_.Data(), 0, storage_.Size() * sizeof(Block));
    }
    target_ = target;
    firstMcu_ = firstMcu;
    room_ = blocks_ = storage_.Span().first(blockCount);
    return Result::Ok;
}

// A decoder that failed inside an MCU has written behind the blocks that it kept, so the whole room is cleared.
Result CIDCTAndConvertTask::Run() {
    ReconstructMcus(plan_, blocks_, firstMcu_, target_);
    std::memset(room_.data(), 0, room_.size_bytes());
    if (!tracker_ || target_.visible.Empty()) return Result::Ok;
    // A band that broke off is finished, if at all, by the task that resumes it.
    const int endMcu = firstMcu_ + static_cast<int>(blocks_.size()) / plan_.setup.blocksPerMcu;
    if (endMcu * plan_.setup.mcuWidth < target_.visible.x1) return Result::Ok;
    return tracker_->Add(target_.visible.Moved(target_.originX, target_.originY));
}

std::unique_ptr<CIDCTAndConvertTask> CTaskFreeList::Get(const BandTarget& target, int firstMcu, size_t blockCount) {
    while (std::unique_ptr<CIDCTAndConvertTask> task = Take()) {
        if (task->Reset(target, firstMcu, blockCount) == Result::Ok) return task;
    }
    auto task = TryMake<CIDCTAndConvertTask>(plan_, tracker_);
    if (task && task->Reset(target, firstMcu, blockCount) != Result::Ok) task.reset();
    return task;
}

// Any other task is done with.
void CTaskFreeList::Put(std::unique_ptr<CTask> task) {
    if (!dynamic_cast<CIDCTAndConvertTask*>(task.get())) return;
    const CScopedLock guard(lock_);
    tasks_.PushFront(std::move(task));
}

// Only tasks that Get has given out are kept.
std::unique_ptr<CIDCTAndConvertTask> CTaskFreeList::Take() {
    const CScopedLock guard(lock_);
    return std::unique_ptr<CIDCTAndConvertTask>(static_cast<CIDCTAndConvertTask*>(tasks_.PopFront().release()));
}

}  // namespace vexa
