// All that the codec needs from the operating system. The Windows toolchain's library has no std::thread or
// std::mutex, so os_win32.cpp and os_posix.cpp each implement this.

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace vexa {

class Immovable {
public:
    Immovable() = default;
    Immovable(const Immovable&) = delete;
    Immovable& operator=(const Immovable&) = delete;
};

// Not recursive.
class Lock : Immovable {
public:
    void Enter();
    void Leave();

private:
    friend class Condition;
#ifdef _WIN32
    void* native_ = nullptr;  // An SRWLOCK.
#else
    pthread_mutex_t native_ = PTHREAD_MUTEX_INITIALIZER;
#endif
};

class CScopedLock : Immovable {
public:
    explicit CScopedLock(Lock& lock) : lock_(lock) { lock_.Enter(); }
    ~CScopedLock() { lock_.Leave(); }

private:
    Lock& lock_;
};

class Condition : Immovable {
public:
    // The lock must be held. May return without having been woken.
    void Wait(Lock& lock);
    void WakeOne();
    void WakeAll();

private:
#ifdef _WIN32
    void* native_ = nullptr;  // A CONDITION_VARIABLE.
#else
    pthread_cond_t native_ = PTHREAD_COND_INITIALIZER;
#endif
};

class NativeThread : Immovable {
public:
    using Routine = void (*)(void* argument);

    ~NativeThread() { Join(); }

    // Returns false when the system has no thread to give.
    bool Start(Routine routine, void* argument);
    void Join();
    bool IsStarted() const { return started_; }

private:
    Routine routine_ = nullptr;
    void* argument_ = nullptr;
    bool started_ = false;
#ifdef _WIN32
    void* native_ = nullptr;
#else
    pthread_t native_{};
#endif
};

// Zero-filled memory that no file on disk stands behind, and at most one view of it.
class PageFileMapping : Immovable {
public:
    ~PageFileMapping() { Close(); }

    bool Create(uint64_t size);
    void Close();

    // Replaces the view. The offset is a multiple of GetAllocationGranularity. Returns an empty span on failure.
    std::span<uint8_t> Map(uint64_t offset, size_t length);

private:
    void Unmap();

    std::span<uint8_t> view_;
#ifdef _WIN32
    void* native_ = nullptr;
#else
    int native_ = -1;
#endif
};

size_t GetAllocationGranularity();

// The processors that this process may run on.
int GetProcessorCount();

}  // namespace vexa
