/*
 * Keeps one link per module to a writer whose address lies in a named block of shared memory. The
 * first text or flush opens the block and, under its spin counter, creates the writer or joins it;
 * later calls use the stored pointer without a lock. Closing runs the other way: the module leaves
 * the writer under the same counter and unmaps the block last, because the counter lives in it.
 */
#include "support/trace/trace_writer_link.h"

#include <algorithm>

#include "support/buffers/buffer.h"
#include "support/locks/auto_lock_section.h"
#include "support/system/retry.h"
#include "support/trace/trace_settings.h"

namespace vexa {
namespace {

// Built before the module's ordinary statics and destroyed after them, so that they can trace.
[[gnu::init_priority(101)]] CTraceWriterLink moduleLink;

// A waiter never leaves the counter raised, or two of them would keep each other out for ever.
bool TakeBlock(TraceSharedHeader& header, DWORD limitMs) {
    // The exchange returns the old value, so 0 means that this caller raised the counter.
    return RetryFor(limitMs, kTraceRetryPauseMs,
                    [&] { return InterlockedCompareExchange(&header.spinCounter, 1, 0) == 0; });
}

void LeaveBlock(TraceSharedHeader& header) {
    InterlockedDecrement(&header.spinCounter);
}

CTraceWriter* JoinWriter(TraceSharedHeader& header, const wchar_t* path) {
    if (!TakeBlock(header, INFINITE)) return nullptr;
    if (!header.writer) header.writer = new CTraceWriter(path);
    CTraceWriter* writer = header.writer;
    if (writer) writer->AddModule();
    LeaveBlock(header);
    return writer;
}

void LeaveWriter(TraceSharedHeader& header, CTraceWriter& writer) {
    if (!TakeBlock(header, kTraceUnloadLimitMs)) {
        // Without the block header.writer cannot be cleared, and another module may be joining
        // through it, so the writer must stay.
        writer.ReleaseWithoutFreeing();
        return;
    }
    // Cleared while the block is still held, so the next module to join builds a new writer.
    if (writer.Release() == 0) header.writer = nullptr;
    LeaveBlock(header);
}

bool FormatBlockName(const wchar_t* path, int layout, CBuffer& name) {
    // Process 4660 with layout 322 gives "00001234.322.", and the path follows.
    if (FAILED(name.Format("%08lX.%d.", GetCurrentProcessId(), layout))) return false;
    if (FAILED(name.AppendWide(path, -1, CP_ACP))) return false;
    // In the name of a kernel object a backslash would select a namespace.
    std::ranges::replace(name.Bytes(), BYTE{'\\'}, BYTE{'/'});
    return true;
}

CTraceWriter* SharedWriter() {
    return moduleLink.Acquire(TraceFilePath, kTraceWriterLayout);
}

}  // namespace

CTraceWriterLink::~CTraceWriterLink() {
    // Set before closing, so that a later Acquire returns null instead of joining again.
    shuttingDown_ = true;
    Close();
}

CTraceWriter* CTraceWriterLink::Acquire(const wchar_t* path, int layout) {
    if (writer_ || shuttingDown_) return writer_;
    const CAutoLockSection guard(&lock_);
    // Another thread may have joined while this one waited for the lock.
    if (writer_ || shuttingDown_) return writer_;

    if (OpenSharedBlock(path, layout)) writer_ = JoinWriter(*header_.Get(), path);
    if (!writer_) CloseSharedBlock();
    return writer_;
}

void CTraceWriterLink::Close() {
    if (CTraceWriter* writer = writer_.exchange(nullptr)) LeaveWriter(*header_.Get(), *writer);
    CloseSharedBlock();
}

bool CTraceWriterLink::OpenSharedBlock(const wchar_t* path, int layout) {
    CBuffer name;
    if (!FormatBlockName(path, layout, name)) return false;
    // A new mapping is filled with zeros, which already means no writer and a free counter.
    mapping_.Reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TraceSharedHeader), name.Text()));
    if (!mapping_) return false;
    header_.Reset(static_cast<TraceSharedHeader*>(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0)));
    return static_cast<bool>(header_);
}

void CTraceWriterLink::CloseSharedBlock() {
    header_.Reset();
    mapping_.Reset();
}

void AppendToSharedWriter(const char* text) {
    if (!text) return;
    if (CTraceWriter* writer = SharedWriter()) writer->Append(text);
}

void FlushSharedWriter() {
    if (CTraceWriter* writer = SharedWriter()) writer->Flush();
}

void CloseSharedWriter() {
    moduleLink.Close();
}

}  // namespace vexa
