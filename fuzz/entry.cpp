// libFuzzer's way into the target that VEXA_FUZZ_TARGET names. A broken promise is an exception that nobody catches.

#include <cstddef>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_cast<void>(vexa::fuzz::VEXA_FUZZ_TARGET({data, size}));
    return 0;
}
