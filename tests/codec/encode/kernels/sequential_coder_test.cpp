/*
 * Encodes hand-made blocks and flat rows into memory and compares the bytes with bit strings
 * worked out on paper. Coder holds the whole output path, from code tables to buffer, sink and bit
 * writer, so a test that makes a new one starts with an empty stream. FromBits brings the expected
 * bits into the same byte form. Finish has to come before the comparison, because it flushes the
 * last bits.
 */
#include "codec/encode/sequential_coder.h"

#include <doctest/doctest.h>

#include <map>
#include <string>

#include "tests/codec/encode/kernels/fixtures.h"

namespace vexa::test {
namespace {

// Codes with the luminance tables of T.81 Annex K into memory.
struct Coder {
    HuffCodeTable dc;
    HuffCodeTable ac;
    Bytes bytes = Bytes(1000);
    MemorySink memory{bytes};
    OutputSink sink;
    BitWriter writer;

    Coder() {
        MakeHuffCodeTable(*GetStandardTables().dc[0], dc);
        MakeHuffCodeTable(*GetStandardTables().ac[0], ac);
        AttachMemorySink(sink, memory);
        REQUIRE(StartBitWriter(writer, sink) == Result::Ok);
    }

    Bytes Finish() {
        REQUIRE(FinishBitWriter(writer) == Result::Ok);
        return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(GetOutputPosition(sink))};
    }
};

// Pads with ones and stuffs.
Bytes FromBits(std::string bits) {
    std::erase(bits, ' ');
    Bytes bytes;
    for (size_t first = 0; first < bits.size(); first += 8) {
        // Seven ones are enough, since the last byte holds at least one real bit: 1010 becomes
        // 10101111.
        bytes.push_back(static_cast<uint8_t>(std::stoi((bits + "1111111").substr(first, 8), nullptr, 2)));
        if (bytes.back() == 0xFF) bytes.push_back(0);
    }
    return bytes;
}

Block BlockWith(const std::map<int, int16_t>& coefficients) {
    Block block{};
    for (const auto& [index, value] : coefficients) block[index] = value;
    return block;
}

TEST_CASE("Blocks get the codes of T.81 Tables K.3 and K.5") {
    // The predictor carries over, so the third block codes 0 - (-1) = 1 as 010 1. Index 21 follows
    // twenty zeros, sent as a run of sixteen, 11111111001, and a run of four. The last block fills
    // index 63 and therefore has no closing 1010.
    const std::pair<Block, const char*> blocks[] = {
        {BlockWith({}), "00 1010"},
        {BlockWith({{0, -1}}), "010 0 1010"},
        {BlockWith({{1, 1023}, {2, -1023}}), "010 1 1111111110000011 1111111111 1111111110000011 0000000000 1010"},
        {BlockWith({{21, -3}}), "00 11111111001 1111111000 00 1010"},
        {BlockWith({{16, 1}, {33, 1}}), "00 1111111111110101 1 11111111001 00 1 1010"},
        {BlockWith({{0, 2047}, {63, 1}}),
         "111111110 11111111111 11111111001 11111111001 11111111001 1111111111101011 1"},
    };
    Coder coder;
    int predictor = 0;
    std::string expected;
    for (const auto& [block, bits] : blocks) {
        CHECK(EncodeHuffBlock(block, predictor, coder.dc, coder.ac, coder.writer) == Result::Ok);
        expected += bits;
    }
    CHECK(coder.Finish() == FromBits(expected));
}

TEST_CASE("A DC difference of category 16 has no extra bits") {
    Coder coder;
    // Table K.3 ends at category 11, so the test adds a code of three bits. The difference is
    // -32767 - 1 = -32768.
    coder.dc[16] = {3, 0b101};
    int predictor = 1;
    CHECK(EncodeHuffBlock(BlockWith({{0, -32767}}), predictor, coder.dc, coder.ac, coder.writer) == Result::Ok);
    CHECK(coder.Finish() == FromBits("101 1010"));
}

TEST_CASE("A value that its table has no code for is an error") {
    // 2048 needs category 12 and -1024 category 11, one more than the DC and the AC table offer.
    for (const Block& block : {BlockWith({{0, 2048}}), BlockWith({{5, -1024}})}) {
        Coder coder;
        int predictor = 0;
        CHECK(EncodeHuffBlock(block, predictor, coder.dc, coder.ac, coder.writer) == Result::InvalidCode);
    }
}

TEST_CASE("Restart markers follow every interval, across bands, and clear the predictors") {
    constexpr int kMcusPerBand = 75;
    const EncoderQuantTable quant = UniformQuantTable(8);
    const BlockSource source = PlanSource({ColorType::Gray, ColorMode::Gray8}, &quant);
    // Samples lie 1 above the middle of 128, which makes the DC term 8, and the step of 8
    // quantizes it to 1.
    const InputRows pixels{std::vector<Bytes>(8, Bytes(size_t{8} * kMcusPerBand, 129))};
    const std::vector<const uint8_t*> rows = pixels.Addresses();
    for (const int interval : {0, 1, 2, 70}) {
        Coder coder;
        // The schedule and the predictors outlive a band: an interval of 70 ends at MCU 70 in the
        // first band of 75 and at MCU 140 in the second.
        RestartSchedule restart{interval, interval, 0};
        DCPredictors predictors{};
        for (int band = 0; band < 2; ++band) {
            CHECK(CompressRowsSequential(source, {{&coder.dc}, {&coder.ac}}, {8 * kMcusPerBand, rows}, restart,
                                         predictors, coder.writer) == Result::Ok);
        }
        Bytes expected;
        std::string bits;
        for (int mcu = 1; mcu <= 2 * kMcusPerBand; ++mcu) {
            // An empty string marks the start of an interval, where the cleared predictor makes
            // the difference 1 again.
            bits += bits.empty() ? "010 1 1010" : "00 1010";
            const bool restarts = interval != 0 && mcu % interval == 0;
            if (!restarts && mcu < 2 * kMcusPerBand) continue;
            for (const uint8_t byte : FromBits(std::exchange(bits, ""))) expected.push_back(byte);
            if (restarts) {
                // The numbers wrap after eight, so with an interval of 1 the ninth MCU gets 0xD0
                // again. An interval that ends with the last MCU has its marker too.
                expected.insert(expected.end(), {0xFF, static_cast<uint8_t>(0xD0 + (mcu / interval - 1) % 8)});
            }
        }
        CHECK_MESSAGE(coder.Finish() == expected, "interval ", interval);
    }
}

}  // namespace
}  // namespace vexa::test
