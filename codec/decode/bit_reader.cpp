#include "codec/decode/bit_reader.h"

#include <algorithm>

#include "codec/result.h"

namespace vexa {
namespace {

// Small enough to stay in the first cache beside the Huffman tables.
constexpr int kCapacity = 4096;

// A window has counted up to one word more than it has given out, and loads another.
constexpr int kMargin = kMaxBlockBits / CHAR_BIT + 2 * sizeof(uint64_t) + kHorizonBehindData + 1;

// Decides what an FF was (T.81 B.1.1.2 and F.1.2.3). Before another FF it is taken for data, since some writers forget
// to stuff the last byte in front of a marker, and FF FF 00 is a single one.
Result TakePrefix(InputSource& input, BitReader& bits) {
    int byte = 0;
    RETURN_IF_ERROR(ReadByte(input, byte));
    if (byte == kEndOfInput) {
        bits.end = DataEnd::EndOfInput;
    } else if (byte == 0) {
        bits.buffer[bits.size++] = kMarkerPrefix;
    } else if (byte != kMarkerPrefix) {
        bits.end = DataEnd::Marker;
        bits.marker = static_cast<Marker>(byte);
    } else {
        RETURN_IF_ERROR(ReadByte(input, byte));
        // With no data in front of it, it can only be a fill byte.
        if (byte == 0 || bits.size > 0) bits.buffer[bits.size++] = kMarkerPrefix;
        if (byte != 0) return SkipInput(input, byte == kEndOfInput ? -1 : -2);
    }
    return Result::Ok;
}

Result Unstuff(InputSource& input, BitReader& bits) {
    while (bits.size < kCapacity && bits.end == DataEnd::BufferFull) {
        std::span<const uint8_t> bytes;
        RETURN_IF_ERROR(GetInputBytes(input, bytes));
        if (bytes.empty()) {
            bits.end = DataEnd::EndOfInput;
            break;
        }
        const size_t most = std::min<size_t>(bytes.size(), kCapacity - bits.size);
        const auto* prefix = static_cast<const uint8_t*>(std::memchr(bytes.data(), kMarkerPrefix, most));
        const size_t count = prefix ? static_cast<size_t>(prefix - bytes.data()) : most;
        std::memcpy(bits.buffer.Data() + bits.size, bytes.data(), count);
        bits.size += static_cast<int>(count);
        input.cursor += count;
        if (!prefix) continue;
        ++input.cursor;
        // Most often the code is at hand: stuffing, or the marker that ends a restart interval.
        if (const size_t next = count + 1; next < bytes.size() && bytes[next] != kMarkerPrefix) {
            ++input.cursor;
            if (bytes[next] == 0) {
                bits.buffer[bits.size++] = kMarkerPrefix;
            } else {
                bits.end = DataEnd::Marker;
                bits.marker = static_cast<Marker>(bytes[next]);
            }
            continue;
        }
        RETURN_IF_ERROR(TakePrefix(input, bits));
    }
    return Result::Ok;
}

// A restart interval may be a few dozen bytes, so only what earlier data left behind is cleared.
void SealData(BitReader& bits) {
    if (bits.dirtyEnd > bits.size) std::memset(bits.buffer.Data() + bits.size, 0, bits.dirtyEnd - bits.size);
    bits.dirtyEnd = bits.size;
    bits.refillAt = bits.end == DataEnd::BufferFull ? (bits.size - kMargin) * CHAR_BIT : bits.size * CHAR_BIT + 2;
}

}  // namespace

Result PrimeBitBuffer(InputSource& input, BitReader& bits) {
    if (bits.buffer.Empty()) {
        RETURN_IF_ERROR(bits.buffer.Allocate(kCapacity + kMargin));
        bits.dirtyEnd = kCapacity + kMargin;
    }
    bits.size = bits.position = 0;
    bits.end = DataEnd::BufferFull;
    return RefillBitBuffer(input, bits);
}

Result RefillBitBuffer(InputSource& input, BitReader& bits) {
    if (bits.end != DataEnd::BufferFull) {
        // Behind the data all is zeros, so one bit too far is as good as any number.
        bits.position = std::min(bits.position, bits.size * CHAR_BIT + 1);
        return Result::Ok;
    }
    const int taken = bits.position / CHAR_BIT;
    bits.size -= taken;
    bits.position %= CHAR_BIT;
    if (bits.size > 0) std::memmove(bits.buffer.Data(), bits.buffer.Data() + taken, bits.size);
    const Result result = Unstuff(input, bits);
    if (result != Result::Ok) bits.end = DataEnd::EndOfInput;
    SealData(bits);
    return result;
}

void HoldMarker(BitReader& bits, Marker marker) {
    bits.size = bits.position = 0;
    bits.end = DataEnd::Marker;
    bits.marker = marker;
    SealData(bits);
}

}  // namespace vexa
