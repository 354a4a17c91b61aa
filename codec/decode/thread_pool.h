// A queue of tasks and the few threads that work it off. The owner never waits for a worker until it asks to.

#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <span>

#include "codec/codec.h"
#include "codec/memory.h"
#include "codec/os/os.h"

namespace vexa {

// Built on a lock and a condition, so that setting it costs no system call while nobody waits.
class cEvent {
public:
    enum class Reset { Automatic, Manual };

    cEvent(Reset reset, bool signalled) : reset_(reset), signalled_(signalled) {}

    void Set();
    void Clear();
    void Wait();

private:
    Lock lock_;
    Condition changed_;
    const Reset reset_;
    bool signalled_;
};

// How many of `most` workers repay their start and join, for an image of which they could take `movable` off the
// calling thread. What a thread costs is measured in the process, the first few times that the answer depends on it.
int WorkersWorthStarting(std::chrono::nanoseconds movable, int most);

class CTask {
public:
    virtual ~CTask() = default;
    virtual Result Run() = 0;

private:
    friend class TaskList;
    std::unique_ptr<CTask> next_;
};

// Owns its tasks, and links them through themselves so that adding one cannot fail.
class TaskList : Immovable {
public:
    ~TaskList() { Clear(); }

    void PushBack(std::unique_ptr<CTask> task);
    void PushFront(std::unique_ptr<CTask> task);
    std::unique_ptr<CTask> PopFront();
    void Clear();
    int Size() const { return size_; }

private:
    std::unique_ptr<CTask> head_;
    CTask* tail_ = nullptr;
    int size_ = 0;
};

// Takes the tasks that have succeeded, on whichever thread ran them.
class TaskRecycler {
public:
    virtual void Put(std::unique_ptr<CTask> task) = 0;

protected:
    ~TaskRecycler() = default;
};

class cThread {
public:
    // Returns false when the system has no thread to give.
    bool Start();

    // Waits for Run to return. The thread uses the derived object, so this comes before its destruction.
    void Stop() { thread_.Join(); }

protected:
    ~cThread() = default;

private:
    virtual void Run() = 0;

    NativeThread thread_;
};

class CThreadPool;

class CJPEGThread final : public cThread {
public:
    // Starts the first of the workers that can be had. That one starts the next, which spares the caller the time.
    static void StartInTurn(CThreadPool& pool, std::span<CJPEGThread> workers);

private:
    void Run() override;

    CThreadPool* pool_ = nullptr;
    std::span<CJPEGThread> successors_;
};

// The first failure of a task is kept, and no task starts after it.
class CThreadPool {
public:
    explicit CThreadPool(TaskRecycler& recycler) : recycler_(recycler) {}

    // Tasks that have not started are dropped.
    ~CThreadPool();

    // Zero means one for each processor but the caller's. A thread that cannot be had costs a worker, nothing more.
    Result StartThreads(int count);

    // While the workers are far behind, or if there are none, the task runs here and now.
    void Push(std::unique_ptr<CTask> task);
    Result FirstError();

    // Both help with the queued tasks and wait for those that are running. The second also ends the workers.
    Result Drain();
    Result DrainAndJoin();

private:
    friend class CJPEGThread;

    // Waking a worker costs the caller as much as decoding dozens of MCUs, so it waits for a worthwhile backlog.
    static constexpr int kBacklogToWake = 4;

    // A longer queue would only leave the caches and fault in fresh memory.
    static constexpr int kMaxBacklog = 3 * kBacklogToWake;

    std::unique_ptr<CTask> Pop(bool& closed);
    void AwaitWork(unsigned changesSeen);
    void ExecuteTask(std::unique_ptr<CTask> task);
    void TaskDone(Result result);
    void Close();
    void JoinThreads();

    TaskRecycler& recycler_;
    HeapArray<CJPEGThread> workers_;
    cEvent work_{cEvent::Reset::Automatic, false};
    cEvent allDone_{cEvent::Reset::Manual, true};
    std::atomic<unsigned> changes_ = 0;  // Counts what a polling worker should look at: new tasks, and the closing.
    std::atomic<bool> polling_ = false;

    Lock lock_;  // Guards what follows. It is taken before an event's lock, and never held while a task runs.
    TaskList queue_;
    int pending_ = 0;  // Queued or running.
    bool closed_ = false;
    Result firstError_ = Result::Ok;
};

}  // namespace vexa
