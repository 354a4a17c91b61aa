/*
 * Checks how rows of pixels become centred samples. One test feeds flat colours and compares the
 * first sample of each component with fixed numbers; another feeds random rows and compares each
 * sample with the mean that a floating-point formula gives for its pixels. Both get their routine
 * from PlanSource and run it through Fetch, so they need a setup that planning accepts. The last
 * test covers the setups that planning must turn down.
 */
#include <doctest/doctest.h>

#include <cmath>

#include "tests/codec/encode/kernels/fixtures.h"

namespace vexa::test {
namespace {

using enum ColorType;
using Mode = ColorMode;
using Samples = std::vector<int>;

constexpr SimdLevel kPlain = SimdLevel::Plain;
constexpr SimdLevel kMmx = SimdLevel::Mmx;
constexpr StreamFlags kAlt{StreamFlag::AltTransform};
constexpr StreamFlags kGeneric{StreamFlag::GenericColorPath};

std::vector<Block> Fetch(const BlockSource& source, const InputRows& pixels, int mcuCount) {
    std::vector<Block> blocks(static_cast<size_t>(mcuCount) * source.geometry.blocksPerMcu);
    // The address vector is a temporary that lives only until this call returns, so a routine may
    // not keep the pointers.
    source.fetch(pixels.Addresses().data(), mcuCount, blocks.data());
    return blocks;
}

// The first sample of each component, for an MCU whose rows repeat `pattern`.
Samples FetchFlat(const InputSetup& setup, const Bytes& pattern) {
    const BlockSource source = PlanSource(setup);
    const ColorGeometry& geometry = source.geometry;
    Bytes row(RowSize(geometry, geometry.layout.mcuWidth));
    for (size_t i = 0; i < row.size(); ++i) row[i] = pattern[i % pattern.size()];
    const std::vector<Block> blocks = Fetch(source, {std::vector<Bytes>(geometry.layout.mcuHeight, row)}, 1);
    Samples samples;
    // The step is the block count of the component just recorded, so the loop lands on the first
    // block of each: 0, 4 and 5 for YCC420 with its 4 + 1 + 1 blocks.
    for (size_t block = 0; block < blocks.size(); block += geometry.componentBlocks[samples.size() - 1]) {
        samples.push_back(blocks[block][0]);
    }
    return samples;
}

TEST_CASE("Flat colours give the samples that were worked out by hand") {
    // Without kAlt, an 8-bit level becomes (level - 128) * 128, so 255 is ideally 16256 and 0 is
    // -16384. Converted colours may miss that by a few units, and the table pins the exact result
    // of each path. Pure blue, for example, has a luma of 0.114 * 255 = 29.07, which is about
    // -12663 against the -12664 listed.
    const struct {
        InputSetup setup;
        // In memory order, repeated along the row. The bytes 0x34, 0x12, 0xAB start with the
        // packed 12-bit pixel 0x234 = 564, whereas the 16-bit word 0x1234 drops its low four bits
        // and gives 0x123.
        Bytes pattern;
        Samples expected;
    } cases[] = {
        {{YCC444, Mode::BGR24}, {128}, {0, 0, 0}},
        {{YCC444, Mode::BGR24}, {0}, {-16382, -1, -1}},
        {{YCC444, Mode::BGR24}, {255}, {16255, 1, 1}},
        {{YCC444, Mode::Gray8}, {255}, {16255, 1, 1}},
        {{YCC444, Mode::RGB555}, {0xFF, 0x7F}, {15359, 1, 1}},
        {{YCC444, Mode::BGR32, kMmx, kGeneric}, {255}, {16255, 1, 1}},
        {{YCC444, Mode::BGR24, kMmx}, {0}, {-16384, 0, 0}},
        {{YCC444, Mode::BGR32, kMmx}, {255, 255, 255, 7}, {16253, 0, 2}},
        {{YCC422, Mode::BGR24, kMmx}, {255, 0, 0}, {-12664, 16320, -2654}},
        {{YCC420, Mode::BGR24, kMmx}, {255, 0, 0}, {-12664, 16320, -2656}},
        {{Gray, Mode::Gray8}, {0}, {-16384}},
        {{Gray, Mode::Gray8, kMmx}, {255}, {16256}},
        {{Gray, Mode::BGR24, kMmx}, {255}, {16255}},
        {{Gray12, Mode::Gray12}, {0x34, 0x12, 0xAB}, {(564 - 2048) * 8}},
        {{Gray12, Mode::Gray16}, {0x34, 0x12}, {(0x123 - 2048) * 8}},
        {{Gray12, Mode::BGR24}, {10, 20, 30}, {(21 - 128) * 128}},
        {{ThreeComponents, Mode::BGR24}, {10, 20, 30}, {-98 * 128, -108 * 128, -118 * 128}},
        {{YCC444, Mode::BGR24, kPlain, kAlt}, {128}, {63, 63, 63}},
        {{YCC420, Mode::BGR24, kPlain, kAlt}, {0}, {-16321, 63, 63}},
        {{YCC422, Mode::BGR32, kPlain, kAlt}, {255}, {16256, 63, 63}},
        {{YCC422, Mode::BGR24, kPlain, kAlt}, {0, 0, 255}, {-351, -9212, 16384}},
        {{YCC420, Mode::BGR24, kPlain, kAlt}, {255, 255, 0}, {350, 9339, -16384}},
        {{YCC444, Mode::BGR24, kPlain, kAlt}, {250, 0, 108}, {-8557, 16447, 8802}},
    };
    for (const auto& flat : cases) {
        // The loop variable has to stay a reference: its distance from the start of the array is
        // the index of the case.
        CAPTURE(&flat - cases);
        CHECK(FetchFlat(flat.setup, flat.pattern) == flat.expected);
    }
}

// The levels of a pixel's components, from 0 to 255.
using Levels = std::array<double, kMaxComponents>;
using Formula = Levels (*)(const Bytes& row, size_t x);

// The divisors are 2 * (1 - 0.114) and 2 * (1 - 0.299), which bring both differences into a range
// of 255 around 128. The fourth level passes through unchanged.
Levels Jfif(double blue, double green, double red, double fourth) {
    const double y = 0.299 * red + 0.587 * green + 0.114 * blue;
    return {y, 128 + (blue - y) / 1.772, 128 + (red - y) / 1.402, fourth};
}

// With a step of 3 the fourth argument falls on the red byte again, which keeps the read inside
// the row; the three-component types never look at that level.
template <size_t step>
Levels FromBgr(const Bytes& row, size_t x) {
    return Jfif(row[step * x], row[step * x + 1], row[step * x + 2], row[step * x + step - 1]);
}

Levels FromRgb555(const Bytes& row, size_t x) {
    // The word is little-endian with blue in its low five bits. Multiplying by 8 leaves the low
    // three bits zero, so full intensity is 31 * 8 = 248 and not 255.
    const int word = row[2 * x] + 256 * row[2 * x + 1];
    return Jfif(word % 32 * 8, (word >> 5) % 32 * 8, (word >> 10) % 32 * 8, 0);
}

// Two pixels share four bytes, and the parameters are the offsets of the first luma and of the two
// chroma bytes. In YUY2 (0, 1, 3), pixel 3 has its luma at byte 6 and its chroma at bytes 5 and 7.
template <size_t y0, size_t u, size_t v>
Levels FromPairs(const Bytes& row, size_t x) {
    return {1.0 * row[2 * x + y0], 1.0 * row[x / 2 * 4 + u], 1.0 * row[x / 2 * 4 + v]};
}

Levels FromPacked12(const Bytes& row, size_t x) {
    // Two pixels share three bytes: 0x34, 0x12, 0xAB hold 0x234 and 0xAB1. Dividing by 16 brings
    // them to the 0 to 255 scale without rounding in a double.
    const uint8_t* pair = &row[x / 2 * 3];
    return {(x % 2 == 0 ? pair[0] + 256 * (pair[1] & 15) : (pair[1] >> 4) + 16 * pair[2]) / 16.0};
}

Levels AsYcck(const Bytes& row, size_t x) {
    const uint8_t* pixel = &row[4 * x];
    // The maximum includes the fourth byte, so no difference below is negative. The pixel 10, 20,
    // 30, 40 gives a key of 40 and the colour 30, 20, 10.
    const int key = std::max({pixel[0], pixel[1], pixel[2], pixel[3]});
    return Jfif(key - pixel[0], key - pixel[1], key - pixel[2], key);
}

// The largest distance of a sample from the mean of the pixels that it covers, in 128ths of a level.
double WorstError(const BlockSource& source, Formula formula) {
    constexpr int kMcus = 3;
    const SamplingLayout& layout = source.geometry.layout;
    std::mt19937 random(2);
    const InputRows pixels = RandomRows(RowSize(source.geometry, kMcus * layout.mcuWidth), layout.mcuHeight, random);
    const std::vector<Block> blocks = Fetch(source, pixels, kMcus);
    auto block = blocks.begin();
    double worst = 0;
    for (int mcu = 0; mcu < kMcus; ++mcu) {
        for (int component = 0; component < layout.componentCount; ++component) {
            const int h = layout.factors.h[component];
            // The number of pixel columns that one sample covers: 16 / 8 / 1 = 2 for the chroma of
            // YCC420, and 16 / 8 / 2 = 1 for its luma.
            const int wide = layout.mcuWidth / 8 / h;
            const int high = layout.mcuHeight / 8 / layout.factors.v[component];
            for (int place = 0; place < source.geometry.componentBlocks[component]; ++place, ++block) {
                for (int i = 0; i < kBlockSize; ++i) {
                    // Blocks of a component run left to right, then down. For YCC420 chroma in MCU
                    // 1, sample 9 is column 1 of row 1, so it covers columns 18 and 19 of rows 2
                    // and 3.
                    const int left = mcu * layout.mcuWidth + (place % h * 8 + i % 8) * wide;
                    const int top = (place / h * 8 + i / 8) * high;
                    double sum = 0;
                    for (int n = 0; n < wide * high; ++n) {
                        sum += formula(pixels.rows[top + n / wide], left + n % wide)[component];
                    }
                    worst = std::max(worst, std::abs((sum / (wide * high) - 128) * 128 - (*block)[i]));
                }
            }
        }
    }
    return worst;
}

TEST_CASE("Every sample is the mean of its pixels, in the right block and place") {
    constexpr double kTruncation = 12;  // A 4:2:0 sample adds up twelve truncated terms.
    for (const SimdLevel level : {kPlain, kMmx}) {
        for (const ColorType type : {YCC444, YCC422, YCC420}) {
            CAPTURE(level);
            CAPTURE(type);
            CHECK(WorstError(PlanSource({type, Mode::BGR24, level}), FromBgr<3>) < kTruncation);
            CHECK(WorstError(PlanSource({type, Mode::BGR32, level}), FromBgr<4>) < kTruncation);
            CHECK(WorstError(PlanSource({type, Mode::RGB555, level}), FromRgb555) < kTruncation);
            // Packed input already holds luma and chroma, and a mean of one, two or four bytes is
            // a whole number of 128ths, so no error at all is allowed.
            CHECK(WorstError(PlanSource({type, Mode::YUY2, level}), FromPairs<0, 1, 3>) == 0);
            CHECK(WorstError(PlanSource({type, Mode::UYVY, level}), FromPairs<1, 0, 2>) == 0);
        }
    }
    for (const ColorType type : {FourComponents, FourComponents422, FourComponents420}) {
        CAPTURE(type);
        CHECK(WorstError(PlanSource({type, Mode::FourChannels}), FromBgr<4>) < kTruncation);
        CHECK(WorstError(PlanSource({type, Mode::FourChannels, kMmx, {}, {OptionFlag::Ycck}}), AsYcck) < kTruncation);
    }
    CHECK(WorstError(PlanSource({Gray, Mode::BGR32}), FromBgr<4>) < kTruncation);
    CHECK(WorstError(PlanSource({Gray12, Mode::Gray12}), FromPacked12) == 0);
}

TEST_CASE("Input that a fetcher would read past is refused") {
    // The first setup is accepted in the test above without kAlt, so here the flag alone must
    // cause the refusal.
    const InputSetup setups[] = {{YCC422, Mode::YUY2, kPlain, kAlt},
                                 {ThreeComponents, Mode::Gray8},
                                 {FourComponents, Mode::BGR24},
                                 {YCC420, Mode::Gray12},
                                 {Gray, Mode::Indexed4}};
    for (const InputSetup& setup : setups) {
        CJPEGContext context;
        Describe(setup, context);
        BlockSource source;
        // Planning is called directly because PlanSource would turn the result code into an empty
        // source.
        CHECK(PlanBlockSource(context, source) == Result::UnknownPixelFormat);
    }
}

}  // namespace
}  // namespace vexa::test
