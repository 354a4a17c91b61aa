// The decoder's kernels. The portable ones define every result; the vector ones replace entries of the table and
// never change a byte.

#pragma once

#include "codec/decode/kernels/converters.h"
#include "codec/decode/kernels/inverse_dct.h"
#include "codec/processor.h"

namespace vexa {

// The endings _MMX and _SSE name the arithmetic of a SimdLevel, not the instructions that compute it.
struct DecodeKernelTable {
    InverseDCTRoutine InverseDCT = vexa::InverseDCT;
    InverseDCTRoutine InverseDCT12 = vexa::InverseDCT12;
    InverseDCTRoutine InverseDCT_MMX = vexa::InverseDCT_MMX;
    InverseDCTRoutine InverseDCT_SSE = vexa::InverseDCT_SSE;

    OutputConverter ConvertGrayMCU = vexa::ConvertGrayMCU;
    OutputConverter ConvertGrayMCU_MMX = vexa::ConvertGrayMCU_MMX;
    OutputConverter ConvertGray12MCU = vexa::ConvertGray12MCU;
    OutputConverter ConvertYCC444MCU = ConvertYCCMCU;
    OutputConverter ConvertYCC422MCU = ConvertYCCMCU;
    OutputConverter ConvertYCC420MCU = ConvertYCCMCU;
    OutputConverter ConvertYCC444MCU_MMX = ConvertYCCMCU_MMX;
    OutputConverter ConvertYCC422MCU_MMX = ConvertYCCMCU_MMX;
    OutputConverter ConvertYCC420MCU_MMX = ConvertYCCMCU_MMX;
    OutputConverter ConvertGenericMCU = vexa::ConvertGenericMCU;
    OutputConverter ConvertAltTransformMCU = vexa::ConvertAltTransformMCU;
    OutputConverter ConvertUntransformedMCU = vexa::ConvertUntransformedMCU;
    OutputConverter ConvertCMYKToBGRMCU = vexa::ConvertCMYKToBGRMCU;
    OutputConverter ConvertCMYKMCU = vexa::ConvertCMYKMCU;
    OutputConverter ConvertNothingMCU = vexa::ConvertNothingMCU;
};

DecodeKernelTable GetDecodeKernelTable(InstructionSet instructions);

// These are themselves compiled for their instruction sets.
void InstallSse2Kernels(DecodeKernelTable& table);
void InstallAvx2Kernels(DecodeKernelTable& table);

}  // namespace vexa
