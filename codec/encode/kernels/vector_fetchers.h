// The fetchers of the common inputs for any instruction set. They work on groups of eight pixels, and each 128-bit lane
// of a vector serves a row of its own.

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/encode/kernels/fixed_point.h"
#include "codec/encode/kernels/kernel_table.h"
#include "codec/encode/kernels/q15_color.h"

namespace vexa {

// Isa::SplitBgr24 reads a group of BGR24 pixels as the bytes of SplitPixels.
template <typename Isa>
struct SplitPixels {
    typename Isa::Words blueGreen;  // Eight bytes of each.
    typename Isa::Words red;        // The first eight bytes.
};

template <typename Isa>
class VectorFetchers {
public:
    static void Install(FetchKernels& kernels) {
        kernels.gray = FetchGray;
        kernels.bgr24 = kColorFetchers<BgrPixels<Isa::SplitBgr24>>;
        kernels.bgr32 = kColorFetchers<BgrPixels<SplitBgr32>>;
        kernels.yuy2 = kColorFetchers<PackedYUVPixels<kLumaByteOfYUY2>>;
        kernels.uyvy = kColorFetchers<PackedYUVPixels<kLumaByteOfUYVY>>;
    }

private:
    using Words = typename Isa::Words;
    using Math = VectorMath<Isa>;
    using Terms = PixelTerms<Words>;
    using LaneRows = const uint8_t* const*;

    static constexpr ptrdiff_t kBlock = kBlockSize;
    static constexpr ptrdiff_t kRow = kBlockSide;

    static Words Low(Words a, Words b) { return Isa::template InterleaveLow<8>(a, b); }
    static Words High(Words a, Words b) { return Isa::template InterleaveHigh<8>(a, b); }

    // Each byte v becomes v - 128.
    static Words Center(Words bytes) { return bytes ^ Isa::Splat(0x8080); }

    static SplitPixels<Isa> SplitBgr32(LaneRows rows, ptrdiff_t x) {
        Words first = Isa::LoadLanes(rows, 4 * x);
        Words second = Isa::LoadLanes(rows, 4 * x + 16);
#pragma GCC unroll 3
        for (int round = 0; round < 3; ++round) {
            const Words low = Low(first, second);
            second = High(first, second);
            first = low;
        }
        return {first, second};
    }

    // A format's Read gives the terms of the group at `x`, for chrominance samples that cover `pixels` pixels.
    template <auto split>
    struct BgrPixels {
        template <int pixels>
        static Terms Read(LaneRows rows, ptrdiff_t x) {
            const SplitPixels<Isa> bytes = split(rows, x);
            const Words blueGreen = Center(bytes.blueGreen);
            return ConvertQ15<Math, pixels>(Low(Words{}, blueGreen), High(Words{}, blueGreen),
                                            Low(Words{}, Center(bytes.red)));
        }
    };

    template <int lumaByte>
    struct PackedYUVPixels {
        template <int pixels>
        static Terms Read(LaneRows rows, ptrdiff_t x) {
            const Words bytes = Center(Isa::LoadLanes(rows, 2 * x));
            const auto upper = [&](int byte) { return byte == 0 ? bytes << 8 : bytes & Isa::Splat(0xFF00); };
            const Words luma = Math::Halve(upper(lumaByte));
            const Words chroma = Isa::ShiftRightSigned(upper(1 - lumaByte), pixels == 4 ? 2 : 1);
            // The first pixel of a pair brings all of its U, and the second all of its V.
            const Words cb = chroma & Isa::template InterleaveLow<16>(~Words{}, Words{});
            const Words cr = chroma ^ cb;
            if constexpr (pixels > 1) return {luma, cb, cr};
            const Words both = Isa::AddPairs(cb, cr);
            return {luma, Isa::template InterleaveLow<16>(both, both), Isa::template InterleaveHigh<16>(both, both)};
        }
    };

    [[gnu::flatten]] static void FetchGray(const uint8_t* const* rows, int mcuCount, Block* blocks) {
        for (ptrdiff_t row = 0; row < kBlockSide; row += Isa::kLanes) {
            int16_t* samples = reinterpret_cast<int16_t*>(blocks) + row * kRow;
            for (ptrdiff_t mcu = 0; mcu < mcuCount; ++mcu) {
                const Words bytes = Center(Isa::LoadHalfLanes(rows + row, mcu * kRow));
                Isa::Store(samples + mcu * kBlock, Math::Halve(Low(Words{}, bytes)));
            }
        }
    }

    // Stores the luminance of the group at `x` in the `v` lines under a row of chrominance, and sums their other terms.
    template <typename Format, int h, int v>
    static Terms FetchGroup(const uint8_t* const (&lines)[v][Isa::kLanes], ptrdiff_t x, int16_t* luma) {
        Terms sums{};
#pragma GCC unroll 2
        for (int line = 0; line < v; ++line) {
            const Terms terms = Format::template Read<h * v>(lines[line], x);
            if constexpr (v == 1) {
                Isa::Store(luma, terms.y);
            } else {
                Isa::StoreLanes(luma + line * kRow, v * kRow, terms.y);
            }
            sums.cb += terms.cb;
            sums.cr += terms.cr;
        }
        return sums;
    }

    // Fetches, in every MCU, what lies under one row of the chrominance blocks for each lane.
    template <typename Format, int h, int v>
    static void FetchRow(const uint8_t* const* rows, ptrdiff_t row, int mcuCount, int16_t* samples) {
        const uint8_t* lines[v][Isa::kLanes];
#pragma GCC unroll 4
        for (int index = 0; index < v * Isa::kLanes; ++index) lines[index % v][index / v] = rows[row * v + index];
        const ptrdiff_t lumaOffset = row * v / kRow * h * kBlock + row * v % kRow * kRow;
        for (ptrdiff_t mcu = 0; mcu < mcuCount; ++mcu, samples += (h * v + 2) * kBlock) {
            Terms sums = FetchGroup<Format, h, v>(lines, mcu * h * kRow, samples + lumaOffset);
            if constexpr (h == 2) {
                const Terms right =
                    FetchGroup<Format, h, v>(lines, (mcu * h + 1) * kRow, samples + lumaOffset + kBlock);
                sums.cb = Isa::AddPairs(sums.cb, right.cb);
                sums.cr = Isa::AddPairs(sums.cr, right.cr);
            }
            int16_t* cb = samples + kBlock * h * v + row * kRow;
            Isa::Store(cb, sums.cb);
            Isa::Store(cb + kBlock, sums.cr);
        }
    }

    template <typename Format, int h, int v>
    [[gnu::flatten]] static void Fetch(const uint8_t* const* rows, int mcuCount, Block* blocks) {
        for (int row = 0; row < kBlockSide; row += Isa::kLanes) {
            FetchRow<Format, h, v>(rows, row, mcuCount, reinterpret_cast<int16_t*>(blocks));
        }
    }

    template <typename Format>
    static constexpr ColorFetchers kColorFetchers{Fetch<Format, 1, 1>, Fetch<Format, 2, 1>, Fetch<Format, 2, 2>};
};

}  // namespace vexa
