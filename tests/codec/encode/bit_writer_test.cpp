/*
 * Drives the bit writer and the memory sink beneath it directly, without an encoder. A writer
 * fills a sink, the sink hands out a buffer of fixed size, and the expected bytes and error codes
 * are worked out by hand.
 */
#include "codec/encode/bit_writer.h"

#include <array>

#include "tests/codec/encode/encoding.h"

namespace vexa::test {
namespace {

struct Output {
    explicit Output(size_t capacity) : buffer(capacity) {
        AttachMemorySink(sink, memory);
        REQUIRE(StartBitWriter(writer, sink) == Result::Ok);
    }

    Bytes buffer;
    MemorySink memory{buffer};
    OutputSink sink;
    BitWriter writer;
};

TEST_CASE("Data bytes of 0xFF are stuffed, padding included, and markers are not") {
    Output output(32);
    // The second word counts for its low 8 bits alone, 0x34. The bits 1111, 11110101 and 0001111
    // then give 0xFF, 0x51 and a rest of 111, which the marker pads with ones to 0xFF, hence
    // another stuffed zero.
    const std::array<CodeWord, 5> words{{{0xFF12, 16}, {0xFFFFFF34, 8}, {0xF, 4}, {0xF5, 8}, {0xF, 7}}};
    REQUIRE(PutCodeWords(output.writer, words) == Result::Ok);
    REQUIRE(EmitMarker(output.writer, Marker::RST0) == Result::Ok);
    REQUIRE(PutBits(output.writer, 0b010, 3) == Result::Ok);
    REQUIRE(FinishBitWriter(output.writer) == Result::Ok);
    CHECK(Slice(output.buffer, 0, GetOutputPosition(output.sink)) ==
          Bytes{0xFF, 0, 0x12, 0x34, 0xFF, 0, 0x51, 0xFF, 0, 0xFF, 0xD0, 0x5F});
}

TEST_CASE("A run of code words is split until it fits, and fails when not even one does") {
    // These make 12 bytes and 4 bits, so the writer wants room beyond its data: 20 bytes do, 19 do
    // not.
    const std::vector<CodeWord> words(100, {0, 1});
    Output enough(20);
    CHECK(PutCodeWords(enough.writer, words) == Result::Ok);
    Output tooSmall(19);
    CHECK(PutCodeWords(tooSmall.writer, words) == Result::BytesMissing);
}

TEST_CASE("The sink refuses to account for bytes that lie outside its buffer") {
    Output output(16);
    CHECK(AdvanceOutput(output.sink, 17) == Result::InvalidOperation);
    CHECK(SkipOutput(output.sink, 15) == Result::Ok);
    CHECK(CloseOutput(output.sink) == Result::Ok);
    std::span<uint8_t> chunk;
    CHECK(MemorySinkWrite(output.memory, {WriteOperation::NextChunk, kCurrentPosition, 2, {}}, chunk) ==
          Result::OutputOverflow);
    CHECK(SeekOutput(output.sink, 17) == Result::OutputOverflow);
}

}  // namespace
}  // namespace vexa::test
