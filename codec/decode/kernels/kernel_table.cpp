/*
 * Starts with the portable defaults and lets at most one vector installer replace the entries it
 * covers.
 */
#include "codec/decode/kernels/kernel_table.h"

namespace vexa {

DecodeKernelTable GetDecodeKernelTable(InstructionSet instructions) {
    DecodeKernelTable table;
    if (instructions == InstructionSet::Sse2) InstallSse2Kernels(table);
    if (instructions == InstructionSet::Avx2) InstallAvx2Kernels(table);
    return table;
}

}  // namespace vexa
