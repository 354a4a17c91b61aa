/*
 * Turns quantisers into fixed-point reciprocals, so that quantising needs a multiplication instead
 * of a division. The input table is in zigzag order and both results are in natural order, one the
 * transpose of the other.
 */
#include "codec/encode/encoder_quant_table.h"

#include <algorithm>

#include "codec/arithmetic.h"

namespace vexa {
namespace {

constexpr int kMultiplierBits = 11;

// The transform halves some rows and columns more often than others.
constexpr std::array<int, kBlockSide> kEncoderScaleShifts{0, 2, 1, 2, 0, 2, 1, 2};

int16_t MakeMultiplier(int row, int column, int quantizer) {
    // With no extra shift and an AAN scale of one, quantiser 16 gives 2048 / 16 = 128.
    const int shift = kMultiplierBits + kEncoderScaleShifts[row] + kEncoderScaleShifts[column];
    const int scale = DivideRounding(AANScale(row * kBlockSide + column) << shift, kAANScaleOne);
    // At row 1, column 1 the shift is 15, so small quantisers would overflow int16_t without the
    // cap.
    return static_cast<int16_t>(std::min<int>(DivideRounding(scale, quantizer), INT16_MAX));
}

}  // namespace

void BuildQuantTable(const QuantTable& table, EncoderQuantTable& built) {
    for (int row = 0; row < kBlockSide; ++row) {
        for (int column = 0; column < kBlockSide; ++column) {
            const int position = row * kBlockSide + column;
            built.multipliers[position] = MakeMultiplier(row, column, table[kNaturalToZigzag[position]]);
            built.transposedMultipliers[column * kBlockSide + row] = built.multipliers[position];
        }
    }
}

}  // namespace vexa
