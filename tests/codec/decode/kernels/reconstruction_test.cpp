/*
 * Tests the planning and running of reconstruction on blocks of coefficients made in memory, with
 * no stream to parse. Plan turns a Frame into a Reconstruction, and Reconstruct feeds blocks
 * through it in calls of a chosen number of MCUs and returns the pixel rows. CheckWindows uses the
 * two to compare clipped output with whole rows, and FlatPixel uses them to get the bytes of one
 * colour. The test of the arithmetic looks at the function pointers in the plan and runs nothing.
 */
#include "codec/decode/reconstruction.h"

#include <doctest/doctest.h>

#include "tests/codec/decode/kernels/fixtures.h"

namespace vexa::test {
namespace {

constexpr SamplingFactors kGray{{1}, {1}};
constexpr SamplingFactors kThree{{1, 1, 1}, {1, 1, 1}};
constexpr SamplingFactors kFour{{1, 1, 1, 1}, {1, 1, 1, 1}};

// The tests fill this by position as well as by name, so the order of the fields matters. The
// defaults describe an 8-bit BGR24 frame at the SSE level with portable instructions.
struct Frame {
    ColorType colorType;
    SamplingFactors factors;
    StreamFlags flags{};
    OptionFlags options{};
    ColorOptions colorOptions{};
    OutputFormat format = OutputFormat::BGR24;
    Processor processor{SimdLevel::Sse, InstructionSet::Portable};
    int precision = 8;
};

Reconstruction Plan(const Frame& frame) {
    // The plan keeps the addresses of these records after Plan returns, so they must be static.
    // Components 0 and 2 get the table of ones, components 1 and 3 the table of twos, which shows
    // up a component that is given the wrong table.
    static const QuantRecord kOnes = UniformRecord(1);
    static const QuantRecord kTwos = UniformRecord(2);
    CJPEGContext context;
    context.processor = frame.processor;
    context.flags = frame.flags;
    context.options = frame.options;
    context.colorOptions = frame.colorOptions;
    context.frame.precision = frame.precision;
    context.geometry.colorType = frame.colorType;
    context.geometry.layout = MakeLayout(frame.factors);
    context.geometry.outputFormat = frame.format;
    Reconstruction plan = PlanReconstruction(context, frame.options.Has(OptionFlag::Ycck) ? 2 : 0);
    plan.quant = {&kOnes, &kTwos, &kOnes, &kTwos};
    return plan;
}

// Splits the blocks into calls of mcusPerCall MCUs, which must not be 0 or the loop would never
// advance. With 7 MCUs of 6 blocks and 3 MCUs per call, the step is 18 blocks, the calls start at
// MCUs 0, 3 and 6, and the last one gets the 6 blocks that are left. The rows are as large as the
// visible window, not as the MCUs.
std::vector<Bytes> Reconstruct(const Reconstruction& plan, std::span<const Block> blocks, BandRect visible,
                               size_t mcusPerCall) {
    PixelRows rows(plan.setup.format, visible.Width(), visible.Height());
    const size_t step = mcusPerCall * plan.setup.blocksPerMcu;
    for (size_t first = 0; first < blocks.size(); first += step) {
        ReconstructMcus(plan, blocks.subspan(first, std::min(step, blocks.size() - first)),
                        static_cast<int>(first) / plan.setup.blocksPerMcu, {0, 0, visible, rows.Addresses()});
    }
    return rows.bytes;
}

// The pixel of an MCU whose components are flat at these levels.
Bytes FlatPixel(const Frame& frame, const std::vector<int>& levels) {
    std::vector<Block> blocks;
    for (size_t component = 0; component < levels.size(); ++component) {
        // A dequantized DC of 8 moves a flat block by one level from 128. Odd components have the
        // table of twos, so they need half the coefficient: level 100 in component 0 gives -28 * 8
        // = -224, and level 90 in component 1 gives -38 * 4 = -152, which the table doubles to
        // -304.
        const auto dc = static_cast<int16_t>((levels[component] - 128) * (component % 2 == 0 ? 8 : 4));
        // A component has h * v blocks in the MCU, so factors of 2 by 2 repeat the same block four
        // times.
        blocks.insert(blocks.end(), static_cast<size_t>(frame.factors.h[component]) * frame.factors.v[component],
                      {{dc}});
    }
    return Reconstruct(Plan(frame), blocks, {0, 0, 1, 1}, 1)[0];
}

// Pixels of 4 and 12 bits do not start at bytes, so windows are compared in halves of bytes.
Bytes Nibbles(const Bytes& row, OutputFormat format, int x, int width) {
    // At 12 bits a pixel takes 3 halves, the low half of a byte first. Pixel 1 is then halves 3 to
    // 5: the high half of byte 1 and both halves of byte 2.
    const int perPixel = BitsPerPixel(format) / 4;
    Bytes nibbles;
    for (int k = x * perPixel; k < (x + width) * perPixel; ++k) nibbles.push_back(row[k / 2] >> k % 2 * 4 & 0x0F);
    return nibbles;
}

// The reference is the whole MCU row, decoded one MCU per call. The windows are decoded with at
// least two MCUs per call, so this compares the grouping of MCUs as well as the clipping.
void CheckWindows(const Frame& frame, Random& random) {
    constexpr int kMcus = 7;
    const Reconstruction plan = Plan(frame);
    std::vector<Block> blocks(size_t{kMcus} * plan.setup.blocksPerMcu);
    for (Block& block : blocks) block = RandomValues<Block>(random, -30, 30);
    const int width = kMcus * plan.setup.mcuWidth;
    const int height = plan.setup.mcuHeight;
    const std::vector<Bytes> whole = Reconstruct(plan, blocks, {0, 0, width, height}, 1);
    // The right and bottom edges are exclusive. With MCUs 8 pixels wide the row has 56 pixels, and
    // the last window runs from 14 to 54: it leaves out the first MCU and cuts into the second and
    // the last.
    for (const BandRect window : {BandRect{0, 0, width, height},
                                  {0, 0, width - 1, height - 3},
                                  {2, 1, 5, 2},
                                  {3, 5, width - 9, height},
                                  {plan.setup.mcuWidth + 6, 0, width - 2, 7}}) {
        const std::vector<Bytes> rows = Reconstruct(plan, blocks, window, random.Between(2, kMcus));
        int wrongRows = 0;
        for (int y = 0; y < window.Height(); ++y) {
            // The window's own rows start at its corner, while the same pixels in the whole
            // picture lie at x0 and y0.
            wrongRows += Nibbles(rows[y], frame.format, 0, window.Width()) !=
                         Nibbles(whole[window.y0 + y], frame.format, window.x0, window.Width());
        }
        CHECK(wrongRows == 0);
    }
}

TEST_CASE("A window gets the pixels of the whole row and keeps its fourth bytes, for every layout and format") {
    // The frame with factors 3, 2, 1 by 4, 3, 1 has components whose sizes do not divide one
    // another, in 12 + 6 + 1 = 19 blocks per MCU. The frames of 4 by 4 have 64 blocks per MCU.
    const std::vector<Frame> frames{
        {ColorType::Gray, kGray},
        {.colorType = ColorType::Gray, .factors = kGray, .precision = 12},
        {ColorType::YCC444, kThree},
        {ColorType::YCC422, {{2, 1, 1}, {1, 1, 1}}},
        {ColorType::YCC420, {{2, 1, 1}, {2, 1, 1}}},
        {ColorType::ThreeComponents, {{3, 2, 1}, {4, 3, 1}}, {StreamFlag::AltTransform}},
        {ColorType::FourComponents, kFour, {}, {OptionFlag::Cmyk}},
        {ColorType::FourComponents,
         {{4, 4, 4, 4}, {4, 4, 4, 4}},
         {},
         {OptionFlag::Cmyk},
         {.cmykOutput = true, .componentOrder = {}}},
    };
    Random random(1);
    for (const Frame& base : frames) {
        CAPTURE(&base - frames.data());
        Frame frame = base;
        frame.processor.instructions = GetInstructionSet();
        for (const OutputFormat format : kAllFormats) {
            CAPTURE(format);
            frame.format = format;
            CheckWindows(frame, random);
        }
    }
}

TEST_CASE("The level, the precision and the format choose the arithmetic") {
    struct Case {
        SimdLevel level;
        OutputFormat format;
        int precision;
        InverseDCTRoutine inverseDCT;
        OutputConverter gray;
        OutputConverter color;
    };
    // A precision of 12 replaces the inverse DCT and the grey converter even at the SSE level, but
    // leaves the colour converter to the level and format.
    const std::vector<Case> cases{
        {SimdLevel::Plain, OutputFormat::BGR24, 8, InverseDCT, ConvertGrayMCU, ConvertYCCMCU},
        {SimdLevel::Plain, OutputFormat::OneByte, 8, InverseDCT, ConvertGrayMCU, ConvertYCCMCU},
        {SimdLevel::Mmx, OutputFormat::BGR24, 8, InverseDCT_MMX, ConvertGrayMCU, ConvertYCCMCU_MMX},
        {SimdLevel::Sse, OutputFormat::OneByte, 8, InverseDCT_SSE, ConvertGrayMCU_MMX, ConvertYCCMCU},
        {SimdLevel::Sse, OutputFormat::BGR32, 8, InverseDCT_SSE, ConvertGrayMCU, ConvertYCCMCU},
        {SimdLevel::Sse, OutputFormat::BGR24, 12, InverseDCT12, ConvertGray12MCU, ConvertYCCMCU_MMX},
    };
    for (const Case& test : cases) {
        CAPTURE(&test - cases.data());
        const auto plan = [&](ColorType colorType, const SamplingFactors& factors) {
            return Plan({colorType, factors, {}, {}, {}, test.format, {test.level}, test.precision});
        };
        CHECK((plan(ColorType::Gray, kGray).inverseDCT == test.inverseDCT));
        CHECK((plan(ColorType::Gray, kGray).convert == test.gray));
        CHECK((plan(ColorType::YCC444, kThree).convert == test.color));
    }
}

TEST_CASE("Three components are read as YCbCr, through the alternative transform, or as they are stored") {
    const std::vector<int> levels{100, 90, 200};
    const auto ordered = [&](ComponentOrder order, const SamplingFactors& factors) {
        const StreamFlags flags{StreamFlag::Untransformed, StreamFlag::Nitf};
        return FlatPixel({ColorType::ThreeComponents, factors, flags, {}, {.componentOrder = order}}, levels);
    };
    // With Y 100, Cb 90 and Cr 200, blue is 100 - 1.772 * 38 = 33, green 100 + 0.344 * 38 - 0.714
    // * 72 = 62 and red 100 + 1.402 * 72 = 201.
    CHECK(FlatPixel({ColorType::Generic, kThree}, levels) == Bytes{33, 62, 201});
    CHECK(FlatPixel({ColorType::YCC444, kThree, {StreamFlag::AltTransform}}, levels) == Bytes{39, 73, 131});
    CHECK(FlatPixel({ColorType::YCC444, kThree, {StreamFlag::AltTransform}}, {128, 128, 128}) == Bytes(3, 128));
    // The color type asks for three components but the layout has one, so no pixel is written and
    // the fill value stays.
    CHECK(FlatPixel({ColorType::ThreeComponents, kGray, {StreamFlag::AltTransform}}, {100}) == Bytes(3, kUnwritten));
    CHECK(ordered({}, kThree) == Bytes{200, 90, 100});
    // The order names the components for red, green and blue. Red takes component 2 (200), green
    // component 0 (100) and blue component 1 (90). The next two orders hold an index outside 0 to
    // 2 and fall back to the stored order.
    CHECK(ordered({3, {2, 0, 1}}, {{2, 1, 1}, {2, 1, 1}}) == Bytes{90, 100, 200});
    CHECK(ordered({3, {2, 3, 1}}, kThree) == Bytes{200, 90, 100});
    CHECK(ordered({3, {2, -1, 1}}, kThree) == Bytes{200, 90, 100});
}

TEST_CASE("Four components become BGR or CMYK, and Adobe's are stored inverted") {
    struct Case {
        StreamFlags flags;
        OptionFlags options;
        std::vector<int> levels;
        Bytes bgr;
        Bytes cmyk;
    };
    // For C 10, M 20, Y 250 and K 40, red is 255 - 10 - 40 = 205, green 255 - 20 - 40 = 195, and
    // blue would be -35 and is clamped to 0. The Adobe levels 245, 235, 5 and 215 are 255 minus
    // those inks and give the same pixels.
    const std::vector<Case> cases{
        {{}, {OptionFlag::Cmyk}, {0, 0, 0, 0}, {255, 255, 255}, {255, 255, 255, 255}},
        {{StreamFlag::Indexed}, {OptionFlag::Cmyk}, {10, 20, 250, 40}, {0, 195, 205}, {10, 20, 250, 40}},
        {{StreamFlag::Adobe}, {OptionFlag::Cmyk}, {255, 255, 255, 255}, {255, 255, 255}, {0, 0, 0, 0}},
        {{StreamFlag::Adobe}, {OptionFlag::Cmyk}, {245, 235, 5, 215}, {0, 195, 205}, {10, 20, 250, 40}},
        {{StreamFlag::Adobe}, {OptionFlag::Ycck}, {100, 90, 200, 180}, {147, 118, 0}, {201, 62, 33, 75}},
        {{}, {OptionFlag::Ycck}, {100, 90, 200, 180}, {33, 62, 201}, {155, 165, 55, 75}},
        {{}, {}, {100, 90, 200, 180}, {33, 62, 201}, {33, 62, 201, kUnwritten}},
    };
    for (const Case& test : cases) {
        CAPTURE(&test - cases.data());
        Frame frame{ColorType::FourComponents, kFour, test.flags, test.options};
        CHECK(FlatPixel(frame, test.levels) == test.bgr);
        // The same frame is planned again for CMYK, and needs BGR32 so that the pixel has a fourth
        // byte for K.
        frame.colorOptions.cmykOutput = true;
        frame.format = OutputFormat::BGR32;
        CHECK(FlatPixel(frame, test.levels) == test.cmyk);
    }
}

}  // namespace
}  // namespace vexa::test
