// Puts the vector kernels of one instruction set into the table.

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/encode/kernels/huffman_coding.h"
#include "codec/encode/kernels/kernel_table.h"
#include "codec/encode/kernels/vector_fetchers.h"
#include "codec/encode/kernels/vector_forward_dct.h"

namespace vexa {

template <typename Isa>
struct VectorScan {
    // Returns a mask in which bit i is set when block[i] is not zero. A pass covers 2 * kWords
    // coefficients, so one lane takes four passes of 16 and two lanes take two of 32.
    static uint64_t FindNonZero(const int16_t* block) {
        constexpr ptrdiff_t kWords = Isa::kLanes * kBlockSide;
        uint64_t zeros = 0;
#pragma GCC unroll 4
        for (ptrdiff_t first = 0; first < kBlockSize; first += 2 * kWords) {
            // The braces refuse a signed mask, whose sign extension would mark later coefficients
            // as zero.
            zeros |= uint64_t{Isa::FindZeros(Isa::Load(block + first), Isa::Load(block + first + kWords))} << first;
        }
        return ~zeros;
    }
};

template <typename Isa>
void InstallVectorKernels(EncodeKernelTable& table) {
    using enum SimdLevel;
    VectorFetchers<Isa>::Install(table.fetch);
    table.mmx = {VectorForwardDCT<Isa, Mmx, 8>::Run, VectorForwardDCT<Isa, Mmx, 12>::Run};
    table.sse = {VectorForwardDCT<Isa, Sse, 8>::Run, VectorForwardDCT<Isa, Sse, 12>::Run};
    table.encodeMcus = HuffmanCoder<VectorScan<Isa>>::Run;
}

}  // namespace vexa
