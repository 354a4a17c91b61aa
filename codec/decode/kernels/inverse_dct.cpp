/*
 * Turns runs of quantised blocks into samples. Each coefficient is multiplied by its entry of the
 * quantiser record, the shared flow graph runs over the columns and then the rows of a work array,
 * and the results are clamped and stored. TransformBlocks holds that sequence once; the arithmetic
 * it is given supplies Dequantize, Multiply and Sample, so the exported kernels differ only in how
 * they round, wrap and saturate.
 */
#include "codec/decode/kernels/inverse_dct.h"

#include <algorithm>
#include <array>

#include "codec/decode/kernels/flow_graph.h"

namespace vexa {
namespace {

constexpr int kDequantRounding = 1 << (kDequantShift - 1);
// Factors have 14 fraction bits, but Multiply halves the value first, so 13 remain to be shifted
// out.
constexpr int kProductShift = 13;
constexpr int kProductRounding = 1 << (kProductShift - 1);

// The 8-bit kernels keep their values unsigned, because damaged data make the sums and products wrap.
constexpr int32_t Signed32(uint32_t value) {
    return static_cast<int32_t>(value);
}

constexpr int32_t Signed16(uint32_t value) {
    return static_cast<int16_t>(value);
}

constexpr int32_t DequantizeWrapping(int16_t coefficient, int64_t dequant) {
    // The unsigned product may wrap, where signed overflow would be undefined. The shift then
    // works on the signed value and keeps its sign.
    return Signed32(static_cast<uint32_t>(coefficient) * static_cast<uint32_t>(dequant) + kDequantRounding) >>
           kDequantShift;
}

// Clamping comes first so that the shifted value fits 16 bits: 4095 becomes 32760 and -4096
// becomes -32768.
constexpr int16_t Sample8(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, kLowestTransformed, kHighestTransformed)
                                << kTransformedToSampleShift);
}

struct PlainArithmetic {
    using Value = uint32_t;

    static Value Dequantize(int16_t coefficient, int64_t dequant) { return DequantizeWrapping(coefficient, dequant); }

    template <int factor>
    static Value Multiply(Value value) {
        // 100 times kSqrt2 is (50 * 23170 + 4096) >> 13 = 141. An odd value loses its lowest bit
        // before the product.
        return Signed32(static_cast<Value>(Signed32(value) >> 1) * factor + kProductRounding) >> kProductShift;
    }

    static int16_t Sample(Value value) { return Sample8(Signed32(value)); }
};

// Here and in SseArithmetic only the low 16 bits of a value count.
struct MmxArithmetic {
    using Value = uint32_t;

    static Value Dequantize(int16_t coefficient, int64_t dequant) {
        // Saturates where SseArithmetic wraps: 40000 becomes 32767 here, but counts as -25536
        // there.
        return std::clamp<int32_t>(DequantizeWrapping(coefficient, dequant), INT16_MIN, INT16_MAX);
    }

    template <int factor>
    static Value Multiply(Value value) {
        // Doubling after the shift leaves the lowest bit zero: 100 times kSqrt2 gives 2 * (200 *
        // 23170 >> 16) = 140.
        return 2 * (Signed16(2 * value) * factor >> 16);
    }

    static int16_t Sample(Value value) { return Sample8(Signed16(value)); }
};

struct SseArithmetic {
    using Value = uint32_t;

    static Value Dequantize(int16_t coefficient, int64_t dequant) { return DequantizeWrapping(coefficient, dequant); }

    template <int factor>
    static Value Multiply(Value value) {
        // Doubling the factor instead keeps that bit: 200 * 46340 >> 16 = 141. The largest factor
        // doubles to 60548, so the product still fits 32 bits.
        return Signed16(2 * value) * (2 * factor) >> 16;
    }

    static int16_t Sample(Value value) { return Sample8(Signed16(value)); }
};

// A sharp 12-bit edge already needs more than 32 bits. Nothing overflows 64: a dequantised value is below 2^34, each
// pass gains less than 2^5, and a factor is below 2^15.
struct WideArithmetic {
    using Value = int64_t;

    static Value Dequantize(int16_t coefficient, int64_t dequant) {
        return (coefficient * dequant + kDequantRounding) >> kDequantShift;
    }

    template <int factor>
    static Value Multiply(Value value) {
        return ((value >> 1) * factor + kProductRounding) >> kProductShift;
    }

    static int16_t Sample(Value value) {
        // Clamped while still 64 bits wide, since narrowing first would wrap.
        return static_cast<int16_t>(std::clamp<Value>(value >> 1, INT16_MIN, INT16_MAX));
    }
};

template <typename Arithmetic>
void TransformBlocks(const BlockRun& run, int16_t* samples) {
    for (int block = 0; block < run.count; ++block) {
        const QuantRecord& record = *run.quant[run.components[block]];
        std::array<typename Arithmetic::Value, kBlockSize> work;
        for (int k = 0; k < kBlockSize; ++k) work[k] = Arithmetic::Dequantize(run.blocks[block][k], record.dequant[k]);
        for (int column = 0; column < kBlockSide; ++column) InverseTransform<Arithmetic, kBlockSide>(&work[column]);
        for (int start = 0; start < kBlockSize; start += kBlockSide) InverseTransform<Arithmetic>(&work[start]);
        for (const auto value : work) *samples++ = Arithmetic::Sample(value);
    }
}

}  // namespace

void InverseDCT(const BlockRun& run, int16_t* samples) {
    TransformBlocks<PlainArithmetic>(run, samples);
}

void InverseDCT_MMX(const BlockRun& run, int16_t* samples) {
    TransformBlocks<MmxArithmetic>(run, samples);
}

void InverseDCT_SSE(const BlockRun& run, int16_t* samples) {
    TransformBlocks<SseArithmetic>(run, samples);
}

void InverseDCT12(const BlockRun& run, int16_t* samples) {
    TransformBlocks<WideArithmetic>(run, samples);
}

}  // namespace vexa
