// Static storage for the results of a text formatter: a few buffers that are used in turn.

#pragma once

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "support/system/printf_format.h"

namespace vexa {

// Threads that share a ring may overwrite each other's texts, but never leave the ring.
template <size_t kSlots, size_t kSize, typename Char = char>
class TextRing {
public:
    std::array<Char, kSize>& Next() { return slots_[uses_++ % kSlots]; }

    // The text is cut to fit the next buffer.
    VEXA_PRINTF_FORMAT(2) const char* Format(const char* format, ...) {
        char* text = Next().data();
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, kSize, format, arguments);
        va_end(arguments);
        return text;
    }

private:
    std::array<std::array<Char, kSize>, kSlots> slots_{};
    std::atomic<size_t> uses_ = 0;
};

}  // namespace vexa
