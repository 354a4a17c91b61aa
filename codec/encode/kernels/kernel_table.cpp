/*
 * Builds the table of encoder kernels for an instruction set, from portable routines that an
 * installer may then replace.
 */
#include "codec/encode/kernels/kernel_table.h"

#include "codec/encode/kernels/block_fetchers.h"
#include "codec/encode/kernels/forward_dct.h"
#include "codec/encode/kernels/huffman_coding.h"

namespace vexa {
namespace {

struct PortableScan {
    static uint64_t FindNonZero(const int16_t* block) {
        uint64_t mask = 0;
        // The comparison is widened to 64 bits first, because the shift goes up to 63.
        for (int index = 0; index < kBlockSize; ++index) mask |= uint64_t{block[index] != 0} << index;
        return mask;
    }
};

}  // namespace

EncodeKernelTable GetEncodeKernelTable(InstructionSet instructions) {
    EncodeKernelTable table{.fetch = kPortableFetchKernels,
                            .mmx = {ForwardDCT_MMX<8>, ForwardDCT_MMX<12>},
                            .sse = {ForwardDCT_SSE<8>, ForwardDCT_SSE<12>},
                            .encodeMcus = HuffmanCoder<PortableScan>::Run};
    // The table is already complete here, so an entry that an installer leaves alone keeps its
    // portable routine.
    if (instructions == InstructionSet::Sse2) InstallSse2Kernels(table);
    if (instructions == InstructionSet::Avx2) InstallAvx2Kernels(table);
    return table;
}

}  // namespace vexa
