/*
 * Moves bits through a 32-bit accumulator into the chunk that the sink offers. The writer's
 * pointers lead straight into that chunk, so its bytes run ahead of the sink's position until
 * EnsureOutputSpace or FinishBitWriter reports them. The Put functions reserve room for the worst
 * case of stuffing and then write without further checks. StartBitWriter comes first, and
 * FinishBitWriter has to come last or the tail is lost.
 */
#include "codec/encode/bit_writer.h"

#include <algorithm>

namespace vexa {
namespace {

constexpr size_t kMaxCodeWordBits = 16;

void TakeSinkRoom(BitWriter& writer) {
    const std::span<uint8_t> room = writer.sink->Room();
    writer.next = room.data();
    writer.limit = room.data() + room.size();
}

// Leaves the sink with room for `size` bytes behind the writer's, if the callback has so many.
Result AdvanceSink(const BitWriter& writer, size_t size) {
    OutputSink& sink = *writer.sink;
    // The sink's room still starts where it was last told, so the difference is what the writer
    // has added since then.
    RETURN_IF_ERROR(AdvanceOutput(sink, static_cast<size_t>(writer.next - sink.Room().data())));
    if (sink.Room().size() < size) RETURN_IF_ERROR(CommitOutputChunk(sink));
    return sink.Room().size() < size ? Result::BytesMissing : Result::Ok;
}

Result Reserve(BitWriter& writer, size_t size) {
    return writer.Room() >= size ? Result::Ok : EnsureOutputSpace(writer, size);
}

// Appends whole words, which leaves the number of pending bits as it is. The caller has made sure of the room.
void PutWordsUnchecked(BitWriter& writer, const uint8_t* bytes, size_t count) {
    BitWriter local = writer;
    for (; count > 0; --count, bytes += sizeof(uint32_t)) {
        const uint32_t word = uint32_t{bytes[0]} << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
        const uint64_t both = uint64_t{local.accumulator} << kAccumulatorBits | word;
        // With 20 free bits, 12 are pending: the shift by 12 yields those 12 and then the top 20
        // bits of `word`. The low 12 bits of `word` become the pending ones, and the stale bits
        // above them are ignored.
        PutStuffedWord(local, static_cast<uint32_t>(both >> (kAccumulatorBits - local.freeBits)));
        local.accumulator = word;
    }
    writer = local;
}

}  // namespace

Result StartBitWriter(BitWriter& writer, OutputSink& sink) {
    RETURN_IF_ERROR(SeekOutput(sink, kCurrentPosition));
    writer = {.sink = &sink};
    TakeSinkRoom(writer);
    return Result::Ok;
}

Result EnsureOutputSpace(BitWriter& writer, size_t size) {
    const Result result = AdvanceSink(writer, size);
    // Done even after a failure, because the sink has moved on and the old pointers no longer
    // match it.
    TakeSinkRoom(writer);
    return result;
}

Result PutCodeWords(BitWriter& writer, std::span<const CodeWord> words) {
    // Four words count as 64 bits and so reserve 16 bytes. Halving ends at a single word, whose
    // failure is final; the words before it may have been written by then.
    const Result room = Reserve(writer, RoomForBits(words.size() * kMaxCodeWordBits));
    if (room == Result::BytesMissing && words.size() > 1) {
        // The reserve is for the worst case, so the words may yet fit in smaller runs.
        RETURN_IF_ERROR(PutCodeWords(writer, words.first(words.size() / 2)));
        return PutCodeWords(writer, words.subspan(words.size() / 2));
    }
    RETURN_IF_ERROR(room);
    BitWriter local = writer;
    for (const CodeWord& word : words) PutBitsUnchecked(local, word.value, word.bitCount);
    writer = local;
    return Result::Ok;
}

Result PutBitString(BitWriter& writer, const uint8_t* bytes, int count) {
    for (size_t wordsLeft = count / kAccumulatorBits; wordsLeft > 0;) {
        RETURN_IF_ERROR(Reserve(writer, kMaxStuffedWordSize));
        const size_t words = std::min(wordsLeft, writer.Room() / kMaxStuffedWordSize);
        PutWordsUnchecked(writer, bytes, words);
        bytes += words * sizeof(uint32_t);
        wordsLeft -= words;
    }
    // For 77 bits, two whole words leave 13: one full byte, and then the top five bits of the
    // next, shifted down by three.
    for (int bitsLeft = count % kAccumulatorBits; bitsLeft > 0; bitsLeft -= 8) {
        const int bits = std::min(bitsLeft, 8);
        RETURN_IF_ERROR(PutBits(writer, *bytes++ >> (8 - bits), bits));
    }
    return Result::Ok;
}

Result FlushBits(BitWriter& writer) {
    // With 13 bits pending, 19 are free and 19 % 8 = 3 one bits fill the second byte. The loop
    // then takes the two bytes from the highest down. With nothing pending no byte is written, so
    // a second flush does no harm.
    RETURN_IF_ERROR(PutBits(writer, 0xFF, writer.freeBits % 8));
    RETURN_IF_ERROR(Reserve(writer, kMaxStuffedWordSize));
    for (; writer.freeBits < kAccumulatorBits; writer.freeBits += 8) {
        const auto byte = static_cast<uint8_t>(writer.accumulator >> (kAccumulatorBits - 8 - writer.freeBits));
        *writer.next++ = byte;
        if (byte == kMarkerPrefix) *writer.next++ = 0;
    }
    return Result::Ok;
}

Result EmitMarker(BitWriter& writer, Marker marker) {
    // Pending bits must go out first, and the marker's own 0xFF is stored directly because it must
    // not get a zero behind it.
    RETURN_IF_ERROR(FlushBits(writer));
    RETURN_IF_ERROR(Reserve(writer, kMaxStuffedWordSize));
    *writer.next++ = kMarkerPrefix;
    *writer.next++ = static_cast<uint8_t>(marker);
    return Result::Ok;
}

Result FinishBitWriter(BitWriter& writer) {
    RETURN_IF_ERROR(FlushBits(writer));
    // A size of 0 asks for no room, so this only reports the bytes to the sink.
    return EnsureOutputSpace(writer, 0);
}

}  // namespace vexa
