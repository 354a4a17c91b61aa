#include "codec/decode/thread_pool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#include "codec/result.h"

namespace vexa {
namespace {

using std::chrono::nanoseconds;

// Starting and joining a thread costs 30 to 50 us on Linux and about 1 ms under Wine. An image that would not repay
// even the cheapest thread is decided without a measurement.
constexpr nanoseconds kCheapestThread{20'000};
// A worker must take this many times its cost off the calling thread, which also hands it tasks and shares its caches.
constexpr int kRepayment = 2;
// The first worker can take all of the movable work off the calling thread; the second only what the first cannot keep
// up with, taken to be half. A quarter left 32-bit 1080p 4:2:0 frames with one worker, which kept up no better than
// the calling thread alone (where a thread costs 55 to 75 us).
constexpr int kShareOfSecond = 2;

// A thread that waits for a busy processor makes a measurement too high, so the least of several stands. They are taken
// on the first few images that depend on it and then ever more rarely, on the images numbered by powers of two, which
// finds a quiet moment sooner or later and soon costs nothing.
constexpr unsigned kFirstSamples = 4;
constinit std::atomic<int64_t> leastThreadCost = std::numeric_limits<int64_t>::max();
constinit std::atomic<unsigned> imagesWeighed = 0;

void TimeThreadStartAndJoin() {
    NativeThread thread;
    const auto start = std::chrono::steady_clock::now();
    if (!thread.Start([](void*) {}, nullptr)) return;
    thread.Join();
    const int64_t cost = nanoseconds(std::chrono::steady_clock::now() - start).count();
    int64_t least = leastThreadCost;
    while (cost < least && !leastThreadCost.compare_exchange_weak(least, cost)) {
    }
}

// Unknown, and so too dear for any image, while another thread takes the first measurement or when none succeeds.
nanoseconds ThreadCost() {
    const unsigned image = imagesWeighed++;
    if (image < kFirstSamples || std::has_single_bit(image)) TimeThreadStartAndJoin();
    return nanoseconds(leastThreadCost.load());
}

}  // namespace

int WorkersWorthStarting(nanoseconds movable, int most) {
    if (most <= 0 || movable < kRepayment * kCheapestThread) return 0;
    const nanoseconds cost = ThreadCost();
    if (movable / kRepayment < cost) return 0;
    return std::min(movable / kShareOfSecond / kRepayment < cost ? 1 : 2, most);
}

void cEvent::Set() {
    {
        const CScopedLock guard(lock_);
        if (std::exchange(signalled_, true)) return;
    }
    if (reset_ == Reset::Manual) {
        changed_.WakeAll();
    } else {
        changed_.WakeOne();
    }
}

void cEvent::Clear() {
    const CScopedLock guard(lock_);
    signalled_ = false;
}

void cEvent::Wait() {
    const CScopedLock guard(lock_);
    while (!signalled_) changed_.Wait(lock_);
    if (reset_ == Reset::Automatic) signalled_ = false;
}

void TaskList::PushBack(std::unique_ptr<CTask> task) {
    std::unique_ptr<CTask>& link = head_ ? tail_->next_ : head_;
    tail_ = task.get();
    link = std::move(task);
    ++size_;
}

void TaskList::PushFront(std::unique_ptr<CTask> task) {
    if (!head_) tail_ = task.get();
    task->next_ = std::move(head_);
    head_ = std::move(task);
    ++size_;
}

std::unique_ptr<CTask> TaskList::PopFront() {
    if (!head_) return nullptr;
    --size_;
    std::unique_ptr<CTask> task = std::move(head_);
    head_ = std::move(task->next_);
    return task;
}

// One by one, because a chain of destructors could be thousands deep.
void TaskList::Clear() {
    while (head_) PopFront();
}

bool cThread::Start() {
    return thread_.IsStarted() || thread_.Start([](void* self) { static_cast<cThread*>(self)->Run(); }, this);
}

void CJPEGThread::StartInTurn(CThreadPool& pool, std::span<CJPEGThread> workers) {
    for (; !workers.empty(); workers = workers.subspan(1)) {
        workers.front().pool_ = &pool;
        workers.front().successors_ = workers.subspan(1);
        if (workers.front().Start()) return;
    }
}

void CJPEGThread::Run() {
    StartInTurn(*pool_, successors_);
    for (bool closed = false;;) {
        const unsigned changesSeen = pool_->changes_;
        while (std::unique_ptr<CTask> task = pool_->Pop(closed)) pool_->ExecuteTask(std::move(task));
        if (closed) break;
        pool_->AwaitWork(changesSeen);
    }
    // One setting wakes one worker, so each passes the news on.
    pool_->work_.Set();
}

CThreadPool::~CThreadPool() {
    {
        const CScopedLock guard(lock_);
        queue_.Clear();
    }
    Close();
    JoinThreads();
}

Result CThreadPool::StartThreads(int count) {
    RETURN_IF_ERROR(workers_.Allocate(count > 0 ? count : std::max(GetProcessorCount() - 1, 1)));
    CJPEGThread::StartInTurn(*this, workers_.Span());
    return Result::Ok;
}

void CThreadPool::Push(std::unique_ptr<CTask> task) {
    bool wakes = false;
    {
        const CScopedLock guard(lock_);
        if (firstError_ != Result::Ok) return;
        if (++pending_ == 1) allDone_.Clear();
        if (queue_.Size() < kMaxBacklog) queue_.PushBack(std::exchange(task, nullptr));
        wakes = queue_.Size() % kBacklogToWake == 0;
    }
    ++changes_;
    if (wakes) work_.Set();
    if (task) ExecuteTask(std::move(task));
}

Result CThreadPool::FirstError() {
    const CScopedLock guard(lock_);
    return firstError_;
}

Result CThreadPool::Drain() {
    bool closed = false;
    while (std::unique_ptr<CTask> task = Pop(closed)) ExecuteTask(std::move(task));
    allDone_.Wait();
    return FirstError();
}

Result CThreadPool::DrainAndJoin() {
    Close();
    const Result result = Drain();
    JoinThreads();
    return result;
}

std::unique_ptr<CTask> CThreadPool::Pop(bool& closed) {
    const CScopedLock guard(lock_);
    closed = closed_;
    return queue_.PopFront();
}

// The next band is seldom more than microseconds away. One worker at a time looks out for it, and the others sleep.
void CThreadPool::AwaitWork(unsigned changesSeen) {
    constexpr int kPolls = 2000;
    if (!polling_.exchange(true)) {
        for (int poll = 0; poll < kPolls && changes_ == changesSeen; ++poll) __builtin_ia32_pause();
        polling_ = false;
        if (changes_ != changesSeen) return;
    }
    work_.Wait();
}

void CThreadPool::ExecuteTask(std::unique_ptr<CTask> task) {
    const Result result = task->Run();
    if (result == Result::Ok) recycler_.Put(std::move(task));
    TaskDone(result);
}

void CThreadPool::TaskDone(Result result) {
    const CScopedLock guard(lock_);
    if (result != Result::Ok && firstError_ == Result::Ok) {
        firstError_ = result;
        pending_ -= queue_.Size();
        queue_.Clear();
    }
    if (--pending_ == 0) allDone_.Set();
}

void CThreadPool::Close() {
    {
        const CScopedLock guard(lock_);
        closed_ = true;
    }
    ++changes_;
    work_.Set();
}

// In order, so that by each worker's turn the one that starts it has ended.
void CThreadPool::JoinThreads() {
    for (CJPEGThread& worker : workers_.Span()) worker.Stop();
}

}  // namespace vexa
