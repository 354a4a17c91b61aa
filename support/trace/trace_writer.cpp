#include "support/trace/trace_writer.h"

#include <utility>

#include "platform/unique_handle.h"
#include "support/locks/auto_lock_section.h"
#include "support/system/retry.h"
#include "support/trace/trace_settings.h"

namespace vexa {
namespace {

constexpr DWORD kFlushPeriodMs = 500;
constexpr int kMinTimerWriteGapMs = 50;

// A running timer callback may spend its time on a busy file, and its module must stay loaded until it returns.
constexpr DWORD kCallbackLimitMs = TraceFile::kBusyLimitMs + kTraceUnloadLimitMs;

const void* ThisModule() {
    return &TraceFlags;
}

// Holds a lock for a scope if it comes free within the time limit.
class TimedLockGuard {
public:
    TimedLockGuard(COwnerLock& lock, DWORD limitMs)
        : lock_(lock), held_(RetryFor(limitMs, kTraceRetryPauseMs, [&] { return lock.TryLock(); })) {}
    ~TimedLockGuard() {
        if (held_) lock_.Unlock();
    }
    TimedLockGuard(const TimedLockGuard&) = delete;
    TimedLockGuard& operator=(const TimedLockGuard&) = delete;

    bool IsHeld() const { return held_; }

private:
    COwnerLock& lock_;
    bool held_;
};

// Waits for a running callback, but not for ever: at the end of the process its thread may already be gone.
void DeleteTimerAndWait(HANDLE queue, HANDLE timer) {
    UniqueHandle deleted(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const bool accepted = DeleteTimerQueueTimer(queue, timer, deleted ? deleted.Get() : INVALID_HANDLE_VALUE) ||
                          GetLastError() == ERROR_IO_PENDING;
    if (accepted && deleted && WaitForSingleObject(deleted.Get(), kCallbackLimitMs) == WAIT_TIMEOUT) {
        static_cast<void>(deleted.Detach());  // The system may yet set the event.
    }
}

// Calls `visit` with the pieces of the text in order, giving each CR, LF or CR LF as CR LF.
template <typename Visit>
void ForEachPiece(std::string_view text, Visit visit) {
    constexpr std::string_view kLineEnd = "\r\n";
    for (size_t end = text.find_first_of(kLineEnd); end != text.npos; end = text.find_first_of(kLineEnd)) {
        visit(text.substr(0, end));
        visit(kLineEnd);
        text.remove_prefix(end);
        text.remove_prefix(text.starts_with(kLineEnd) ? kLineEnd.size() : 1);
    }
    visit(text);
}

// Makes all the room first, so that a line is either stored or dropped whole.
void AppendWithCrLf(CBaseBuffer& buffer, std::string_view text) {
    size_t size = 0;
    ForEachPiece(text, [&](std::string_view piece) { size += piece.size(); });
    if (!std::in_range<int>(size) || FAILED(buffer.ReserveMore(static_cast<int>(size)))) return;
    ForEachPiece(text, [&](std::string_view piece) { buffer.Append(piece.data(), static_cast<int>(piece.size())); });
}

}  // namespace

CTraceWriter::~CTraceWriter() {
    CHeapBuffer text;
    text.SwapStorage(pending_);
    WritePending(text);
}

void CTraceWriter::Append(std::string_view text) {
    const CAutoLockSection guard(&pendingLock_);
    CHeapBuffer pending;
    pending.SwapStorage(pending_);
    AppendWithCrLf(pending, text);
    pending.SwapStorage(pending_);
    EnsureFlushTimer();
}

void CTraceWriter::Flush() {
    const CAutoLockSection fileGuard(&fileLock_);
    CHeapBuffer text;
    {
        const CAutoLockSection pendingGuard(&pendingLock_);
        text.SwapStorage(pending_);
    }
    WritePending(text);
}

void CTraceWriter::FlushFromTimer() {
    // Not queuing up behind another write bounds the time that the callback can take.
    const TimedLockGuard fileGuard(fileLock_, 0);
    if (fileGuard.IsHeld() && sinceLastWrite_.GetElapsedMs() > kMinTimerWriteGapMs) Flush();
}

HRESULT CTraceWriter::EnsureFlushTimer() {
    const void* noModule = nullptr;
    if (!timerModule_.compare_exchange_strong(noModule, ThisModule())) return S_OK;

    // A callback that had to wait for a new pool thread could never run while its module's unloading holds the loader
    // lock and waits for it. On the timer's own thread, a callback is either running or not due.
    timerQueue_ = CreateTimerQueue();
    if (timerQueue_ && CreateTimerQueueTimer(&timer_, timerQueue_, TraceFlushTimerProc, this, kFlushPeriodMs,
                                             kFlushPeriodMs, WT_EXECUTEINTIMERTHREAD)) {
        return S_OK;
    }
    timer_ = nullptr;
    RemoveOwnFlushTimer();
    return E_OUTOFMEMORY;
}

void CTraceWriter::DetachModule() {
    // In this order, text that another module appends meanwhile is either written here or starts a new timer there.
    RemoveOwnFlushTimer();
    // At the end of the process a lock may belong to a thread that no longer exists.
    const TimedLockGuard fileGuard(fileLock_, kTraceUnloadLimitMs);
    if (!fileGuard.IsHeld()) return;
    CHeapBuffer text;
    if (const TimedLockGuard pendingGuard(pendingLock_, kTraceUnloadLimitMs); pendingGuard.IsHeld()) {
        text.SwapStorage(pending_);
    }
    WritePending(text);
}

int CTraceWriter::Release() {
    DetachModule();
    const int remaining = --moduleCount_;
    if (remaining == 0) delete this;
    return remaining;
}

void CTraceWriter::ReleaseWithoutFreeing() {
    DetachModule();
    --moduleCount_;
}

void CTraceWriter::RemoveOwnFlushTimer() {
    if (timerModule_ != ThisModule()) return;
    if (timer_) DeleteTimerAndWait(timerQueue_, std::exchange(timer_, nullptr));
    if (timerQueue_) DeleteTimerQueueEx(std::exchange(timerQueue_, nullptr), nullptr);
    timerModule_ = nullptr;
}

void CTraceWriter::WritePending(CHeapBuffer& text) {
    if (text.Size() == 0) return;
    WriteToFile(text.Bytes());
    text.SetEmpty();
    sinceLastWrite_.Restart();
}

void CALLBACK TraceFlushTimerProc(void* writer, BOOLEAN /*timerFired*/) {
    if (writer) static_cast<CTraceWriter*>(writer)->FlushFromTimer();
}

}  // namespace vexa
