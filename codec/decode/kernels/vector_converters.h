// The converters of the common layouts for any instruction set. They work on groups of 16 pixels, and each 128-bit lane
// of a vector serves a row of its own. Other formats, and a last MCU that fills no group, go to the portable code.

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/decode/kernels/color_constants.h"
#include "codec/decode/kernels/kernel_table.h"

namespace vexa {

// Three vectors of bytes become four vectors of 32-bit pixels whose fourth byte is zero.
template <typename Isa, typename Words>
void InterleaveWithZeros(Words blue, Words green, Words red, Words* pixels) {
    // Bytes are paired as blue-green and red-zero, and these 16-bit pairs are then joined into
    // pixels. In each lane, pixels[0] gets pixels 0 to 3, pixels[1] gets 4 to 7, and so on.
    const Words leftBlueGreen = Isa::template InterleaveLow<8>(blue, green);
    const Words rightBlueGreen = Isa::template InterleaveHigh<8>(blue, green);
    const Words leftRed = Isa::template InterleaveLow<8>(red, Words{});
    const Words rightRed = Isa::template InterleaveHigh<8>(red, Words{});
    pixels[0] = Isa::template InterleaveLow<16>(leftBlueGreen, leftRed);
    pixels[1] = Isa::template InterleaveHigh<16>(leftBlueGreen, leftRed);
    pixels[2] = Isa::template InterleaveLow<16>(rightBlueGreen, rightRed);
    pixels[3] = Isa::template InterleaveHigh<16>(rightBlueGreen, rightRed);
}

// Builds each converter from a layout, a pixel format and a portable fallback. Convert splits a
// run into whole groups and a remainder, ConvertRow walks the groups along a block row, the
// layout's Read turns samples into bytes of blue, green and red, and the format's Write stores
// them. The layouts are in turn given the function that computes gray or the chroma terms, which
// decides the rounding.
template <typename Isa>
class VectorConverters {
public:
    static void Install(DecodeKernelTable& table) {
        table.ConvertGrayMCU = ConvertToBgr<Gray<RoundedGray>, ConvertGrayMCU>;
        // The _MMX entries do not look at setup.format: this one writes one byte for a pixel, and
        // the YCC ones below write BGR24. They must be chosen only for those formats.
        table.ConvertGrayMCU_MMX = Convert<Gray<TruncatedGray>, GrayPixels, ConvertGrayMCU_MMX>;
        table.ConvertYCC444MCU = ConvertToBgr<FullChroma<TableTerms>, ConvertYCCMCU>;
        table.ConvertYCC422MCU = ConvertToBgr<HalfChroma<TableTerms, 1>, ConvertYCCMCU>;
        table.ConvertYCC420MCU = ConvertToBgr<HalfChroma<TableTerms, 2>, ConvertYCCMCU>;
        table.ConvertYCC444MCU_MMX = Convert<FullChroma<MmxTerms>, Bgr24Pixels, ConvertYCCMCU_MMX>;
        table.ConvertYCC422MCU_MMX = Convert<HalfChroma<MmxTerms, 1>, Bgr24Pixels, ConvertYCCMCU_MMX>;
        table.ConvertYCC420MCU_MMX = Convert<HalfChroma<MmxTerms, 2>, Bgr24Pixels, ConvertYCCMCU_MMX>;
    }

private:
    using Words = typename Isa::Words;

    // One lane of bytes, which is 16 pixels of one channel.
    static constexpr ptrdiff_t kGroupWidth = 16;
    static constexpr ptrdiff_t kBlock = kBlockSize;
    static constexpr ptrdiff_t kRow = kBlockSide;

    // Chroma terms or levels of 8 pixels in each lane, or the bytes of 16.
    struct Channels {
        Words blue;
        Words green;
        Words red;
    };

    // A low and a high multiplication round the product down, and the comparison adds the one that negative terms then
    // lack. Sixteen bits of fraction are enough for every entry of the table, as the tests show.
    template <ChromaFactor factor>
    static Words TableTerm(Words quarters) {
        // The half takes the sign of the factor because division truncates towards zero; this
        // rounds to nearest on both sides. A factor of 1.402 becomes 91881.
        constexpr int64_t kHalf = factor.millionths < 0 ? -kMillion / 2 : kMillion / 2;
        constexpr int kFixedPoint = static_cast<int>((factor.millionths * int64_t{1 << 16} + kHalf) / kMillion);
        // The nearest whole number, so that what remains fits a signed 16-bit factor. For 91881
        // the whole part is 1 and the rest 26345; for 116130 they are 2 and -14942. The low 16
        // bits of kFixedPoint are exactly that rest.
        Words whole = Isa::Splat((kFixedPoint + (1 << 15)) >> 16);
        asm("" : "+x"(whole));  // GCC would turn the product with a known constant into a slower chain of shifts.
        // With kFixedPoint 91881, a value of 100 gives 100 + (100 * 26345 >> 16) = 140.
        const Words floored = quarters * whole + Isa::MultiplyHigh(quarters, Isa::Splat(kFixedPoint));
        // A true comparison is -1 in its element, so subtracting it adds one. Products are
        // negative where chroma and factor differ in sign; those within flooredSteps of zero stay
        // rounded down.
        return floored - (factor.millionths < 0 ? Isa::Greater(quarters, Isa::Splat(factor.flooredSteps))
                                                : Isa::Greater(Isa::Splat(-factor.flooredSteps), quarters));
    }

    static Channels TableTerms(Words cb, Words cr) {
        cb = Isa::ShiftRightSigned(cb, kChromaIndexShift);
        cr = Isa::ShiftRightSigned(cr, kChromaIndexShift);
        // The two parts of green are rounded separately and then added. Adding before rounding
        // could change the result by one.
        return {TableTerm<kCbToBlue>(cb), TableTerm<kCbToGreen>(cb) + TableTerm<kCrToGreen>(cr),
                TableTerm<kCrToRed>(cr)};
    }

    static Channels MmxTerms(Words cb, Words cr) {
        const auto term = [](Words chroma, int factor) { return Isa::MultiplyHigh(chroma, Isa::Splat(factor)); };
        // These products are rounded down without correction. Green negates after rounding, so its
        // parts are rounded up instead; negating the factors would give other bytes.
        return {term(cb, kMmxCbToBlue), -term(cb, kMmxCbToGreen) - term(cr, kMmxCrToGreen), term(cr, kMmxCrToRed)};
    }

    static Words RoundedLuminance(Words samples) {
        // Undoes the level shift and adds the rounding for the final shift in advance, once for
        // all three channels.
        return Isa::ShiftRightSigned(samples, kSampleToLevelShift) + Isa::Splat(kMidLevel + kLevelRounding);
    }

    static Words RoundedGray(Words samples) { return RoundedLuminance(samples) >> kLevelShift; }
    // Flipping the top bit adds 32768, which makes the sample unsigned, and the high byte is the
    // gray: 0 becomes 128 and -1 becomes 127.
    static Words TruncatedGray(Words samples) { return (samples ^ Isa::Splat(INT16_MIN)) >> 8; }

    // The bytes of a group from the luminance samples and the chroma terms of its two halves.
    static Channels Combine(Words leftSamples, const Channels& left, Words rightSamples, const Channels& right) {
        const Words leftLuminance = RoundedLuminance(leftSamples);
        const Words rightLuminance = RoundedLuminance(rightSamples);
        const auto channel = [&](Words leftTerm, Words rightTerm) {
            // Luminance plus a chroma term can be negative, hence the signed shift. Nothing here
            // clamps, so the bytes depend on PackBytes to saturate.
            return Isa::PackBytes(Isa::ShiftRightSigned(leftLuminance + leftTerm, kLevelShift),
                                  Isa::ShiftRightSigned(rightLuminance + rightTerm, kLevelShift));
        };
        return {channel(left.blue, right.blue), channel(left.green, right.green), channel(left.red, right.red)};
    }

    // A layout's Read takes a group's samples and a block row, and hands kLumaRows rows for each lane to `write`.
    template <auto grayOf>
    struct Gray {
        // kMcus MCUs together are one group of 16 pixels wide. ConvertRow advances by that many,
        // and Convert leaves what does not divide to the portable code.
        static constexpr int kMcus = 2;
        static constexpr int kBlocksPerMcu = 1;
        static constexpr int kLumaRows = 1;

        static void Read(const int16_t* group, ptrdiff_t row, auto write) {
            // Rows of a block are adjacent, so a load with two lanes takes this row and the next.
            // The right half of the group comes from the block of the next MCU.
            const int16_t* left = group + row * kRow;
            const Words gray = Isa::PackBytes(grayOf(Isa::Load(left)), grayOf(Isa::Load(left + kBlock)));
            write(0, {gray, gray, gray});
        }
    };

    template <auto termsOf>
    struct FullChroma {
        static constexpr int kMcus = 2;
        static constexpr int kBlocksPerMcu = 3;
        static constexpr int kLumaRows = 1;

        static void Read(const int16_t* group, ptrdiff_t row, auto write) {
            const auto block = [&](int index) { return Isa::Load(group + index * kBlock + row * kRow); };
            // Two MCUs of three blocks each: luminance, Cb and Cr of the left one are blocks 0 to
            // 2, those of the right one 3 to 5.
            write(0, Combine(block(0), termsOf(block(1), block(2)), block(3), termsOf(block(4), block(5))));
        }
    };

    template <auto termsOf, int lumaRows>
    struct HalfChroma {
        static constexpr int kMcus = 1;
        // Two luminance blocks for each line, then one Cb and one Cr: four blocks with one luma
        // row, six with two.
        static constexpr int kBlocksPerMcu = 2 * lumaRows + 2;
        static constexpr int kLumaRows = lumaRows;

        static void Read(const int16_t* group, ptrdiff_t row, auto write) {
            const int16_t* cb = group + (kBlocksPerMcu - 2) * kBlock + row * kRow;
            // The terms are computed before they are widened, so one calculation serves two pixels
            // across and, with two luma rows, both lines.
            const Channels terms = termsOf(Isa::Load(cb), Isa::Load(cb + kBlock));
            // Interleaving a term with itself repeats it for two neighbouring pixels. The low half
            // covers the left 8 pixels, the high half the right 8.
            const auto low = [](Words term) { return Isa::template InterleaveLow<16>(term, term); };
            const auto high = [](Words term) { return Isa::template InterleaveHigh<16>(term, term); };
            const Channels left{low(terms.blue), low(terms.green), low(terms.red)};
            const Channels right{high(terms.blue), high(terms.green), high(terms.red)};
            const ptrdiff_t y = row * lumaRows;
#pragma GCC unroll 2
            for (int line = 0; line < lumaRows; ++line) {
                // With two luma rows, chroma row 5 belongs to y = 10: 10 / 8 selects the lower
                // pair of blocks, starting at block 2, and 10 % 8 gives its row 2.
                const int16_t* luma = group + y / kRow * 2 * kBlock + (y % kRow + line) * kRow;
                write(line, Combine(LoadLuma(luma), left, LoadLuma(luma + kBlock), right));
            }
        }

        static Words LoadLuma(const int16_t* luma) {
            // Neighbouring lanes serve neighbouring chroma rows, which lie lumaRows luma rows
            // apart. With two, the lanes are 16 samples apart and one contiguous load would take
            // the wrong row.
            return lumaRows == 1 ? Isa::Load(luma) : Isa::LoadLanes(luma, lumaRows * kRow);
        }
    };

    // A format's Write puts each lane at `offset` of its row.
    struct GrayPixels {
        static constexpr ptrdiff_t kBytes = 1;

        static void Write(const Channels& bytes, uint8_t* const* rows, ptrdiff_t offset) {
            Isa::StoreLanes(rows, offset, bytes.blue);
        }
    };

    struct Bgr24Pixels {
        static constexpr ptrdiff_t kBytes = 3;

        static void Write(const Channels& bytes, uint8_t* const* rows, ptrdiff_t offset) {
            Words thirds[kBytes];
            // Sixteen pixels of three bytes are 48 bytes for each lane, stored as three pieces of
            // 16.
            Isa::InterleaveThree(bytes.blue, bytes.green, bytes.red, thirds);
#pragma GCC unroll 3
            for (int third = 0; third < kBytes; ++third) {
                Isa::StoreLanes(rows, offset + third * kGroupWidth, thirds[third]);
            }
        }
    };

    struct Bgr32Pixels {
        static constexpr ptrdiff_t kBytes = 4;

        static void Write(const Channels& bytes, uint8_t* const* rows, ptrdiff_t offset) {
            // Alternating words 0 and 0xFF00 form the mask 0xFF000000 in every pixel.
            const Words fourthBytes = Isa::template InterleaveLow<16>(Words{}, Isa::Splat(0xFF00));
            Words quarters[kBytes];
            InterleaveWithZeros<Isa>(bytes.blue, bytes.green, bytes.red, quarters);
#pragma GCC unroll 4
            for (int quarter = 0; quarter < kBytes; quarter += Isa::kLanes) {
                // Until here a vector holds the same four pixels of different rows. Afterwards
                // each vector belongs to one row, so with two lanes it covers eight neighbouring
                // pixels and a single store suffices.
                Isa::TransposeLanes(quarters + quarter);
#pragma GCC unroll 2
                for (int lane = 0; lane < Isa::kLanes; ++lane) {
                    uint8_t* pixels = rows[lane] + offset + quarter * kGroupWidth;
                    // The old pixels are read back to keep their fourth bytes, so the row must be
                    // readable as well as writable.
                    Isa::Store(pixels, (Isa::Load(pixels) & fourthBytes) | quarters[quarter + lane]);
                }
            }
        }
    };

    template <typename Layout, typename Format>
    static void ConvertRow(const McuRun& run, ptrdiff_t row, int end) {
        uint8_t* rows[Layout::kLumaRows][Isa::kLanes];
#pragma GCC unroll 4
        for (int index = 0; index < Layout::kLumaRows * Isa::kLanes; ++index) {
            rows[index % Layout::kLumaRows][index / Layout::kLumaRows] = run.rows[row * Layout::kLumaRows + index];
        }
        const int16_t* samples = run.samples;
        for (ptrdiff_t mcu = run.begin; mcu < end; mcu += Layout::kMcus) {
            // Counted from MCU 0, as the row pointers are, even if the run begins later. MCU 2 of
            // a layout with two MCUs in a group starts at byte 2 * 8 * 3 = 48 in BGR24.
            const ptrdiff_t offset = mcu * (kGroupWidth / Layout::kMcus) * Format::kBytes;
            Layout::Read(samples + mcu * Layout::kBlocksPerMcu * kBlock, row,
                         [&](int line, const Channels& bytes) { Format::Write(bytes, rows[line], offset); });
        }
    }

    template <typename Layout, typename Format, OutputConverter portable>
    [[gnu::flatten]] static void Convert(const ConverterSetup& setup, const McuRun& run) {
        // Rounds down to whole groups counted from `begin`. For MCUs 1 up to 8 in pairs, end is 7,
        // and MCU 7 alone goes to the portable converter.
        const int end = run.end - (run.end - run.begin) % Layout::kMcus;
        // Each call handles as many block rows as there are lanes, so kLanes must divide 8.
        for (int row = 0; row < kBlockSide; row += Isa::kLanes) ConvertRow<Layout, Format>(run, row, end);
        if (end < run.end) portable(setup, {run.samples, run.rows, end, run.end});
    }

    template <typename Layout, OutputConverter portable>
    static void ConvertToBgr(const ConverterSetup& setup, const McuRun& run) {
        // The format is tested once for a run, outside the loops over rows and groups.
        if (setup.format == OutputFormat::BGR24) return Convert<Layout, Bgr24Pixels, portable>(setup, run);
        if (setup.format == OutputFormat::BGR32) return Convert<Layout, Bgr32Pixels, portable>(setup, run);
        portable(setup, run);
    }
};

}  // namespace vexa
