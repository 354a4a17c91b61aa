/*
 * Checks a large buffer in both of its forms, as a heap block and as a mapping seen through a view
 * that moves. Injected faults refuse heap memory, which forces the second form without a need for
 * huge sizes. The last test takes the same path through a whole progressive decode.
 */
#include "codec/mapped_buffer.h"

#include "tests/codec/decode/decode_checks.h"
#include "tests/common/fault_injection.h"

namespace vexa::test {

TEST_CASE("A buffer keeps its bytes and its bounds, on the heap and behind a sliding view") {
    constexpr uint64_t kSize = 300'001;
    constexpr uint64_t kPiece = 70'001;  // More than a view of the preferred length, and aligned to nothing.
    for (const bool mapped : {false, true}) {
        CAPTURE(mapped);
        // Set up before the buffer, so that the refusal already applies when Create asks for
        // memory.
        const FaultInjection faults({.allocation = mapped ? 1 : 0});
        MappedBuffer buffer;
        std::span<uint8_t> bytes;
        CHECK(buffer.GetRange(0, 1, bytes) == Result::NoSegmentData);
        REQUIRE(buffer.Create(kSize) == Result::Ok);
        CHECK(faults.Use().liveBlocks == (mapped ? 0 : 1));

        const auto piece = [&](int index) {
            REQUIRE(buffer.GetRange(index * kPiece, kPiece, bytes) == Result::Ok);
            REQUIRE(bytes.size() >= kPiece);
            return bytes.first(kPiece);
        };
        for (const int index : {0, 1, 2, 3}) std::ranges::fill(piece(index), index + 1);
        // Going back and forth makes the view leave each piece and return to it, so the bytes must
        // survive while they are out of view. Each span is used before the next one is requested.
        for (const int index : {3, 0, 2, 1}) CHECK(std::ranges::count(piece(index), index + 1) == kPiece);
        REQUIRE(buffer.Zero() == Result::Ok);
        for (const int index : {0, 1, 2, 3}) CHECK(std::ranges::count(piece(index), 0) == kPiece);

        CHECK(buffer.GetRange(kSize - 1, 1, bytes) == Result::Ok);
        CHECK(buffer.GetRange(kSize - 1, 2, bytes) == Result::InvalidArgument);
        // Offset and length add up to 0 in 64 bits, so a check of the plain sum would let this
        // through.
        CHECK(buffer.GetRange(1, UINT64_MAX, bytes) == Result::InvalidArgument);
    }
}

TEST_CASE("A buffer that not even a mapping can hold is refused") {
    CHECK(MappedBuffer().Create(UINT64_MAX) == Result::NoMemory);
}

TEST_CASE("A progressive image decodes through mappings when the heap refuses its coefficients") {
    const DctImage image = Quantize(MakePicture(500, 400, 3), k444);
    const Picture expected = PlainPicture(image);
    const Bytes stream = WriteJpeg(image, {.scans = ProgressiveScript(3)});
    // Each component has 63 x 50 blocks, which is 403200 bytes at two bytes a coefficient and far
    // above this limit. The expected picture is made before the faults begin.
    const FaultInjection faults({.allocationsAbove = 1 << 16});
    CHECK(DecodePicture(stream, FrameFor(image)) == expected);
    CHECK(faults.Use().refusals > 0);
}

}  // namespace vexa::test
