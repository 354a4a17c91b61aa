/*
 * Implements a growable byte buffer that doubles as zero-terminated narrow text. Derived classes
 * supply the functions that free and resize the block, so the same logic serves the runtime heap
 * and the process heap. Growth ends in Reserve, and a pointer into the content may become stale
 * whenever that happens. Printing and converting write at an offset, which is 0 to replace the
 * content and the current size to extend it. Text functions that append first drop one final zero
 * byte, so that the new text joins the old, and finish with a zero again.
 */
#include "support/buffers/buffer.h"

#include <oleauto.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/hresult.h"
#include "platform/unique_handle.h"
#include "support/system/last_error.h"

namespace vexa {
namespace {

void FreeOnRuntimeHeap(void* block) {
    std::free(block);
}

void* ReallocateOnRuntimeHeap(void* block, int size) {
    return std::realloc(block, size);
}

void* ReallocateOnProcessHeap(void* block, int size) {
    // Unlike realloc, HeapReAlloc does not accept a null block, so the first allocation takes
    // another path.
    return block ? HeapReAlloc(GetProcessHeap(), 0, block, size) : ProcessHeapAlloc(size);
}

}  // namespace

void CBaseBuffer::Free() {
    if (storage_.data) free_(storage_.data);
    storage_ = {};
}

bool CBaseBuffer::Reserve(int capacity) {
    // The block never shrinks here and grows to exactly the size asked for. Callers rule out
    // negative sizes beforehand, since this test would accept them.
    if (capacity <= storage_.capacity) return true;
    void* block = reallocate_(storage_.data, capacity);
    // A failed reallocation leaves the old block alive, so the buffer keeps its content and
    // capacity.
    if (!block) return false;
    storage_.data = static_cast<BYTE*>(block);
    storage_.capacity = capacity;
    return true;
}

HRESULT CBaseBuffer::ReserveMore(int count) {
    // Subtracting avoids an overflow in the check itself: with 2147483000 bytes present, at most
    // 647 more are accepted.
    if (count < 0 || count > INT_MAX - Size()) return E_INVALIDARG;
    return Reserve(Size() + count) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBaseBuffer::GetWritePointer(BYTE** pointer, int count) {
    RETURN_IF_FAILED(ReserveMore(count));
    // The size is unchanged, so the room handed out does not count as content yet.
    if (pointer) *pointer = Data() + Size();
    return S_OK;
}

HRESULT CBaseBuffer::Swap(CBaseBuffer* other) {
    if (!other) return E_POINTER;
    SwapStorage(other->storage_);
    return S_OK;
}

HRESULT CBaseBuffer::Append(const void* bytes, int count) {
    if (count == 0) return S_OK;
    // The bytes may be this buffer's own, and then they move when it grows.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(bytes) - reinterpret_cast<uintptr_t>(Data());
    // The offset is unsigned, so an address in front of the buffer wraps round to a huge value and
    // one comparison covers both ends.
    const bool ownBytes = offset < static_cast<uintptr_t>(Capacity());
    RETURN_IF_FAILED(ReserveMore(count));
    std::memmove(Data() + Size(), ownBytes ? Data() + offset : bytes, count);
    storage_.size += count;
    return S_OK;
}

// Takes a new piece in through the parameters and returns the whole accumulated content through
// them. The pointer refers to the buffer's own block.
HRESULT CBaseBuffer::AppendAndGet(const BYTE*& bytes, int& count) {
    RETURN_IF_FAILED(Append(bytes, count));
    bytes = Data();
    count = Size();
    return S_OK;
}

HRESULT CBaseBuffer::Assign(const void* bytes, int count) {
    if (count < 0) return E_INVALIDARG;
    if (!Reserve(count)) return E_OUTOFMEMORY;
    storage_.size = count;
    if (count == 0) return S_OK;
    // A null source asks for `count` zero bytes.
    if (bytes) {
        std::memmove(Data(), bytes, count);
    } else {
        std::memset(Data(), 0, count);
    }
    return S_OK;
}

HRESULT CBaseBuffer::AppendChar(char character) {
    // The character and its terminator go in together: "ab" with its zero becomes "abc" with one
    // zero, 4 bytes in all.
    const char text[] = {character, '\0'};
    DropTrailingNul();
    return Append(text, sizeof text);
}

HRESULT CBaseBuffer::AppendText(const CBaseBuffer& other) {
    DropTrailingNul();
    RETURN_IF_FAILED(Append(other.Data(), other.Size()));
    return Terminate();
}

HRESULT CBaseBuffer::AppendFormat(const char* format, ...) {
    DropTrailingNul();
    va_list arguments;
    va_start(arguments, format);
    const HRESULT result = PrintAt(Size(), format, arguments);
    va_end(arguments);
    return result;
}

HRESULT CBaseBuffer::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const HRESULT result = PrintAt(0, format, arguments);
    va_end(arguments);
    return result;
}

HRESULT CBaseBuffer::AppendWide(const wchar_t* text, int count, UINT codePage) {
    DropTrailingNul();
    return ConvertAt(Size(), text, count, codePage);
}

HRESULT CBaseBuffer::AssignWide(const wchar_t* text, int count, UINT codePage) {
    return ConvertAt(0, text, count, codePage);
}

HRESULT CBaseBuffer::Terminate() {
    return EndsInNul() ? S_OK : AppendByte(0);
}

void CBaseBuffer::DropTrailingNul() {
    if (EndsInNul()) --storage_.size;
}

void CBaseBuffer::TrimTrailingNuls() {
    while (EndsInNul()) --storage_.size;
}

HRESULT CBaseBuffer::ToWide(std::span<wchar_t> text, UINT codePage) const {
    // Given no room, the system would only measure the text and report success.
    if (text.empty()) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    const int length = MultiByteToWideChar(codePage, 0, Text(), Size(), text.data(), static_cast<int>(text.size()));
    return length == 0 ? HResultFromLastError() : S_OK;
}

HRESULT CBaseBuffer::ToBSTR(BSTR* text, UINT codePage) {
    if (!text) return E_POINTER;
    *text = nullptr;
    RETURN_IF_FAILED(Terminate());
    const UINT lengthWithNul = MultiByteToWideChar(codePage, 0, Text(), Size(), nullptr, 0);
    if (lengthWithNul == 0) return HResultFromLastError();

    // SysAllocStringLen adds room for the terminator itself. For "abc" the measured length is 4,
    // so 3 are requested, and ToWide fills all 4 places.
    UniqueBstr converted(SysAllocStringLen(nullptr, lengthWithNul - 1));
    if (!converted) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(ToWide({converted.Get(), lengthWithNul}, codePage));
    *text = converted.Detach();
    return S_OK;
}

// Makes the content end `count` bytes behind `offset`, and leaves those bytes for the caller to write.
HRESULT CBaseBuffer::MakeRoomAt(int offset, int64_t count) {
    if (count > INT_MAX - offset) return E_INVALIDARG;
    const int size = offset + static_cast<int>(count);
    if (!Reserve(size)) return E_OUTOFMEMORY;
    storage_.size = size;
    return S_OK;
}

HRESULT CBaseBuffer::PrintAt(int offset, const char* format, va_list arguments) {
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // printing pass. No argument may point into this buffer, as the block can move between the two
    // passes.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return E_INVALIDARG;

    // The extra byte holds the final zero. Widening comes first because a length of INT_MAX plus
    // one would overflow an int.
    RETURN_IF_FAILED(MakeRoomAt(offset, int64_t{length} + 1));
    std::vsnprintf(Text() + offset, Size() - offset, format, arguments);
    return S_OK;
}

HRESULT CBaseBuffer::ConvertAt(int offset, const wchar_t* text, int count, UINT codePage) {
    // At two bytes for a character the size would overflow before it could be measured.
    if (count > INT_MAX / 2) return E_INVALIDARG;
    // The system accepts only -1 as the mark of zero-terminated text, and then converts the zero
    // as well.
    if (count < 0) count = -1;
    const auto convert = [&](char* target, int room) {
        return WideCharToMultiByte(codePage, 0, text, count, target, room, nullptr, nullptr);
    };
    const int length = convert(nullptr, 0);
    // The system also returns 0 for a count of 0, which is valid empty text here and no failure.
    if (length == 0 && count != 0) return HResultFromLastError();

    RETURN_IF_FAILED(MakeRoomAt(offset, length));
    if (length != 0) convert(Text() + offset, length);
    // Counted text arrives without a zero: "abc" with a count of 3 gives 3 bytes and gets a fourth
    // here. With -1 the zero is already there and nothing is added.
    return Terminate();
}

CBuffer::CBuffer() : CBaseBuffer(FreeOnRuntimeHeap, ReallocateOnRuntimeHeap) {}

void CBuffer::Free() {
    CBaseBuffer::Free();
    extra_.reset();
}

HRESULT CBuffer::Swap(CBuffer* other) {
    // The base call comes first because it rejects a null `other`, which the next line
    // dereferences.
    RETURN_IF_FAILED(CBaseBuffer::Swap(other));
    extra_.swap(other->extra_);
    return S_OK;
}

// Having no extra data is not an error: the caller gets null and 0 with S_OK.
HRESULT CBuffer::GetExtra(BYTE** data, int* size) const {
    if (data) *data = extra_ ? extra_->Data() : nullptr;
    if (size) *size = extra_ ? extra_->Size() : 0;
    return S_OK;
}

HRESULT CBuffer::SetExtra(const void* bytes, int count) {
    if (!bytes || count == 0) {
        extra_.reset();
        return S_OK;
    }
    // An existing extra buffer is reused, so pointers from an earlier GetExtra may then show new
    // bytes or be stale.
    if (!extra_) extra_.reset(new (std::nothrow) CBuffer);
    return extra_ ? extra_->Assign(bytes, count) : E_OUTOFMEMORY;
}

CHeapBuffer::CHeapBuffer() : CBaseBuffer(ProcessHeapFree, ReallocateOnProcessHeap) {}

}  // namespace vexa
