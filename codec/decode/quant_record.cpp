/*
 * Quantisers in zigzag order become row-major dequantisers that already carry the AAN scale
 * factors, each kept whole and split into two 16-bit parts.
 */
#include "codec/decode/quant_record.h"

#include <bit>

#include "codec/arithmetic.h"

namespace vexa {
namespace {

constexpr int kMantissaBits = 15;
constexpr int kDequantScaleBits = 18;

// The mantissa drops the quantiser's magnitude and the final shift restores it. Quantiser 16 with
// a scale of one half: magnitude 5, mantissa 8192, result 8192 << 8 = 2^21 = 8 * 2^18.
int64_t Dequantizer(uint32_t quantizer, int position) {
    const int magnitude = static_cast<int>(std::bit_width(quantizer));
    const int64_t normalized = (int64_t{quantizer} * AANScale(position) << kMantissaBits) >> magnitude;
    // No scale factor reaches one, so this fits kMantissaBits.
    const int64_t mantissa = DivideRounding(normalized, kAANScaleOne);
    return mantissa << (kDequantScaleBits - kMantissaBits + magnitude);
}

}  // namespace

void BuildQuantTable(const QuantTable& table, QuantRecord& record) {
    for (int position = 0; position < kBlockSize; ++position) {
        const int64_t dequant = Dequantizer(table[kNaturalToZigzag[position]], position);
        record.dequant[position] = dequant;
        record.whole[position] = static_cast<int16_t>(dequant >> kDequantShift);
        record.fraction[position] = static_cast<int16_t>(dequant % (1 << kDequantShift));
    }
}

}  // namespace vexa
