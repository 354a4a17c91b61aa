// Untrusted bytes. A read past the end gives zero, so a parser that forgets a length is wrong but never unsafe.

#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace vexa {

// Wraps a span of bytes that it does not own, so the bytes have to outlive the view and whatever
// is cut from it. The nibble and big-endian readers go through operator[], which checks the bound,
// while From and First clamp their argument, so that cutting too far gives a shorter or an empty
// view.
class ByteView {
public:
    constexpr ByteView() = default;
    constexpr explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    constexpr size_t Size() const { return bytes_.size(); }
    constexpr bool Empty() const { return bytes_.empty(); }
    constexpr std::span<const uint8_t> Span() const { return bytes_; }

    constexpr uint8_t operator[](size_t at) const { return at < Size() ? bytes_[at] : 0; }
    constexpr int HighNibble(size_t at) const { return (*this)[at] >> 4; }
    constexpr int LowNibble(size_t at) const { return (*this)[at] & 0xF; }
    // A value cut off by the end keeps its high byte: if the last byte is 0x12, the result is
    // 0x1200.
    constexpr uint16_t BigEndian16(size_t at) const {
        return static_cast<uint16_t>((*this)[at] << 8 | (*this)[at + 1]);
    }
    constexpr uint32_t BigEndian32(size_t at) const { return uint32_t{BigEndian16(at)} << 16 | BigEndian16(at + 2); }

    constexpr ByteView From(size_t at) const { return ByteView(bytes_.subspan(std::min(at, Size()))); }
    constexpr ByteView First(size_t count) const { return ByteView(bytes_.first(std::min(count, Size()))); }

    constexpr bool StartsWith(std::string_view text) const {
        const auto same = [](char letter, uint8_t byte) { return static_cast<uint8_t>(letter) == byte; };
        // The size is compared first, because std::equal reads as many bytes as the text has.
        return Size() >= text.size() && std::equal(text.begin(), text.end(), bytes_.begin(), same);
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace vexa
