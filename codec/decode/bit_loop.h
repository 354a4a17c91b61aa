// Runs a loop that decodes symbols, compiled twice from the one source: for any processor, and for those that shift by
// any register and count bits in one instruction. Either way it is inlined whole, so its BitWindow stays in registers.

#pragma once

#include "codec/processor.h"

namespace vexa {

template <auto loop>
class BitLoop {
public:
    static auto Run(InstructionSet instructions, auto&&... arguments) {
        return instructions == InstructionSet::Avx2 ? RunWithBmi(arguments...) : RunPortable(arguments...);
    }

private:
    template <typename... Arguments>
    [[gnu::flatten, gnu::noinline]] static auto RunPortable(Arguments&... arguments) {
        return loop(arguments...);
    }

    template <typename... Arguments>
    [[gnu::flatten, gnu::target("bmi,bmi2,lzcnt,popcnt,movbe")]] static auto RunWithBmi(Arguments&... arguments) {
        return loop(arguments...);
    }
};

}  // namespace vexa
