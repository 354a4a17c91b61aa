// Transposes the 8 x 8 block that eight vectors hold in each of their 128-bit lanes.

#pragma once

#include <cstddef>

#include "codec/block.h"

namespace vexa {

// Interleaves each row with the one `distance` further on.
template <typename Isa, int bits, int distance>
void InterleaveRows(const typename Isa::Words* rows, typename Isa::Words* result) {
#pragma GCC unroll 4
    for (ptrdiff_t pair = 0; pair < kBlockSide / 2; ++pair) {
        const ptrdiff_t row = pair / distance * 2 * distance + pair % distance;
        result[2 * pair] = Isa::template InterleaveLow<bits>(rows[row], rows[row + distance]);
        result[2 * pair + 1] = Isa::template InterleaveHigh<bits>(rows[row], rows[row + distance]);
    }
}

template <typename Isa>
void TransposeBlocks(typename Isa::Words* rows) {
    typename Isa::Words pairs[kBlockSide];
    typename Isa::Words quads[kBlockSide];
    InterleaveRows<Isa, 16, 1>(rows, pairs);
    InterleaveRows<Isa, 32, 2>(pairs, quads);
    InterleaveRows<Isa, 64, 4>(quads, rows);
}

}  // namespace vexa
