#include <windows.h>

#include <process.h>

#include <algorithm>
#include <bit>

#include "codec/os/os.h"

namespace vexa {
namespace {

// The header keeps <windows.h> out of the codec by holding these as the single pointers they are.
template <typename Native>
Native* As(void*& storage) {
    static_assert(sizeof(Native) == sizeof(void*));
    return reinterpret_cast<Native*>(&storage);
}

DWORD HighPart(uint64_t value) {
    return static_cast<DWORD>(value >> 32);
}

DWORD LowPart(uint64_t value) {
    return static_cast<DWORD>(value);
}

SYSTEM_INFO SystemInfo() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info;
}

}  // namespace

void Lock::Enter() {
    AcquireSRWLockExclusive(As<SRWLOCK>(native_));
}

void Lock::Leave() {
    ReleaseSRWLockExclusive(As<SRWLOCK>(native_));
}

void Condition::Wait(Lock& lock) {
    SleepConditionVariableSRW(As<CONDITION_VARIABLE>(native_), As<SRWLOCK>(lock.native_), INFINITE, 0);
}

void Condition::WakeOne() {
    WakeConditionVariable(As<CONDITION_VARIABLE>(native_));
}

void Condition::WakeAll() {
    WakeAllConditionVariable(As<CONDITION_VARIABLE>(native_));
}

bool NativeThread::Start(Routine routine, void* argument) {
    struct Entry {
        static unsigned __stdcall Run(void* self) {
            const auto& thread = *static_cast<NativeThread*>(self);
            thread.routine_(thread.argument_);
            return 1;
        }
    };
    routine_ = routine;
    argument_ = argument;
    native_ = std::bit_cast<HANDLE>(_beginthreadex(nullptr, 0, Entry::Run, this, 0, nullptr));
    started_ = native_ != nullptr;
    return started_;
}

void NativeThread::Join() {
    if (!started_) return;
    WaitForSingleObject(native_, INFINITE);
    CloseHandle(native_);
    started_ = false;
}

bool PageFileMapping::Create(uint64_t size) {
    Close();
    native_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, HighPart(size), LowPart(size), nullptr);
    return native_ != nullptr;
}

void PageFileMapping::Close() {
    Unmap();
    if (native_) CloseHandle(native_);
    native_ = nullptr;
}

std::span<uint8_t> PageFileMapping::Map(uint64_t offset, size_t length) {
    Unmap();
    void* address = MapViewOfFile(native_, FILE_MAP_WRITE, HighPart(offset), LowPart(offset), length);
    if (address) view_ = {static_cast<uint8_t*>(address), length};
    return view_;
}

void PageFileMapping::Unmap() {
    if (!view_.empty()) UnmapViewOfFile(view_.data());
    view_ = {};
}

size_t GetAllocationGranularity() {
    return std::max<size_t>(SystemInfo().dwAllocationGranularity, 1);
}

int GetProcessorCount() {
    DWORD_PTR allowed = 0;
    DWORD_PTR present = 0;
    // A process that spans processor groups has no single mask.
    if (GetProcessAffinityMask(GetCurrentProcess(), &allowed, &present) && allowed != 0) return std::popcount(allowed);
    return static_cast<int>(SystemInfo().dwNumberOfProcessors);
}

}  // namespace vexa
