// A copy of some bytes in pages of their own that the process may only read, so that any write to them faults. The
// bytes end where a page that cannot be read at all begins, and what lies before them is out of bounds for the
// sanitizers, so that a read outside them is caught as well as in a heap block of their size.

#pragma once

#include <cstdint>
#include <span>

namespace vexa::test {

class ReadOnlyCopy {
public:
    explicit ReadOnlyCopy(std::span<const uint8_t> bytes);
    ~ReadOnlyCopy();
    ReadOnlyCopy(const ReadOnlyCopy&) = delete;
    ReadOnlyCopy& operator=(const ReadOnlyCopy&) = delete;

    // Empty, with no address, for no bytes.
    std::span<const uint8_t> Bytes() const { return {data_, size_}; }
    // For calls whose declaration wants a pointer that is not const. They must not write through it.
    uint8_t* Address() const { return data_; }

private:
    void* pages_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vexa::test
