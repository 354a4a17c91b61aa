// What the processor offers. SimdLevel chooses the arithmetic, and so the bytes of a picture. InstructionSet chooses
// only the code that computes it.

#pragma once

namespace vexa {

enum class SimdLevel { Plain = 0, Mmx = 1, Sse = 2 };

// Each set includes those before it. Avx2 also stands for BMI1, BMI2, LZCNT, POPCNT and MOVBE.
enum class InstructionSet { Portable, Sse2, Avx2 };

struct Processor {
    SimdLevel simdLevel = SimdLevel::Plain;
    InstructionSet instructions = InstructionSet::Portable;
    int count = 1;
    // Whether an image starts only the workers that repay what a thread costs here. Without it, as in tests that need
    // a given number of workers, the count alone decides.
    bool weighsThreadCost = false;
};

// Both are probed once in a process.
SimdLevel GetSimdLevel();
InstructionSet GetInstructionSet();

// The machine as the entry points use it. Tests pass variations of it.
Processor DetectProcessor();

}  // namespace vexa
