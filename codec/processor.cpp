#include "codec/processor.h"

#include <cpuid.h>

#include <atomic>

#include "codec/os/os.h"

namespace vexa {
namespace {

struct CpuidLeaf {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
};

// A leaf that the processor does not have announces nothing.
CpuidLeaf ReadLeaf(unsigned number) {
    CpuidLeaf leaf;
    return __get_cpuid_count(number, 0, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx) != 0 ? leaf : CpuidLeaf{};
}

bool HasAll(unsigned word, unsigned bits) {
    return (word & bits) == bits;
}

bool SystemSavesYmmRegisters() {
    constexpr unsigned kXmmAndYmmState = 0x6;
    unsigned low = 0;
    unsigned high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return HasAll(low, kXmmAndYmmState);
}

SimdLevel ProbeProcessorFeatures() {
    const unsigned features = ReadLeaf(1).edx;
    if ((features & (bit_SSE | bit_SSE2)) != 0) return SimdLevel::Sse;
    return HasAll(features, bit_MMX) ? SimdLevel::Mmx : SimdLevel::Plain;
}

InstructionSet ProbeInstructionSet() {
    constexpr unsigned kStructuredFeatures = 7;
    constexpr unsigned kExtendedFeatures = 0x80000001;
    const CpuidLeaf features = ReadLeaf(1);
    if (!HasAll(features.edx, bit_SSE2)) return InstructionSet::Portable;
    const bool avx2 = HasAll(features.ecx, bit_OSXSAVE | bit_AVX | bit_MOVBE | bit_POPCNT) &&
                      SystemSavesYmmRegisters() &&
                      HasAll(ReadLeaf(kStructuredFeatures).ebx, bit_AVX2 | bit_BMI | bit_BMI2) &&
                      HasAll(ReadLeaf(kExtendedFeatures).ecx, bit_LZCNT);
    return avx2 ? InstructionSet::Avx2 : InstructionSet::Sse2;
}

// Threads that race to the first call store the same answer, so one atomic word does the work of a lock.
template <typename Answer, Answer (*probe)()>
Answer ProbeOnce() {
    constexpr int kNotProbed = -1;
    static constinit std::atomic<int> cache = kNotProbed;
    if (cache == kNotProbed) cache = static_cast<int>(probe());
    return static_cast<Answer>(cache.load());
}

}  // namespace

SimdLevel GetSimdLevel() {
    return ProbeOnce<SimdLevel, ProbeProcessorFeatures>();
}

InstructionSet GetInstructionSet() {
    return ProbeOnce<InstructionSet, ProbeInstructionSet>();
}

Processor DetectProcessor() {
    return {GetSimdLevel(), GetInstructionSet(), GetProcessorCount(), true};
}

}  // namespace vexa
