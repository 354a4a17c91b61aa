// Reads entropy-coded data. Byte stuffing is removed ahead, a buffer at a time and up to the next marker, so that the
// loops that decode symbols look neither for FF nor for the end of the input.

#pragma once

#include <climits>
#include <cstdint>
#include <cstring>

#include "codec/block.h"
#include "codec/decode/input_source.h"
#include "codec/markers.h"
#include "codec/tables.h"

namespace vexa {

inline constexpr int kMaxValueBits = 15;

// The most that can be taken between two calls of ReserveBits: a block in which every coefficient has the longest code
// and the longest value.
inline constexpr int kMaxBlockBits = kBlockSize * (kMaxCodeLength + kMaxValueBits);

// Behind the end of the data, a block may begin in a window whose horizon has passed it by so many bytes: the zeros
// that follow reach as far as the block can read.
inline constexpr int kHorizonBehindData = sizeof(uint64_t);

// A marker counts as met within so many bytes, where a 32-bit shift register could not be filled without it.
inline constexpr int kMarkerReach = 3;

// What ended the data in the buffer.
enum class DataEnd { BufferFull, Marker, EndOfInput };

// Whenever position < refillAt, the buffer holds at least kMaxBlockBits and a window's look-ahead from there on: data,
// or the zeros that follow their end. That is the bound of every loop that works through a BitWindow.
struct BitReader {
    HeapArray<uint8_t> buffer;
    int size = 0;      // Bytes of data.
    int position = 0;  // In bits, like refillAt.
    int refillAt = 0;
    DataEnd end = DataEnd::BufferFull;
    Marker marker = Marker::Stuffing;  // The input stands behind its code.
    int dirtyEnd = 0;                  // Every byte from here on is zero.

    // Negative once zeros from behind the data have been taken.
    int ValidBits() const { return size * CHAR_BIT - position; }

    bool AtMarker() const { return end == DataEnd::Marker && ValidBits() <= kMarkerReach * CHAR_BIT; }
    bool HasOverrunInput() const { return end == DataEnd::EndOfInput && ValidBits() < 0; }
};

// Drops whatever is left and starts on the data at the input's position.
Result PrimeBitBuffer(InputSource& input, BitReader& bits);
Result RefillBitBuffer(InputSource& input, BitReader& bits);

// Drops whatever is left, and stands at the marker as if the data had led there.
void HoldMarker(BitReader& bits, Marker marker);

inline Result ReserveBits(InputSource& input, BitReader& bits) {
    return bits.position < bits.refillAt ? Result::Ok : RefillBitBuffer(input, bits);
}

// The reader's next bits in a register, for the length of a loop.
class BitWindow {
public:
    using Word = uintptr_t;
    static constexpr int kWordBits = sizeof(Word) * CHAR_BIT;

    // Held after every Fill: 56 bits, or 24 in a 32-bit build.
    static constexpr int kFilledBits = kWordBits - CHAR_BIT;

    explicit BitWindow(const BitReader& reader) : next_(reader.buffer.Data() + reader.position / CHAR_BIT) {
        Fill();
        Skip(reader.position % CHAR_BIT);
    }

    void StoreTo(BitReader& reader) const {
        reader.position = static_cast<int>(next_ - reader.buffer.Data()) * CHAR_BIT - static_cast<int>(count_);
    }

    // Takes no branch: bits that the window holds already are merely or-ed in again.
    void Fill() {
        bits_ |= LoadBigEndian(next_) >> count_;
        next_ += (kWordBits - 1 - count_) / CHAR_BIT;
        count_ |= kFilledBits;
    }

    // From 1 to 16 bits.
    unsigned Peek(unsigned count) const { return static_cast<unsigned>(bits_ >> (kWordBits - count)); }

    void Skip(unsigned count) {
        bits_ <<= count;
        count_ -= count;
    }

    // From 0 to 16 bits.
    unsigned Take(unsigned count) {
        const auto value = static_cast<unsigned>(bits_ >> 1 >> (kWordBits - 1 - count));
        Skip(count);
        return value;
    }

    // No bit at or behind this byte has been taken.
    const uint8_t* Horizon() const { return next_; }

private:
    static Word LoadBigEndian(const uint8_t* bytes) {
        Word word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return static_cast<Word>(sizeof word == 8 ? __builtin_bswap64(word)
                                                  : __builtin_bswap32(static_cast<uint32_t>(word)));
    }

    const uint8_t* next_;
    Word bits_ = 0;
    unsigned count_ = 0;
};

}  // namespace vexa
