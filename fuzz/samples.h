// Inputs for the targets: the seeds that fuzzing starts from, and the cases that once found a fault.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fuzz/targets.h"
#include "tests/common/segments.h"

namespace vexa::fuzz {

struct Target {
    const char* name;
    Result (*run)(Input input);
};

constexpr Target TargetOf(const FrameSettings&) {
    return {"frame", FuzzFrame};
}
constexpr Target TargetOf(const ImageSettings&) {
    return {"image", FuzzImage};
}
constexpr Target TargetOf(const EncoderSettings&) {
    return {"encoder", FuzzEncoder};
}

struct Sample {
    template <typename Settings>
    Sample(std::string sampleName, const Settings& settings, const test::Bytes& data,
           std::optional<Result> expectedResult = Result::Ok)
        : name(std::move(sampleName)), target(TargetOf(settings)), expected(expectedResult) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&settings);
        input = test::Concatenate({{bytes, bytes + sizeof settings}, data});
    }

    std::string name;
    Target target;
    test::Bytes input;
    std::optional<Result> expected;  // Keeps a seed from decaying into an input that is refused at the door.
};
using Samples = std::vector<Sample>;

// The bits of a flag word, as ImageSettings holds them.
template <typename... Flags>
constexpr uint32_t Bits(Flags... flags) {
    return (static_cast<uint32_t>(flags) | ...);
}

Samples MakeSeeds();
Samples MakeRegressionCases();

// The third-party files, if VEXA_CORPUS names their folder.
Samples LoadCorpusSeeds(bool onlyDamaged);

}  // namespace vexa::fuzz
