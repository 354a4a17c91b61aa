// InverseDCT_SSE for any instruction set: each 128-bit lane of a vector transforms a block of its own.

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/decode/kernels/flow_graph.h"
#include "codec/decode/kernels/inverse_dct.h"
#include "codec/vector/transpose.h"

namespace vexa {

template <typename Isa>
class VectorInverseDCT {
public:
    using Value = typename Isa::Words;

    // A pass is one long chain of dependent steps. So the row pass of some blocks runs beside the column pass of the
    // next ones, which is about a quarter faster.
    [[gnu::flatten]] static void Run(const BlockRun& blocks, int16_t* samples) {
        const BlockRun run = blocks;  // The stores cannot alias a copy.
        Rows next = Dequantize(run, 0);
        InverseTransform<VectorInverseDCT>(next.at);
        TransposeBlocks<Isa>(next.at);
        for (ptrdiff_t first = 0; first < run.count; first += Isa::kLanes) {
            Rows current = next;
            next = Dequantize(run, first + Isa::kLanes);
            InverseTransform<VectorInverseDCT>(current.at);
            InverseTransform<VectorInverseDCT>(next.at);
            TransposeBlocks<Isa>(current.at);
            TransposeBlocks<Isa>(next.at);
            Store(current, run, first, samples);
        }
    }

    // A multiplier of 2^15 or more reads as 2^16 less in a signed product, which one addition puts right.
    template <int factor>
    static Value Multiply(Value value) {
        const Value doubled = value + value;
        const Value high = Isa::MultiplyHigh(doubled, Isa::Splat(2 * factor));
        return 2 * factor > INT16_MAX ? high + doubled : high;
    }

private:
    // Not a std::array, whose inline members would be compiled here for an instruction set that others may lack.
    struct Rows {
        Value at[kBlockSide];
    };

    // Lanes that have run out of blocks repeat the last one.
    static ptrdiff_t Limited(const BlockRun& run, ptrdiff_t block) { return block < run.count ? block : run.count - 1; }

    static Value LoadRows(const Block& block, ptrdiff_t row) {
        return Isa::Load(reinterpret_cast<const int16_t*>(&block) + row * kBlockSide);
    }

    static Rows Dequantize(const BlockRun& run, ptrdiff_t first) {
        Rows rows;
#pragma GCC unroll 8
        for (int row = 0; row < kBlockSide; row += Isa::kLanes) {
#pragma GCC unroll 2
            for (int lane = 0; lane < Isa::kLanes; ++lane) {
                const ptrdiff_t block = Limited(run, first + lane);
                const QuantRecord& record = *run.quant[run.components[block]];
                const Value coefficients = LoadRows(run.blocks[block], row);
                rows.at[row + lane] = coefficients * LoadRows(record.whole, row) +
                                      Isa::MultiplyFraction(coefficients, LoadRows(record.fraction, row));
            }
            Isa::TransposeLanes(rows.at + row);
        }
        return rows;
    }

    static void Store(const Rows& rows, const BlockRun& run, ptrdiff_t first, int16_t* samples) {
        const ptrdiff_t stride = (Limited(run, first + 1) - first) * kBlockSize;
#pragma GCC unroll 8
        for (ptrdiff_t row = 0; row < kBlockSide; ++row) {
            const Value clamped = Isa::Clamp(rows.at[row], kLowestTransformed, kHighestTransformed);
            Isa::StoreLanes(samples + first * kBlockSize + row * kBlockSide, stride,
                            clamped << kTransformedToSampleShift);
        }
    }
};

}  // namespace vexa
