// The block fetchers: from the pixels of an MCU to level-shifted samples, with colour conversion and subsampling.

#pragma once

#include "codec/context.h"
#include "codec/encode/kernels/kernel_table.h"

namespace vexa {

extern const FetchKernels kPortableFetchKernels;

// Null if the context's ColorType cannot be made from its input pixels.
BlockFetchRoutine SelectBlockFetcher(const CJPEGContext& context, const FetchKernels& kernels);

}  // namespace vexa
