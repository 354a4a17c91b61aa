// Packs entropy-coded data straight into the output sink's chunk, with a zero behind every 0xFF (T.81 B.1.1.5).

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/encode/output_sink.h"
#include "codec/markers.h"
#include "codec/result.h"

namespace vexa {

inline constexpr int kAccumulatorBits = 32;

// The most bytes that one word of the accumulator takes: four times 0xFF, each with its zero.
inline constexpr size_t kMaxStuffedWordSize = 8;

// A Huffman code, or the extra bits that follow one.
struct CodeWord {
    uint32_t value;
    int bitCount;  // At most 16.
};

// Writes ahead of the sink's position, and tells the sink when it asks for room or finishes. A tight loop may work on a
// local copy and store that back.
struct BitWriter {
    OutputSink* sink = nullptr;
    uint8_t* next = nullptr;
    uint8_t* limit = nullptr;
    uint32_t accumulator = 0;  // Its low kAccumulatorBits - freeBits bits are pending; those above mean nothing.
    int freeBits = kAccumulatorBits;

    size_t Room() const { return static_cast<size_t>(limit - next); }
};

// The room that is enough for so many more bits, whatever the accumulator holds.
constexpr size_t RoomForBits(size_t bitCount) {
    return (bitCount + kAccumulatorBits - 1) / kAccumulatorBits * kMaxStuffedWordSize;
}

// Opens the writer at the sink's position. Nothing else may write to the sink until FinishBitWriter.
Result StartBitWriter(BitWriter& writer, OutputSink& sink);

// Result::BytesMissing if not even a fresh chunk has `size` bytes. The writer remains usable for smaller requests.
Result EnsureOutputSpace(BitWriter& writer, size_t size);

// The caller has made sure of kMaxStuffedWordSize bytes of room.
inline void PutStuffedWord(BitWriter& writer, uint32_t word) {
    uint8_t* next = writer.next;
    // Adding one carries into the top bit of a byte that is 0xFF; a false alarm only takes the slower way.
    const bool mayNeedStuffing = (word & 0x80808080U & ~(word + 0x01010101U)) != 0;
    if (mayNeedStuffing) [[unlikely]] {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto byte = static_cast<uint8_t>(word >> shift);
            *next++ = byte;
            if (byte == kMarkerPrefix) *next++ = 0;
        }
    } else {
        for (int shift = 24; shift >= 0; shift -= 8) *next++ = static_cast<uint8_t>(word >> shift);
    }
    writer.next = next;
}

// Appends the low `count` bits of `value`, at most 16. The caller has made sure of the room: see RoomForBits.
inline void PutBitsUnchecked(BitWriter& writer, uint32_t value, int count) {
    value &= (1U << count) - 1;
    if (count < writer.freeBits) {
        writer.accumulator = writer.accumulator << count | value;
        writer.freeBits -= count;
        return;
    }
    const int excess = count - writer.freeBits;
    PutStuffedWord(writer, writer.accumulator << writer.freeBits | value >> excess);
    writer.accumulator = value;
    writer.freeBits = kAccumulatorBits - excess;
}

inline Result PutBits(BitWriter& writer, uint32_t value, int count) {
    if (writer.Room() < kMaxStuffedWordSize) RETURN_IF_ERROR(EnsureOutputSpace(writer, kMaxStuffedWordSize));
    PutBitsUnchecked(writer, value, count);
    return Result::Ok;
}

Result PutCodeWords(BitWriter& writer, std::span<const CodeWord> words);

// Appends the first `count` bits of `bytes`, each byte's highest bit first.
Result PutBitString(BitWriter& writer, const uint8_t* bytes, int count);

// Pads to a byte boundary with one bits and empties the accumulator.
Result FlushBits(BitWriter& writer);

Result EmitMarker(BitWriter& writer, Marker marker);

// Flushes, and moves the sink's position behind the data.
Result FinishBitWriter(BitWriter& writer);

}  // namespace vexa
