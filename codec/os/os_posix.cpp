#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "codec/os/os.h"

namespace vexa {

void Lock::Enter() {
    pthread_mutex_lock(&native_);
}

void Lock::Leave() {
    pthread_mutex_unlock(&native_);
}

void Condition::Wait(Lock& lock) {
    pthread_cond_wait(&native_, &lock.native_);
}

void Condition::WakeOne() {
    pthread_cond_signal(&native_);
}

void Condition::WakeAll() {
    pthread_cond_broadcast(&native_);
}

bool NativeThread::Start(Routine routine, void* argument) {
    routine_ = routine;
    argument_ = argument;
    const auto run = [](void* self) -> void* {
        const auto& thread = *static_cast<NativeThread*>(self);
        thread.routine_(thread.argument_);
        return nullptr;
    };
    started_ = pthread_create(&native_, nullptr, run, this) == 0;
    return started_;
}

void NativeThread::Join() {
    if (started_) pthread_join(native_, nullptr);
    started_ = false;
}

bool PageFileMapping::Create(uint64_t size) {
    Close();
    native_ = memfd_create("vexa-coefficients", MFD_CLOEXEC);
    if (native_ >= 0 && ftruncate64(native_, static_cast<off64_t>(size)) != 0) Close();
    return native_ >= 0;
}

void PageFileMapping::Close() {
    Unmap();
    if (native_ >= 0) close(native_);
    native_ = -1;
}

std::span<uint8_t> PageFileMapping::Map(uint64_t offset, size_t length) {
    Unmap();
    void* address = mmap64(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, native_, static_cast<off64_t>(offset));
    if (address != MAP_FAILED) view_ = {static_cast<uint8_t*>(address), length};
    return view_;
}

void PageFileMapping::Unmap() {
    if (!view_.empty()) munmap(view_.data(), view_.size());
    view_ = {};
}

size_t GetAllocationGranularity() {
    return static_cast<size_t>(std::max(sysconf(_SC_PAGESIZE), 1L));
}

int GetProcessorCount() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    return static_cast<int>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

}  // namespace vexa
