// Collects trace text and writes it to the trace file twice a second. All modules of a process share one writer for
// each file, and each runs its own copy of this code on it.

#pragma once

#include <windows.h>

#include <atomic>
#include <span>
#include <string_view>

#include "support/buffers/buffer.h"
#include "support/locks/owner_lock.h"
#include "support/system/process_heap.h"
#include "support/system/stopwatch.h"
#include "support/trace/trace_file.h"

namespace vexa {

// Modules share a writer only if they agree on this number. Change it whenever the fields of CTraceWriter change.
inline constexpr int kTraceWriterLayout = 322;

// How long a module that unloads tries for a lock, and how long any module sleeps between its tries.
inline constexpr DWORD kTraceUnloadLimitMs = 1000;
inline constexpr DWORD kTraceRetryPauseMs = 10;

// The writer may outlive the module that built it, so no field may point at a module's code or its C run-time heap.
// The flush timer has to, and is therefore removed when its module leaves.
class CTraceWriter : public ProcessHeapObject {
public:
    explicit CTraceWriter(std::wstring_view path) : file_(path) {}

    // Queues the text with every line end as CR LF. It never waits for the disk.
    void Append(std::string_view text);
    void Flush();
    // Leaves the text for a later tick if the file is being written, or was a moment ago.
    void FlushFromTimer();
    HRESULT EnsureFlushTimer();

    void AddModule() { ++moduleCount_; }
    // Removes the calling module's timer and writes what is pending. It waits only for a bounded time and never for a
    // thread to start or end, so it is safe under the loader lock.
    void DetachModule();
    // Detaches the calling module and returns how many remain. The writer is gone when that is 0.
    int Release();
    // The same for a caller that cannot stop other modules from finding the writer, which therefore stays.
    void ReleaseWithoutFreeing();

private:
    ~CTraceWriter();

    void RemoveOwnFlushTimer();
    void WritePending(CHeapBuffer& text);
    void WriteToFile(std::span<const BYTE> bytes) { file_.Append(bytes); }

    COwnerLock pendingLock_;
    BufferStorage pending_;

    // Taken first, and held from taking the pending text until it is written, which keeps the lines in order.
    COwnerLock fileLock_;
    TraceFile file_;
    CStopwatch sinceLastWrite_;

    std::atomic<int> moduleCount_ = 0;

    // The address of TraceFlags in the module whose code the timer calls. Only that module touches the two handles.
    std::atomic<const void*> timerModule_ = nullptr;
    HANDLE timerQueue_ = nullptr;
    HANDLE timer_ = nullptr;
};

void CALLBACK TraceFlushTimerProc(void* writer, BOOLEAN timerFired);

}  // namespace vexa
