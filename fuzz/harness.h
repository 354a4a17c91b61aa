// What the targets have in common.

#pragma once

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "codec/processor.h"
#include "fuzz/targets.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define VALGRIND_CHECK_MEM_IS_DEFINED(address, size) (static_cast<void>(address), static_cast<void>(size), 0)
#endif

namespace vexa::fuzz {

inline void Require(bool kept, const char* promise) {
    if (!kept) throw std::logic_error(promise);
}

// Only Valgrind can tell.
inline void RequireInitialized(std::span<const uint8_t> output) {
    Require(VALGRIND_CHECK_MEM_IS_DEFINED(output.data(), output.size()) == 0, "Every byte of output is initialised.");
}

// Leaves `input` as the data. Settings that a short input does not reach keep their defaults.
template <typename Settings>
Settings TakeSettings(Input& input) {
    static_assert(std::has_unique_object_representations_v<Settings>, "A seed must hold no padding.");
    Settings settings;
    const size_t size = std::min(input.size(), sizeof settings);
    std::copy_n(input.begin(), size, reinterpret_cast<uint8_t*>(&settings));
    input = input.subspan(size);
    return settings;
}

inline Processor ChosenProcessor(const ProcessorChoice& choice) {
    return {static_cast<SimdLevel>(choice.simdLevel % 3),
            std::min(static_cast<InstructionSet>(choice.instructions % 3), GetInstructionSet()),
            1 + choice.workers % 3};
}

inline Processor PlainestProcessor(const ProcessorChoice& choice) {
    return {ChosenProcessor(choice).simdLevel, InstructionSet::Portable, 1};
}

// From 0 to 32 bits a pixel, most of which the codec must refuse.
inline constexpr int kDepthCount = 33;

inline constexpr int kMaxDecodedPixels = 1 << 17;

// Larger pictures only make each run slower. The widest still gets a row.
inline int MostRows(int width, int maxPixels) {
    constexpr int kLeastWidth = 128;
    return std::max(maxPixels / std::max(width, kLeastWidth), 1);
}

inline int LimitHeight(int width, int height, int maxPixels) {
    return height % (MostRows(width, maxPixels) + 1);
}

}  // namespace vexa::fuzz
