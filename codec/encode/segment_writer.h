// Puts markers and marker segments into the output (T.81 B.1.1.4).

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codec/encode/output_sink.h"
#include "codec/markers.h"
#include "codec/tables.h"

namespace vexa {

inline constexpr size_t kMaxSegmentPayload = UINT16_MAX - kSegmentLengthSize;

inline std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Collects the fields of a segment. It is large enough for the longest that has fields, a DHT with every table.
class SegmentBody {
public:
    SegmentBody& Byte(int value) {
        bytes_[size_++] = static_cast<uint8_t>(value);
        return *this;
    }
    SegmentBody& Nibbles(int high, int low) { return Byte(high << 4 | low); }
    SegmentBody& Word(int value) { return Byte(value >> 8).Byte(value); }
    SegmentBody& Bytes(std::span<const uint8_t> bytes) {
        for (const uint8_t byte : bytes) Byte(byte);
        return *this;
    }
    SegmentBody& Text(std::string_view text) { return Bytes(BytesOf(text)); }

    std::span<const uint8_t> View() const { return {bytes_.data(), size_}; }

private:
    static constexpr size_t kHuffTableSize = 1 + kMaxCodeLength + kMaxHuffSymbols;

    std::array<uint8_t, kHuffTableSize * 2 * kMaxComponents> bytes_{};
    size_t size_ = 0;
};

Result WriteMarker(OutputSink& sink, Marker marker);

// The payload is the body and then `data`. One that the length field cannot express gives Result::UnsupportedStream.
Result WriteSegment(OutputSink& sink, Marker marker, const SegmentBody& body, std::span<const uint8_t> data = {});

}  // namespace vexa
