// The encoder's kernels that exist in more than one instruction set. The portable version defines each result, and the
// others give the same bytes.

#pragma once

#include "codec/encode/kernels/kernel_types.h"
#include "codec/processor.h"

namespace vexa {

// The fetchers for one kind of input pixel.
struct ColorFetchers {
    BlockFetchRoutine to444;
    BlockFetchRoutine to422;
    BlockFetchRoutine to420;
};

struct FetchKernels {
    BlockFetchRoutine gray;
    ColorFetchers bgr24;  // These two have the arithmetic of SimdLevel 1 and 2.
    ColorFetchers bgr32;
    ColorFetchers yuy2;
    ColorFetchers uyvy;
};

struct ForwardDCTs {
    ForwardDCTRoutine precision8;
    ForwardDCTRoutine precision12;
};

// `mmx` and `sse` name the arithmetic of a SimdLevel, not the instructions that compute it.
struct EncodeKernelTable {
    FetchKernels fetch;
    ForwardDCTs mmx;
    ForwardDCTs sse;
    HuffCodingRoutine encodeMcus;
};

EncodeKernelTable GetEncodeKernelTable(InstructionSet instructions);

// These are themselves compiled for their instruction sets.
void InstallSse2Kernels(EncodeKernelTable& table);
void InstallAvx2Kernels(EncodeKernelTable& table);

}  // namespace vexa
