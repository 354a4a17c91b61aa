// Access to the bytes of a Media Foundation buffer for the length of a scope.

#pragma once

#include <cstdint>
#include <span>

#include "platform/media_foundation.h"

namespace vexa {

// The buffer must outlive the lock. Both spans are empty when locking has failed.
class BufferLock {
public:
    explicit BufferLock(IMFMediaBuffer& buffer) : buffer_(buffer), result_(buffer.Lock(&data_, &capacity_, &length_)) {
        if (FAILED(result_)) capacity_ = length_ = 0;
    }
    ~BufferLock() {
        if (SUCCEEDED(result_)) buffer_.Unlock();
    }
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

    HRESULT Result() const { return result_; }
    std::span<uint8_t> Content() const { return {data_, length_}; }
    std::span<uint8_t> Storage() const { return {data_, capacity_}; }

private:
    IMFMediaBuffer& buffer_;
    BYTE* data_ = nullptr;
    DWORD capacity_ = 0;
    DWORD length_ = 0;
    HRESULT result_;
};

}  // namespace vexa
