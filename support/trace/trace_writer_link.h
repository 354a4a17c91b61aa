// Connects a module to the trace writer that it shares with the other modules of the process. They find it through a
// small block of shared memory, named after the process and the trace file.

#pragma once

#include <windows.h>

#include <atomic>

#include "platform/simple_lock.h"
#include "platform/unique_handle.h"
#include "support/trace/trace_writer.h"

namespace vexa {

struct TraceSharedHeader {
    CTraceWriter* writer;
    LONG spinCounter;  // The module that raises it to 1 owns the block until it lowers it again.
};

class CTraceWriterLink {
public:
    CTraceWriterLink() = default;
    ~CTraceWriterLink();
    CTraceWriterLink(const CTraceWriterLink&) = delete;
    CTraceWriterLink& operator=(const CTraceWriterLink&) = delete;

    // The writer that the link holds, or else the process's writer for `path`, created if need be. Null on failure.
    CTraceWriter* Acquire(const wchar_t* path, int layout);

    // Gives up the writer, which no thread of this module may still be using.
    void Close();

private:
    static void UnmapHeader(TraceSharedHeader* header) { UnmapViewOfFile(header); }

    bool OpenSharedBlock(const wchar_t* path, int layout);
    void CloseSharedBlock();

    CSimpleLock lock_;
    UniqueHandle mapping_;
    UniqueResource<TraceSharedHeader*, UnmapHeader> header_;
    std::atomic<CTraceWriter*> writer_ = nullptr;
    std::atomic<bool> shuttingDown_ = false;
};

// These work on this module's own link, for the file at TraceFilePath and whatever TraceFlags says.
void AppendToSharedWriter(const char* text);
void FlushSharedWriter();
void CloseSharedWriter();

}  // namespace vexa
