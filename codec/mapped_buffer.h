// A byte store that may be larger than the address space: one heap block if there is one to be had, and otherwise
// memory backed by the page file and seen through a sliding view.

#pragma once

#include <cstdint>
#include <span>

#include "codec/block.h"
#include "codec/memory.h"
#include "codec/os/os.h"

namespace vexa {

class MappedBuffer {
public:
    // The store starts at a Block's alignment and is not initialised.
    Result Create(uint64_t size);
    Result Zero();
    void Free();

    // Gives all the bytes that can be addressed from `position`, at least `length`. They stay valid until the next
    // call.
    Result GetRange(uint64_t position, uint64_t length, std::span<uint8_t>& bytes);

    // All the bytes, if they are one heap block, and otherwise none. They stay valid until Create or Free.
    std::span<uint8_t> Whole() const { return heap_.Empty() ? std::span<uint8_t>() : view_; }

private:
    Result MapView(uint64_t position, uint64_t length);

    uint64_t size_ = 0;
    HeapArray<Block> heap_;
    PageFileMapping mapping_;
    std::span<uint8_t> view_;
    uint64_t viewOffset_ = 0;
};

}  // namespace vexa
