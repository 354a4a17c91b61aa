// Growable buffers for bytes and narrow text. They grow to exactly the size asked for and report failure as an HRESULT:
// E_OUTOFMEMORY, or E_INVALIDARG for a count that is negative or makes the size overflow.

#pragma once

#include <windows.h>

#include <wtypes.h>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "support/system/printf_format.h"
#include "support/system/process_heap.h"

namespace vexa {

struct BufferStorage {
    BYTE* data = nullptr;
    int size = 0;
    int capacity = 0;
};

// The size of a text counts its NUL. Text operations take that NUL off, add their text and end it with one NUL again.
class CBaseBuffer {
public:
    using FreeFunction = void (*)(void* block);
    using ReallocateFunction = void* (*)(void* block, int size);

    CBaseBuffer(FreeFunction freeBlock, ReallocateFunction reallocate) : free_(freeBlock), reallocate_(reallocate) {}
    virtual ~CBaseBuffer() { CBaseBuffer::Free(); }
    CBaseBuffer(const CBaseBuffer&) = delete;
    CBaseBuffer& operator=(const CBaseBuffer&) = delete;

    BYTE* Data() const { return storage_.data; }
    char* Text() const { return reinterpret_cast<char*>(storage_.data); }
    std::span<BYTE> Bytes() const { return {storage_.data, static_cast<size_t>(storage_.size)}; }
    int Size() const { return storage_.size; }
    int Capacity() const { return storage_.capacity; }

    virtual void Free();
    [[nodiscard]] virtual bool Reserve(int capacity);
    HRESULT ReserveMore(int count);
    // Makes room for `count` bytes behind the content, without changing the size.
    HRESULT GetWritePointer(BYTE** pointer, int count);
    void SetEmpty() { storage_.size = 0; }
    // Both buffers must keep their storage on the same heap.
    HRESULT Swap(CBaseBuffer* other);

    HRESULT AppendByte(BYTE byte) { return Append(&byte, 1); }
    HRESULT Append(const void* bytes, int count);
    // Appends the caller's piece and, on success, makes the arguments describe the whole content.
    HRESULT AppendAndGet(const BYTE*& bytes, int& count);
    // Null bytes stand for zeros.
    HRESULT Assign(const void* bytes, int count);

    HRESULT AppendChar(char character);
    HRESULT AppendText(const CBaseBuffer& other);
    // The arguments must not point into this buffer.
    VEXA_PRINTF_FORMAT(2) HRESULT AppendFormat(const char* format, ...);
    VEXA_PRINTF_FORMAT(2) HRESULT Format(const char* format, ...);
    // A negative count stands for the text up to its NUL.
    HRESULT AppendWide(const wchar_t* text, int count, UINT codePage);
    HRESULT AssignWide(const wchar_t* text, int count, UINT codePage);
    HRESULT Terminate();
    void DropTrailingNul();
    void TrimTrailingNuls();

    HRESULT ToWide(std::span<wchar_t> text, UINT codePage) const;
    HRESULT ToBSTR(BSTR* text, UINT codePage);

protected:
    void SwapStorage(BufferStorage& other) { std::swap(storage_, other); }

private:
    bool EndsInNul() const { return storage_.size > 0 && storage_.data[storage_.size - 1] == 0; }
    HRESULT MakeRoomAt(int offset, int64_t count);
    HRESULT PrintAt(int offset, const char* format, va_list arguments);
    HRESULT ConvertAt(int offset, const wchar_t* text, int count, UINT codePage);

    BufferStorage storage_;
    FreeFunction free_;
    ReallocateFunction reallocate_;
};

// A buffer on the C run-time heap, which can carry a second block of bytes beside its content.
class CBuffer : public CBaseBuffer {
public:
    CBuffer();

    void Free() override;
    HRESULT Swap(CBuffer* other);

    HRESULT GetExtra(BYTE** data, int* size) const;
    // Null bytes or a count of 0 remove the extra block.
    HRESULT SetExtra(const void* bytes, int count);

private:
    std::unique_ptr<CBuffer> extra_;
};

// A buffer on the process heap, which any module of the process can grow and free.
class CHeapBuffer : public CBaseBuffer, public ProcessHeapObject {
public:
    CHeapBuffer();

    // The object points at the code of the module that built it. Its bare storage can outlive that module.
    using CBaseBuffer::SwapStorage;
};

}  // namespace vexa
