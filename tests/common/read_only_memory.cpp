/*
 * Places a copy of some bytes at the end of protected pages, so that writing to it or reading past
 * it faults at once. Small helpers hide the differences between Windows and POSIX calls. The
 * constructor maps, copies and only then protects; the destructor undoes the marks and the
 * mapping.
 */
#include "tests/common/read_only_memory.h"

#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) (static_cast<void>(address), static_cast<void>(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) (static_cast<void>(address), static_cast<void>(size))
#endif

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_MAKE_MEM_NOACCESS(address, size) (static_cast<void>(address), static_cast<void>(size))
#endif

namespace vexa::test {
namespace {

enum class Access { None, Read };

size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

void* MapWritable(size_t size) {
#ifdef _WIN32
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, so it is translated for the
    // caller's check.
    return pages == MAP_FAILED ? nullptr : pages;
#endif
}

bool Protect(void* pages, size_t size, Access access) {
#ifdef _WIN32
    // VirtualProtect fails without a place for the old protection, even if nobody reads it.
    DWORD previous = 0;
    return VirtualProtect(pages, size, access == Access::Read ? PAGE_READONLY : PAGE_NOACCESS, &previous) != 0;
#else
    return mprotect(pages, size, access == Access::Read ? PROT_READ : PROT_NONE) == 0;
#endif
}

void Unmap(void* pages, [[maybe_unused]] size_t size) {
#ifdef _WIN32
    // MEM_RELEASE requires a size of 0 and frees the whole reservation.
    VirtualFree(pages, 0, MEM_RELEASE);
#else
    munmap(pages, size);
#endif
}

}  // namespace

ReadOnlyCopy::ReadOnlyCopy(std::span<const uint8_t> bytes) : size_(bytes.size()) {
    if (bytes.empty()) return;
    const size_t page = PageSize();
    // Rounds up to whole pages. With 4096-byte pages, 5000 bytes take 8192 readable ones plus a
    // guard page, and data_ starts at offset 3192, so the last byte touches the guard. The start
    // is therefore not aligned in general.
    const size_t readable = (size_ + page - 1) / page * page;
    mapped_ = readable + page;
    pages_ = MapWritable(mapped_);
    if (!pages_) throw std::runtime_error("No pages for a read-only copy");
    auto* const start = static_cast<uint8_t*>(pages_);
    data_ = start + readable - size_;
    std::memcpy(data_, bytes.data(), size_);
    if (!Protect(start, readable, Access::Read) || !Protect(start + readable, page, Access::None)) {
        // The destructor does not run when a constructor throws, so the pages are released here.
        Unmap(pages_, mapped_);
        throw std::runtime_error("The pages of a copy cannot be protected");
    }
    // Page protection cannot cover the gap before the data, so the memory checkers are told about
    // it instead.
    ASAN_POISON_MEMORY_REGION(start, readable - size_);
    VALGRIND_MAKE_MEM_NOACCESS(start, readable - size_);
}

ReadOnlyCopy::~ReadOnlyCopy() {
    if (!pages_) return;
    // Poison marks belong to addresses and could outlast the mapping, which would upset a later
    // one in the same place.
    ASAN_UNPOISON_MEMORY_REGION(pages_, mapped_);
    Unmap(pages_, mapped_);
}

}  // namespace vexa::test
