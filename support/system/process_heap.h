// Memory on the process heap, which any module may free whichever module allocated it.

#pragma once

#include <windows.h>

#include <cstddef>

namespace vexa {

inline void* ProcessHeapAlloc(size_t size) {
    return HeapAlloc(GetProcessHeap(), 0, size);
}

inline void ProcessHeapFree(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

struct ProcessHeapDeleter {
    void operator()(void* block) const { ProcessHeapFree(block); }
};

// A base class that makes `new` use the process heap, and give null when memory runs out.
struct ProcessHeapObject {
    static void* operator new(size_t size) noexcept { return ProcessHeapAlloc(size); }
    static void operator delete(void* object) { ProcessHeapFree(object); }
};

}  // namespace vexa
