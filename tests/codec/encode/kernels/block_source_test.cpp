/*
 * Follows pixels from an input band to quantised coefficients and looks at the places where the
 * input runs out or the numbers get extreme. Coefficients wraps ComputeCoefficients, and the tests
 * compare its blocks with those of a hand-padded picture or with a DC value worked out from a flat
 * colour. The padding rows are also checked byte by byte, without a transform. A separate test
 * covers the MMX memory copy.
 */
#include <doctest/doctest.h>

#include <numeric>

#include "codec/encode/edge_padding.h"
#include "tests/codec/encode/kernels/fixtures.h"

namespace vexa::test {
namespace {

using enum ColorType;
using Mode = ColorMode;

// The result starts at `firstMcu`, so it has room for only the MCUs from there to the end of the
// band; `firstMcu` must not exceed their count.
std::vector<Block> Coefficients(const BlockSource& source, const InputRows& pixels, int columns, int firstMcu = 0) {
    const std::vector<const uint8_t*> rows = pixels.Addresses();
    const InputBand band{columns, rows};
    std::vector<Block> blocks(static_cast<size_t>(CountMcus(source, band) - firstMcu) * source.geometry.blocksPerMcu);
    ComputeCoefficients(source, band, firstMcu, blocks);
    return blocks;
}

TEST_CASE("A partial MCU is coded like a whole one whose last column and row repeat") {
    const EncoderQuantTable quant = UniformQuantTable(2);
    std::mt19937 random(3);
    const InputSetup setups[] = {{Gray, Mode::Gray8},
                                 {YCC420, Mode::BGR24, SimdLevel::Sse},
                                 {YCC422, Mode::RGB555},
                                 {FourComponents420, Mode::FourChannels}};
    for (const InputSetup& setup : setups) {
        const BlockSource source = PlanSource(setup, &quant);
        const SamplingLayout& layout = source.geometry.layout;
        for (const int height : {5, layout.mcuHeight}) {
            // Two whole MCUs and three columns of a third, which leaves the rest of the third to
            // padding.
            const int width = 2 * layout.mcuWidth + 3;
            const InputRows pixels = RandomRows(RowSize(source.geometry, width), height, random);
            InputRows whole = pixels;
            for (Bytes& row : whole.rows) {
                while (row.size() < RowSize(source.geometry, 3 * layout.mcuWidth)) {
                    // Copying the byte one pixel back repeats the last pixel channel by channel:
                    // after B, G, R come B, G, R again. This needs pixels of whole bytes, as all
                    // four setups have.
                    row.push_back(row[row.size() - RowSize(source.geometry, 1)]);
                }
            }
            // The rows must be widened first, so that the copies of the last one have their full
            // width too.
            whole.rows.resize(layout.mcuHeight, whole.rows.back());
            std::vector<Block> expected = Coefficients(source, whole, 3 * layout.mcuWidth);
            CHECK(Coefficients(source, pixels, width) == expected);
            // Starting at MCU 1 must give the same blocks as before, less those of MCU 0.
            expected.erase(expected.begin(), expected.begin() + source.geometry.blocksPerMcu);
            CHECK(Coefficients(source, pixels, width, 1) == expected);
        }
    }
}

TEST_CASE("Packed pixels are padded in whole pairs, and an MCU without pixels with mid grey") {
    // A pair cut in half gets the first pixel's luma for its second: with a width of 1, the 99 in
    // 1, 2, 99, 4 becomes 1. In packed 12-bit grey the last pixel 0x654 is repeated as 0x54, 0x46,
    // 0x65, and mid grey 0x800 is 0x00, 0x08, 0x80.
    const struct {
        InputSetup setup;
        int width;
        Bytes row;
        Bytes expected;
    } cases[] = {
        {{YCC444, Mode::YUY2}, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8}},
        {{YCC444, Mode::YUY2}, 1, {1, 2, 99, 4}, {1, 2, 1, 4, 1, 2, 1, 4, 1, 2, 1, 4, 1, 2, 1, 4}},
        {{YCC444, Mode::UYVY}, 3, {1, 2, 3, 4, 5, 6, 7, 99}, {1, 2, 3, 4, 5, 6, 7, 6, 5, 6, 7, 6, 5, 6, 7, 6}},
        {{Gray12, Mode::Gray12}, 2, {0x21, 0x43, 0x65}, {0x21, 0x43, 0x65, 0x54, 0x46, 0x65, 0x54, 0x46, 0x65}},
        {{Gray12, Mode::Gray12}, 1, {0x21, 0xF3}, {0x21, 0x13, 0x32, 0x21, 0x13, 0x32}},
        {{Gray12, Mode::Gray12}, 0, {}, {0x00, 0x08, 0x80, 0x00, 0x08, 0x80}},
        {{YCC444, Mode::BGR24}, 0, {}, Bytes(24, 0x80)},
    };
    for (const auto& edge : cases) {
        CAPTURE(&edge - cases);
        const uint8_t* row = edge.row.data();
        PaddingRows padded{};
        PadInputRows(PlanSource(edge.setup).geometry, {&row, 1}, edge.width, padded);
        // Only one row goes in, so row 7 is a repeated one. The comparison ends with the expected
        // bytes and ignores what follows them.
        CHECK(std::equal(edge.expected.begin(), edge.expected.end(), padded[7].begin()));
    }
}

TEST_CASE("Saturated colours of the alternative transform do not overflow a 16-bit DCT") {
    const EncoderQuantTable quant = UniformQuantTable(2);
    Bytes red(24);
    // Every third byte is the red of a BGR pixel.
    for (size_t x = 0; x < 8; ++x) red[3 * x + 2] = 255;
    for (const SimdLevel level : {SimdLevel::Plain, SimdLevel::Mmx, SimdLevel::Sse}) {
        const BlockSource source = PlanSource({YCC444, Mode::BGR24, level, {StreamFlag::AltTransform}}, &quant);
        // Block 2 is the third component, whose samples are 16384, or 128 levels above the middle.
        // A flat block has a DC of 8 times its level, so 128 * 8 / 2 = 512 remains after the
        // quantiser.
        CHECK(Coefficients(source, {std::vector<Bytes>(8, red)}, 8)[2] == Block{{128 * 8 / 2}});
    }
}

TEST_CASE("12-bit grey keeps its small coefficients at every SimdLevel") {
    const EncoderQuantTable quant = UniformQuantTable(16);
    // Each three bytes hold 0x804 twice, four steps above the middle of 2048. The DC is 4 * 8 / 16
    // = 2, which would vanish if the samples were first cut to 8 bits.
    const Bytes justAboveMid{0x04, 0x48, 0x80, 0x04, 0x48, 0x80, 0x04, 0x48, 0x80, 0x04, 0x48, 0x80};
    for (const SimdLevel level : {SimdLevel::Plain, SimdLevel::Mmx, SimdLevel::Sse}) {
        const BlockSource source = PlanSource({Gray12, Mode::Gray12, level}, &quant);
        CHECK(Coefficients(source, {std::vector<Bytes>(8, justAboveMid)}, 8)[0] == Block{{4 * 8 / 16}});
    }
}

TEST_CASE("CopyMemoryMMX copies exactly its bytes at any alignment") {
    Bytes source(100);
    // The values 1 to 100 contain no zero, so a byte that was not copied differs from the zeroed
    // target.
    std::iota(source.begin(), source.end(), 1);
    for (const size_t offset : {0, 5}) {
        for (const size_t count : {0, 20, 64, 100}) {
            // The alignment makes offset 0 aligned and offset 5 not. At most 5 + 100 of the 128
            // bytes are written, and the zeros around them reveal a stray write.
            alignas(32) std::array<uint8_t, 128> copy{};
            std::array<uint8_t, 128> expected{};
            std::copy_n(source.begin(), count, expected.begin() + offset);
            CopyMemoryMMX(copy.data() + offset, source.data(), count);
            CHECK(copy == expected);
        }
    }
}

}  // namespace
}  // namespace vexa::test
