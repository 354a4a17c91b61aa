// Heap memory that reports failure instead of throwing. Everything the codec allocates comes from here.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "codec/codec.h"

namespace vexa {

// Returns null when there is no memory. Without arguments, members that have no initialiser stay uninitialised.
template <typename T, typename... Arguments>
std::unique_ptr<T> TryMake(Arguments&&... arguments) {
    if constexpr (sizeof...(Arguments) == 0) {
        return std::unique_ptr<T>(new (std::nothrow) T);
    } else {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
    }
}

template <typename T>
class HeapArray {
public:
    // Replaces the contents by `count` uninitialised elements.
    Result Allocate(uint64_t count) {
        Free();
        if (count <= PTRDIFF_MAX / sizeof(T)) data_.reset(new (std::nothrow) T[static_cast<size_t>(count)]);
        if (!data_) return Result::NoMemory;
        size_ = static_cast<size_t>(count);
        return Result::Ok;
    }

    void Free() {
        data_.reset();
        size_ = 0;
    }

    T* Data() const { return data_.get(); }
    size_t Size() const { return data_ ? size_ : 0; }
    bool Empty() const { return Size() == 0; }
    std::span<T> Span() const { return {Data(), Size()}; }
    T& operator[](size_t index) const { return Span()[index]; }

private:
    std::unique_ptr<T[]> data_;
    size_t size_ = 0;
};

}  // namespace vexa
